/*
 * Edits a document's background colour, picture and picture placement on a working copy. Init
 * reads the three from the editor's document, the controls and LoadPicture or ClearPicture change
 * the copy, and ApplyToEditor writes them back in one call; until then the document stays as it
 * was. m_picture is the shared state: after each change to it showPicture must run, so that the
 * preview and the enabled controls match it.
 */
#include "platform/editorpack/TfrmRVBack.h"

#include "platform/Logging.h"
#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/BoundedRead.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Cp1252.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

constexpr int kPreviewSize = 96;
// Larger files are not pictures a user means as a page background, and reading them whole
// would take the memory a mistaken choice asks for.
constexpr qint64 kMaxPictureBytes = qint64{64} << 20;

// Makes plain names out of label texts, for screen readers and for the title of the file dialog.
QString withoutAccelerator(int text)
{
    return RvaQText(text).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

} // namespace

TfrmRVBack::TfrmRVBack(QWidget *parent)
    : QDialog(parent)
    , cmbColor(new TColorCombo(clNone, this))
    , cmbPosition(new QComboBox(this))
    , m_preview(new QLabel(this))
    , m_load(new QPushButton(RvaQText(rvam::BackLoadPicture), this))
    , m_clear(new QPushButton(RvaQText(rvam::BackClearPicture), this))
{
    setObjectName(QStringLiteral("frmRVBack"));
    setWindowTitle(RvaQText(rvam::BackTitle));
    cmbColor->setObjectName(QStringLiteral("cmbColor"));
    cmbColor->setAccessibleName(withoutAccelerator(rvam::BackColor));
    cmbPosition->setObjectName(QStringLiteral("cmbPosition"));
    cmbPosition->setAccessibleName(withoutAccelerator(rvam::BackPlacement));
    // The placement messages and the style values must run in the same order without gaps: the
    // message two after BackStretched is stored with the style bsStretched + 2. The style is the
    // item's data, so the rest of the form looks it up by value and not by index.
    for (int text = rvam::BackStretched; text <= rvam::BackBottomRight; ++text)
        cmbPosition->addItem(RvaQText(text), bsStretched + (text - rvam::BackStretched));
    m_load->setObjectName(QStringLiteral("btnOpen"));
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    m_preview->setAccessibleName(RvaQText(rvam::BackPicture));
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setAlignment(Qt::AlignCenter);

    auto *colorForm = new QFormLayout;
    colorForm->addRow(RvaQText(rvam::BackColor), cmbColor);

    auto *picture = new QGroupBox(RvaQText(rvam::BackPicture), this);
    auto *pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(m_load);
    pictureButtons->addWidget(m_clear);
    pictureButtons->addStretch();
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_preview);
    pictureRow->addLayout(pictureButtons);
    auto *placementForm = new QFormLayout;
    placementForm->addRow(RvaQText(rvam::BackPlacement), cmbPosition);
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->addLayout(pictureRow);
    pictureLayout->addLayout(placementForm);

    auto *buttons = okCancel(this);
    connect(m_load, &QPushButton::clicked, this, &TfrmRVBack::choosePicture);
    connect(m_clear, &QPushButton::clicked, this, &TfrmRVBack::ClearPicture);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(colorForm);
    layout->addWidget(picture);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The state of a form without Init: no colour, no picture and tiled placement. showPicture
    // then disables the controls that need a picture.
    cmbColor->SetColor(clNone);
    cmbPosition->setCurrentIndex(cmbPosition->findData(int{bsTiled}));
    showPicture();
}

void TfrmRVBack::Init(RichEditor &editor, TColorDialog *colorDialog)
{
    cmbColor->SetColorDialog(colorDialog);
    const RichDocument &document = editor.richDocument();
    cmbColor->SetColor(document.Color);
    m_picture = document.BackgroundBitmap;
    // findData returns -1 for a style that is not in the list, such as the one for no picture.
    const int stored = cmbPosition->findData(document.BackgroundStyle);
    // a picture stored without a placement still shows as one, tiled
    cmbPosition->setCurrentIndex(stored >= 0 ? stored : cmbPosition->findData(int{bsTiled}));
    showPicture();
}

TColor TfrmRVBack::Color() const
{
    return cmbColor->Color();
}

int TfrmRVBack::PictureStyle() const
{
    // Without a picture the placement still selected in the list does not count.
    if (!m_picture.graphic)
        return bsNoBitmap;
    return cmbPosition->currentData().toInt();
}

// Reads and decodes the file before it touches m_picture, so a failed load keeps the current
// picture and preview. The cap is 64 << 20 = 67108864 bytes. Failures are logged and returned as
// false; a message to the user is left to the caller, as in choosePicture.
bool TfrmRVBack::LoadPicture(const std::string &fileName)
{
    const QString name = Cp1252::toQString(fileName);
    QByteArray bytes;
    QString error;
    // A device or a pipe has no size to check: only a regular file within the cap is read.
    if (ReadRegularFile(name, kMaxPictureBytes, bytes, &error) != BoundedRead::Read) {
        qCWarning(lcPlatform) << "background picture" << name << "not read:" << error;
        return false;
    }
    auto graphic = Graphic::fromBytes(GraphicKind::Bitmap, bytes);
    // A file can be read in full and still hold no picture, so the decoded result is checked
    // separately.
    if (!graphic->isValid()) {
        qCWarning(lcPlatform) << "background picture" << name
                              << "is no picture that can be decoded";
        return false;
    }
    m_picture.graphic = std::move(graphic);
    showPicture();
    return true;
}

void TfrmRVBack::ClearPicture()
{
    // Resets the whole picture record, not just its graphic; PictureStyle reports bsNoBitmap from
    // here on.
    m_picture = {};
    showPicture();
}

void TfrmRVBack::ApplyToEditor(RichEditor &editor) const
{
    // Colour, picture and style go over together, and the style is derived from the same
    // m_picture, so a cleared picture is passed with bsNoBitmap.
    editor.setDocumentBackground(Color(), m_picture, PictureStyle());
}

void TfrmRVBack::choosePicture()
{
    TOpenDialog dialog;
    dialog.Filter = RvaText(rvam::BackPictureFilter);
    // The button's text doubles as the dialog title, without its key marker and the dots that
    // announce a dialog.
    dialog.Title = Cp1252::fromQString(
        withoutAccelerator(rvam::BackLoadPicture).remove(QStringLiteral("...")));
    dialog.Options |= ofFileMustExist;
    if (!dialog.Execute(this))
        return;
    if (!LoadPicture(dialog.FileName))
        QMessageBox::warning(this, windowTitle(), RvaQText(rvam::BackPictureUnreadable));
}

void TfrmRVBack::showPicture()
{
    // A graphic that is present but cannot be decoded still counts as a picture here: it can be
    // cleared and placed, only the preview stays empty.
    const bool has = m_picture.graphic != nullptr;
    m_clear->setEnabled(has);
    cmbPosition->setEnabled(has);
    if (has && m_picture.graphic->isValid()) {
        // Fits the picture into 96 - 4 = 92 pixels each way, which leaves room for the frame: 400
        // by 200 becomes 92 by 46. Smaller pictures are enlarged.
        const QImage scaled = m_picture.graphic->image().scaled(
            kPreviewSize - 4, kPreviewSize - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_preview->setPixmap(QPixmap::fromImage(scaled));
    } else {
        m_preview->clear();
    }
}

} // namespace platform
