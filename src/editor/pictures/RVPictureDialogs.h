#pragma once

#include "platform/picture/Bitmap32.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollBar;

namespace widgets {
class TFlatButton;
} // namespace widgets

namespace office {

// A view of a 32-bit bitmap: at its own size from the top-left corner, scaled by `Scale` from
// the top-left corner, or fitted into the view and centred when larger.
class TImage32 final : public QWidget
{
    Q_OBJECT

public:
    enum class TScaleMode { Normal, Scale, Fit };

    explicit TImage32(QWidget *parent = nullptr);

    platform::picture::Bitmap32 Bitmap;
    TScaleMode ScaleMode = TScaleMode::Normal;
    double Scale = 1.0;
    void setScale(double scale);
    // Where the view shows its bitmap, in its own coordinates.
    QRect BitmapRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A picture dialog that sees its keys before its controls (the key preview, installed by the
// dialog once its controls are built) and hands every key press to handleKey first.
class TPictureKeyDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // True when the dialog used the key.
    virtual bool handleKey(QKeyEvent *event) = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The user-mode key of the resize dialog's filter.
inline constexpr const char *kResizeDlgFilterKey = "ResizeDlg.StretchFilter";

// "Größe ändern": the picture scaled from 25 to 1000 % with a chosen resampling filter. The
// caller loads Image->Bitmap; after OK ResultImage->Bitmap holds the picture at the shown size.
class TResizeDlg final : public TPictureKeyDialog
{
    Q_OBJECT

public:
    explicit TResizeDlg(QWidget *parent = nullptr);

    TImage32 *Image;
    TImage32 *ResultImage;
    QScrollBar *sbScale;
    QGroupBox *rgStretchFilter;
    std::array<QRadioButton *, 5> FilterItems{};
    QLabel *Label1;
    widgets::TFlatButton *FCancel;
    widgets::TFlatButton *FOk;

    // 0 Nearest, 1 Linear, 2 Spline, 3 Lanczos, 4 Mitchell.
    int FilterIndex() const;
    void SetFilterIndex(int index);
    platform::picture::ResampleFilter StretchFilter() const;

    // Makes the result and closes with OK; a result too large for memory shows a message and
    // keeps the dialog open.
    void FertigClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool handleKey(QKeyEvent *event) override;
};

// "Drehen": the picture turned in steps of 90 degrees and fitted into its own size, on
// half-transparent white. The caller loads SourceImage->Bitmap; after OK ResultImage->Bitmap
// holds the result.
class TRotateDlg final : public TPictureKeyDialog
{
    Q_OBJECT

public:
    explicit TRotateDlg(QWidget *parent = nullptr);

    int Angle = 0;
    QWidget *PL;
    QWidget *PR;
    QWidget *BottomPanel;
    TImage32 *SourceImage;
    TImage32 *ResultImage;
    widgets::TFlatButton *Angel;
    QLabel *Label1;
    widgets::TFlatButton *FCancel;
    widgets::TFlatButton *FOk;

    // Angle + 90, back to 90 after 360; then turns.
    void AngelClick();
    // Draws the source turned by `degrees` into the result.
    void RotateBy(int degrees);

protected:
    void showEvent(QShowEvent *event) override;
    bool handleKey(QKeyEvent *event) override;
};

// "Bild vertikal aufteilen": a tall picture cut into 1, 2 or 3 times a minimum number of
// horizontal strips, each written as a JPEG file into the temporary folder. The caller reads
// PartFiles after OK and deletes the files.
class TPictureSchredderDlg final : public TPictureKeyDialog
{
    Q_OBJECT

public:
    explicit TPictureSchredderDlg(QWidget *parent = nullptr);

    QLabel *HTMLabel;
    QLabel *ImgPic;
    QLabel *Label1;
    widgets::TFlatButton *Forg;
    widgets::TFlatButton *Fhalf;
    widgets::TFlatButton *Fthree;
    widgets::TFlatButton *FCancel;
    widgets::TFlatButton *FOk;

    std::vector<std::string> PartFiles;
    int PartCount = 1;
    int Factor = 1;
    QImage SourceBitmap;
    QImage PreviewBitmap;
    std::vector<QSize> PartSizes;

    void SetSource(const QImage &graphic);
    // 1, 2 or 3 times Factor parts.
    void SetParts(int multiple);
    // Splits into PartCount parts; OK only when every part was written.
    void FertigClick();
    // Writes the bitmap as N strips, top first, as JPEG files Folder + Prefix + "_" + i + ".jpg"
    // created new (never over an existing file), listed in PartFiles. A failed part shows a
    // message and gives false; the files written so far stay listed.
    bool Split(const QImage &bitmap,
               int n,
               int quality,
               const std::string &folder,
               const std::string &prefix);

protected:
    void showEvent(QShowEvent *event) override;
    bool handleKey(QKeyEvent *event) override;
    void drawPreview();
};

} // namespace office
