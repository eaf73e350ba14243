#include "editor/commands/RVActionPictures.h"

#include "core/FileAccess.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/pictures/RVPictureDialogs.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/files/SharedFile.h"
#include "platform/picture/Graphic.h"
#include "platform/picture/ReducedDecode.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/ModalResult.h"
#include "ui/PictureDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <optional>

namespace office {

using platform::DocumentPart;
using platform::RichEditor;
using platform::RichItem;

namespace {

struct CurrentPicture
{
    RichItem item;
    DocumentPart part;
    int index = -1;
};

// The picture item at the caret of the editor (of its innermost cell editor), if it is one.
std::optional<CurrentPicture> currentPicture(RichEditor &editor)
{
    const platform::ItemPosition at = editor.caretPosition();
    if (at.item < 0)
        return std::nullopt;
    const std::vector<RichItem> items = editor.richDocument().items(at.part);
    if (at.item >= int(items.size()) || !items[std::size_t(at.item)].isPicture()
        || !items[std::size_t(at.item)].Picture.Graphic.graphic)
        return std::nullopt;
    return CurrentPicture{items[std::size_t(at.item)], at.part, at.item};
}

// A key pressed in the editor, delivered at once, so it takes effect before the next step.
void pressKey(RichEditor &editor, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &release);
}

void pressReturn(RichEditor &editor)
{
    pressKey(editor, Qt::Key_Return, QStringLiteral("\r"));
}

// A picture beyond what the decoder may take, and its size.
class PictureTooLarge final : public platform::picture::PictureError
{
public:
    explicit PictureTooLarge(QSize size)
        : PictureError("picture too large to decode")
        , Size(size)
    {}
    QSize Size;
};

// The size a picture beyond the decoder's caps is read at: twice the shrinking box, so the
// resizer's own filter still makes the last step; its own size (only the bit depth was too
// much) when nothing shrinks it.
QSize reducedTarget(QSize size, QSize box)
{
    if (!box.isValid())
        return size;
    return size.scaled(box * 2, Qt::KeepAspectRatio).boundedTo(size).expandedTo({1, 1});
}

// The picture a file holds, as a document keeps it; nullptr when it holds none. A picture
// too large for the decoder is read at a reduced size when the automatic shrinking makes it
// smaller anyway (PictureTooLarge when it cannot be read so).
std::shared_ptr<const platform::Graphic> loadGraphic(const std::string &fileName)
{
    QByteArray bytes = platform::picture::ReadPictureFile(fileName);
    const auto kind = bytes.startsWith("QPIC") ? platform::GraphicKind::Metafile
                                               : platform::GraphicKind::Bitmap;
    if (kind == platform::GraphicKind::Bitmap) {
        const platform::picture::PictureExtent extent = platform::picture::MeasurePicture(bytes);
        if (extent.size.isValid() && !platform::picture::WithinDecoderCaps(extent)) {
            const QImage reduced = platform::picture::DecodeReduced(
                bytes, reducedTarget(extent.size, PictureResizerBox()));
            if (reduced.isNull())
                throw PictureTooLarge(extent.size);
            return platform::Graphic::fromImage(reduced);
        }
    }
    auto graphic = platform::Graphic::fromBytes(kind, std::move(bytes));
    if (!graphic || !graphic->isValid())
        return nullptr;
    return graphic;
}

QString tooLargeText(QSize size)
{
    return platform::Cp1252::toQString("Die Grafik ist zu gro\xDF zum Laden: "
                                       + std::to_string(size.width()) + " \xD7 "
                                       + std::to_string(size.height()) + " Pixel.");
}

// The default editor when a picture is at its caret (`picture`); else nullptr.
RichEditor *editorWithPicture(std::optional<CurrentPicture> &picture)
{
    RichEditor *editor = RVA_Settings().DefaultControl;
    picture = editor ? currentPicture(*editor) : std::nullopt;
    return picture ? editor : nullptr;
}

// Runs `open`, which hands the picture's pixels to a dialog; false, logged, when they cannot be
// read.
bool pictureOpened(const std::function<void()> &open)
{
    try {
        open();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "picture not opened:" << platform::Cp1252::toQString(e.what());
        return false;
    }
}

// Rotate and resize: the dialog's result replaces the picture at the caret as one undo step;
// the item keeps name and tag and shows the new picture at its own size.
template<typename Dialog>
void replaceByDialog(TImage32 *Dialog::*source, TImage32 *Dialog::*result)
{
    std::optional<CurrentPicture> picture;
    RichEditor *editor = editorWithPicture(picture);
    if (!editor)
        return;
    const platform::PictureVAlign valign = picture->item.Picture.VAlign;
    Dialog dialog;
    const bool opened = pictureOpened([&] {
        (dialog.*source)->Bitmap
            = platform::picture::Bitmap32(GraphicPixels(*picture->item.Picture.Graphic.graphic));
    });
    if (!opened || dialog.exec() != widgets::mrOk)
        return;
    editor->beginUndoGroup(kPictureUndoGroup);
    editor->setUndoGroupMode(true);
    try {
        if (const std::optional<CurrentPicture> now = currentPicture(*editor)) {
            auto graphic = platform::Graphic::fromImage((dialog.*result)->Bitmap.Image());
            if (graphic && graphic->isValid()
                && editor->replaceCurrentPicture(now->item.Name, graphic, valign, now->item.Tag)) {
                editor->setPictureSize(now->part, now->index, 0, 0);
                editor->reportChange();
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "picture not replaced:" << platform::Cp1252::toQString(e.what());
    }
    editor->setUndoGroupMode(false);
}

struct Handlers
{
    TPictureRotate rotate;
    TPictureSingleResize resize;
    TPictureSchredder schredder;
};

std::unique_ptr<Handlers> &handlers()
{
    static std::unique_ptr<Handlers> h;
    return h;
}

} // namespace

void TPictureRotate::Click(QObject *)
{
    replaceByDialog(&TRotateDlg::SourceImage, &TRotateDlg::ResultImage);
}

void TPictureSingleResize::Click(QObject *)
{
    replaceByDialog(&TResizeDlg::Image, &TResizeDlg::ResultImage);
}

void TPictureSchredder::Click(QObject *)
{
    std::optional<CurrentPicture> picture;
    RichEditor *editor = editorWithPicture(picture);
    if (!editor)
        return;
    const platform::PictureVAlign valign = picture->item.Picture.VAlign;
    TPictureSchredderDlg dialog;
    // The parts keep their size; the user's choice about shrinking is restored afterwards.
    const TPictureResizerPause pause;
    struct DeleteParts
    {
        TPictureSchredderDlg &dialog;
        ~DeleteParts()
        {
            for (const std::string &file : dialog.PartFiles)
                if (platform::removeFile(file) != platform::FileError::None
                    && core::FileExists(file))
                    qCWarning(lcOffice)
                        << "part file not deleted:" << platform::Cp1252::toQString(file);
        }
    } deleteParts{dialog};
    const bool opened = pictureOpened(
        [&] { dialog.SetSource(GraphicPixels(*picture->item.Picture.Graphic.graphic)); });
    if (!opened || dialog.exec() != widgets::mrOk)
        return;
    if (const std::optional<CurrentPicture> now = currentPicture(*editor)) {
        bool caretPlaced = false;
        for (std::size_t i = 0; i < dialog.PartFiles.size(); ++i) {
            const std::string &file = dialog.PartFiles[i];
            if (!core::FileExists(file))
                continue;
            try {
                const auto part = loadGraphic(file);
                if (!part)
                    continue;
                if (i == 0) {
                    editor->beginUndoGroup(kPictureUndoGroup);
                    editor->setUndoGroupMode(true);
                    if (editor->replaceCurrentPicture(
                            now->item.Name, part, valign, now->item.Tag)) {
                        editor->setPictureSpacing(now->part, now->index, 0);
                        editor->setPictureSize(now->part, now->index, 0, 0);
                    }
                    editor->setUndoGroupMode(false);
                    pressKey(*editor, Qt::Key_Left);
                    continue;
                }
                // Before the first part inserted: the caret after the first picture (also
                // when a part file in between was gone).
                if (!caretPlaced)
                    editor->setCaretCharCount(editor->charCountAt({now->part, now->index, 1}));
                caretPlaced = true;
                pressReturn(*editor);
                if (editor->insertPicture({}, part, platform::PictureVAlign::Baseline)) {
                    // The caret stands right after the new picture.
                    const platform::ItemPosition at
                        = editor->itemPositionAt(editor->caretCharCount() - 1);
                    editor->setPictureSpacing(at.part, at.item, 0);
                }
            } catch (const std::exception &e) {
                qCWarning(lcOffice) << "part skipped:" << platform::Cp1252::toQString(file)
                                    << platform::Cp1252::toQString(e.what());
            }
        }
        editor->reportChange();
    }
    if (!dialog.PartFiles.empty()) {
        if (dialog.PartFiles.size() > 1)
            pressReturn(*editor);
        RelayoutEditor(*editor);
    }
}

TPictureRotate *PictureRotate()
{
    return handlers() ? &handlers()->rotate : nullptr;
}

TPictureSingleResize *PictureSingleResize()
{
    return handlers() ? &handlers()->resize : nullptr;
}

TPictureSchredder *PictureSchredder()
{
    return handlers() ? &handlers()->schredder : nullptr;
}

void CreatePictureHandlers()
{
    handlers() = std::make_unique<Handlers>();
}

void FreePictureHandlers()
{
    handlers().reset();
}

// ---- insert commands -----------------------------------------------------------------------

bool InsertCommandEnabled(TrvAction &action, QObject *target)
{
    RichEditor *editor = action.GetTargetEditor(target);
    return action.CanActOn(editor) && !editor->hasCellBlockSelection();
}

void TrvCustomInsertAction::UpdateTarget(QObject *target)
{
    setEnabled(InsertCommandEnabled(*this, target));
}

TrvActionInsertPicture::TrvActionInsertPicture(QObject *owner)
    : TrvActionCustomIO(owner)
{
    MessageNumber = 58;
    Localize();
}

void TrvActionInsertPicture::UpdateTarget(QObject *target)
{
    setEnabled(InsertCommandEnabled(*this, target));
}

void TrvActionInsertPicture::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    std::string fileName;
    widgets::ExecutePictureOpenDialog(
        kInsertPictureSizeKey, kInsertPictureFolderKey, false, 1, fileName);
    if (fileName.empty())
        return;
    if (QWidget *active = QApplication::activeWindow())
        active->repaint();
    try {
        const auto graphic = loadGraphic(fileName);
        if (!graphic)
            throw platform::picture::PictureError("Die Datei enth\xE4lt keine lesbare Grafik.");
        editor->insertPicture(StoreFileName ? fileName : std::string(), graphic, VAlign);
    } catch (const PictureTooLarge &e) {
        qCWarning(lcOffice) << "picture not inserted:" << platform::Cp1252::toQString(fileName)
                            << "is" << e.Size << "pixels";
        QMessageBox box(QMessageBox::Warning, platform::RvaQText(222), tooLargeText(e.Size));
        box.setObjectName(QStringLiteral("PictureLoadError"));
        box.exec();
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "picture not inserted:" << platform::Cp1252::toQString(fileName)
                            << platform::Cp1252::toQString(e.what());
        QMessageBox box(QMessageBox::Warning, platform::RvaQText(222), platform::RvaQText(224));
        box.setObjectName(QStringLiteral("PictureLoadError"));
        box.exec();
    }
}

TrvActionInsertHLine::TrvActionInsertHLine(QObject *owner)
    : TrvCustomInsertAction(owner)
{
    MessageNumber = 60;
    Localize();
}

void TrvActionInsertHLine::ExecuteTarget(QObject *target)
{
    if (RichEditor *editor = EditorToChange(target))
        editor->insertLine(static_cast<std::uint8_t>(Width), Color, platform::LineStyle::Line);
}

TrvActionInsertSymbol::TrvActionInsertSymbol(QObject *owner)
    : TrvCustomInsertAction(owner)
{
    MessageNumber = 64;
    Localize();
}

void TrvActionInsertSymbol::ExecuteTarget(QObject *) {}

} // namespace office
