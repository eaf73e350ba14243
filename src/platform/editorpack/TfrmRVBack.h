#pragma once

#include "platform/paint/CanvasColors.h"
#include "platform/richtext/Graphic.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace platform {

class RichEditor;
class TColorCombo;
class TColorDialog;

// How a document's background picture is placed; the numbers are those stored in documents.
enum TBackgroundStyle : int {
    bsNoBitmap = 0,
    bsStretched = 1,
    bsTiled = 2,
    bsTiledAndScrolled = 3,
    bsCentered = 4,
    bsTopLeft = 5,
    bsTopRight = 6,
    bsBottomLeft = 7,
    bsBottomRight = 8,
};

// The document background: its colour and a picture with its placement, taken from the
// editor and applied back to it on the caller's word.
class TfrmRVBack final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVBack(QWidget *parent = nullptr);

    // Takes the editor's background; the colour box offers the colour dialog for more colours.
    void Init(RichEditor &editor, TColorDialog *colorDialog);
    // clNone: the editor's own paper colour.
    TColor Color() const;
    // The picture (none when graphic is null) and its placement (bsNoBitmap without one).
    GraphicRef Picture() const { return m_picture; }
    int PictureStyle() const;
    // Reads the picture file (a Windows-1252 path); an unreadable file leaves the picture as it
    // was and gives false.
    bool LoadPicture(const std::string &fileName);
    void ClearPicture();
    // Writes colour, picture and placement to the editor and marks it modified.
    void ApplyToEditor(RichEditor &editor) const;

    TColorCombo *cmbColor;
    QComboBox *cmbPosition;

private:
    void choosePicture();
    void showPicture();

    QLabel *m_preview;
    QPushButton *m_load;
    QPushButton *m_clear;
    GraphicRef m_picture;
};

} // namespace platform
