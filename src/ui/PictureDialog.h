#pragma once

#include "ui/FileDialogs.h"

#include <QDialog>
#include <QImage>
#include <QSize>

#include <string>
#include <string_view>

class QLabel;
class QFrame;
class QToolButton;

namespace widgets {

// The client size of the picture preview: the picture plus its 5-pixel frame on each side,
// at most 800 by 800. An empty picture keeps the window's own size (empty result).
QSize PreviewClientSize(const QSize &picture);

// The box in which the picture dialog draws the chosen picture: the picture fitted into it
// keeping its proportions when it is larger, centred at its own size when it is smaller,
// "(Leer)" without a picture. A double click opens the preview.
class TPicturePaintBox final : public QWidget
{
    Q_OBJECT
public:
    explicit TPicturePaintBox(QWidget *parent);
    void SetPicture(const QImage *picture) { m_picture = picture; }
    // Where the picture lands in a box of the given size.
    static QRect PictureRect(const QSize &box, const QSize &picture);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const QImage *m_picture = nullptr;
};

// An open dialog with a panel beside the file list that shows the selected picture, its size,
// and a button that opens it in a larger preview window.
class TExOpenPictureDialog : public TDDFileDialog
{
    Q_OBJECT
public:
    explicit TExOpenPictureDialog(QWidget *owner);
    ~TExOpenPictureDialog() override;

    QFrame *PicturePanel = nullptr;
    QLabel *PictureLabel = nullptr;
    QFrame *PaintPanel = nullptr;
    TPicturePaintBox *PaintBox = nullptr;
    QToolButton *PreviewButton = nullptr;

    const QImage &Picture() const { return m_picture; }
    // The selection moved to `path`: loads the picture when it is a file Qt can read.
    void SelectionChanged(const QString &path);
    // Shows the picture in the modal "Vorschau:" window.
    void ShowPreview();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QImage m_picture;
};

class TDDOpenPictureDialog final : public TExOpenPictureDialog
{
    Q_OBJECT
public:
    explicit TDDOpenPictureDialog(QWidget *owner)
        : TExOpenPictureDialog(owner)
    {}
};

// The picture dialog's file types by kind: 0 the suite's picture types, 1 the same with PNG
// first, 2 fax files; any other kind every picture type Qt reads.
std::string PictureDialogFilter(int kind);

// Asks for a picture (or several, one per line) to open, with a preview. `sizeKey` keys the
// dialog's size, `folderKey` the last folder. `fileNames` is left alone when cancelled.
void ExecutePictureOpenDialog(std::string_view sizeKey,
                              std::string_view folderKey,
                              bool multiSelect,
                              int kind,
                              std::string &fileNames);

} // namespace widgets
