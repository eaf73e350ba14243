/*
 * Carries out the new, open, save and save as commands for an editor's document. The save command
 * holds one record per editor with file name, format and whether that file is really the
 * document's own, and the other commands find it through a link or their owner. New and open first
 * ask it whether the present document may go, then replace the content and update the record. Save
 * writes to the recorded file or hands over to save as, which sets a new record and has it saved
 * at once.
 */
#include "editor/commands/RVActionFiles.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichStyles.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <QApplication>
#include <algorithm>
#include <stdexcept>

namespace office {

using platform::RichEditor;

namespace {

// Numbers for RvaText. The first four name the commands themselves, and those of open and save as
// also supply the dialog's title when none is set.
constexpr int kNew = 18;
constexpr int kOpen = 20;
constexpr int kSave = 22;
constexpr int kSaveAs = 24;
constexpr int kSaveChanges = 218;
constexpr int kConfirm = 219;
constexpr int kLostFormat = 220;
constexpr int kSaveError = 225;

// Replaces "%s" (or "%d") of a message with the value.
std::string formatted(int number, const std::string &value)
{
    std::string text = platform::RvaText(number);
    // Replaces just the first placeholder, so a percent sign inside the inserted file name is not
    // taken for another one. "Save %s?" with "a.rtf" gives "Save a.rtf?". A percent sign at the
    // very end is left alone, since two characters are replaced.
    const auto at = text.find('%');
    if (at != std::string::npos && at + 1 < text.size())
        text.replace(at, 2, value);
    return text;
}

// The command named by the link, else the first of its kind the owner has; raises without one.
template<typename Action>
Action &linkedAction(const QPointer<Action> &link, QObject *owner, const char *missing)
{
    // The link is a QPointer and turns null when its command is deleted, in which case the search
    // among the owner's components takes over.
    Action *action = link ? link.data() : platform::FindOwnedComponent<Action>(owner);
    if (!action)
        throw std::runtime_error(missing);
    return *action;
}

} // namespace

// New.

TrvActionNew::TrvActionNew(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = kNew;
    Localize();
}

TrvActionSave &TrvActionNew::saveAction()
{
    return linkedAction(ActionSave, parent(), "TrvActionSave object is not assigned!");
}

// Returns null when there is no editor to change, when the user cancels, or when saving the old
// document fails. Callers must stop then, as the content is still wanted.
RichEditor *TrvActionNew::editorToReplace(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    // Closing records the document with the default name first when it has no record.
    return editor && saveAction().CanCloseDocument(editor) ? editor : nullptr;
}

// Sets the defaults but does not remove the text; callers clear the document first. Opening a file
// uses it too, so OnNew is raised there as well, before the file's content is read. The handler
// runs last and can thus override the defaults.
void TrvActionNew::resetDocument(RichEditor &editor)
{
    const TRVASettings &settings = RVA_Settings();
    platform::RichDocument &document = editor.richDocument();
    editor.setBackgroundColor(settings.DefaultColor);
    const int m = settings.DefaultMargin;
    editor.setMargins(platform::RVRect{m, m, m, m});
    document.BackgroundBitmap = {};
    document.BackgroundStyle = 0;
    if (OnNew)
        OnNew(this);
}

// Shared last step of new and open, run once the content is final. Clearing the undo list keeps
// steps that belong to the former document from being applied to this one.
void TrvActionNew::afterReplace(RichEditor &editor)
{
    editor.reformat();
    editor.clearUndo();
    if (TRVAEvents *events = RVA_Events())
        events->DoMarginsChanged(this, &editor);
    if (RVA_Settings().AutoDeleteUnusedStyles) {
        // The typing style is kept with the styles in use and follows its new number.
        int textStyle = editor.currentTextStyle();
        int paraStyle = editor.currentParaStyle();
        platform::DeleteUnusedStyles(editor.richDocument(), &textStyle, &paraStyle);
        editor.setCurrentTextStyle(textStyle);
    }
    // Sent whether or not the style numbers moved, because the same number can stand for a
    // different style in the new document.
    emit editor.currentTextStyleChanged();
    emit editor.currentParaStyleChanged();
}

void TrvActionNew::ExecuteTarget(QObject *target)
{
    RichEditor *editor = editorToReplace(target);
    if (!editor)
        return;
    TrvActionSave &save = saveAction();
    const TRVASettings &settings = RVA_Settings();
    editor->richDocument().clear();
    editor->setCurrentTextStyle(0);
    resetDocument(*editor);
    afterReplace(*editor);
    // The flag is cleared after all the changes above, so that none of them leaves the empty
    // document marked as modified. The record is set as not defined, which sends the first save to
    // save as.
    editor->setModified(false);
    save.SetDocumentInfo(
        editor, settings.DefaultFileName, settings.DefaultFileFormat, 0, false, false, false);
}

// Open.

TrvActionOpen::TrvActionOpen(QObject *owner)
    : TrvActionNew(owner)
{
    MessageNumber = kOpen;
    Localize();
}

void TrvActionOpen::ExecuteTarget(QObject *target)
{
    // The question about unsaved changes comes before the dialog. Cancelling the dialog still
    // leaves the old document in the editor, as nothing is cleared until LoadFile.
    RichEditor *editor = editorToReplace(target);
    if (!editor)
        return;
    std::vector<int> formats;
    platform::TOpenDialog dialog;
    PrepareFileDialog(dialog, Filter, CustomFilter, DialogTitle, kOpen, formats);
    dialog.FilterIndex = FilterIndex;
    dialog.InitialDir = InitialDir;
    int format = 0;
    int customIndex = 0;
    if (!ExecuteFileDialog(dialog, formats, format, customIndex))
        return;
    FilterIndex = dialog.FilterIndex;
    LoadFile(*editor, dialog.FileName, customIndex, format);
}

namespace {

// Reads the bytes of a built-in format into the document; false (`error` saying why, in
// German) when they are not such a document, or not all of one. The save format that goes
// with the read one is set either way.
bool loadBytes(platform::RichDocument &document,
               const std::string &bytes,
               int fileFormat,
               const platform::ImportOptions &options,
               int textStyle,
               int paraStyle,
               int &saveFormat,
               std::string &error)
{
    // Reading text has no failure of its own here: whatever the bytes are, the result is true.
    const auto text = [&](platform::TextEncoding encoding) {
        platform::LoadText(document, bytes, encoding, textStyle, paraStyle);
        return true;
    };
    // An empty text file is an empty text; an empty letter file is none.
    if (bytes.empty() && (fileFormat == ffiRVF || fileFormat == ffiRTF)) {
        saveFormat = fileFormat == ffiRVF ? ffeRVF : ffeRTF;
        error = "die Datei ist leer";
        return false;
    }
    switch (fileFormat) {
    case ffiRVF:
        saveFormat = ffeRVF;
        return platform::LoadNative(document, bytes, platform::kAllNativeOptions, &error);
    case ffiRTF: {
        saveFormat = ffeRTF;
        // The options are constant, so a copy carries the stricter setting. With it a cut-off file
        // is refused instead of being opened in part, which a later save would make permanent.
        platform::ImportOptions whole = options;
        whole.refuseIncomplete = true;
        return platform::LoadRtf(document, bytes, whole, &error);
    }
    case ffiTextANSI:
        saveFormat = ffeTextANSI;
        return text(platform::TextEncoding::Ansi);
    case ffiTextUnicode:
        saveFormat = ffeTextUnicode;
        return text(platform::TextEncoding::Unicode);
    case ffiTextAuto: {
        // The encoding found in the bytes also becomes the save format, so a file opened by
        // detection is written back in the same encoding.
        const bool unicode = platform::IsUnicodeText(bytes);
        saveFormat = unicode ? ffeTextUnicode : ffeTextANSI;
        return text(unicode ? platform::TextEncoding::Unicode : platform::TextEncoding::Ansi);
    }
    default:
        // The strings here are in code page 1252, where the escaped byte is the letter ü; they are
        // converted when shown. `saveFormat` keeps the caller's value in this case.
        error = "das Format der Datei wird nicht unterst\xFCtzt";
        return false;
    }
}

// Why a file was not opened goes to the log and, in the error box, to the user.
void reportLoadFailure(const std::string &fileName, const std::string &reason)
{
    // The substitute text is for the log alone. The box receives the empty reason, on which
    // ShowLoadError shows its full message with the possible causes.
    qCWarning(lcOffice).noquote() << "Document" << platform::Cp1252::toQString(fileName)
                                  << "not opened:"
                                  << platform::Cp1252::toQString(reason.empty() ? "unknown reason"
                                                                                : reason);
    ShowLoadError(fileName, reason);
}

} // namespace

// A built-in format is read twice from the same bytes, first as a trial and then for real, so the
// file is not read from disk again in between. A custom format has no trial, as the host's handler
// reads straight into the editor. A read-only editor makes the call return without a message.
void TrvActionOpen::LoadFile(RichEditor &editor,
                             const std::string &fileName,
                             int customFilterIndex,
                             int fileFormat)
{
    if (editor.isReadOnly())
        return;
    TrvActionSave &save = saveAction();
    platform::RichDocument &document = editor.richDocument();
    // Taken before the document is cleared; both reads use these styles for text that brings none
    // of its own.
    const int textStyle = editor.currentTextStyle();
    const int paraStyle = editor.currentParaStyle();
    int saveFormat = ffeRVF;
    std::string bytes;
    if (fileFormat != ffiCustom) {
        // A file that cannot be read leaves the letter, its undo and its modified flag as they
        // were: it is read into a scratch document first (without the picture import and the
        // link event, which the real read below runs once).
        bool readable = false;
        std::string reason;
        {
            TBusyCursorScope busy;
            QString readError;
            if (ReadDocumentBytes(fileName, bytes, readError)) {
                platform::RichDocument scratch;
                // The scratch document gets the same styles, so the two style numbers mean the
                // same there as in the real document.
                scratch.setStyles(document.styles());
                platform::ImportOptions options = FileImportOptions(editor, platform::rvlfRTF);
                options.readHyperlink = {};
                options.importPicture = {};
                readable = loadBytes(
                    scratch, bytes, fileFormat, options, textStyle, paraStyle, saveFormat, reason);
            } else {
                reason = platform::Cp1252::fromQString(readError);
            }
        }
        if (!readable) {
            reportLoadFailure(fileName, reason);
            return;
        }
    }
    bool ok = false;
    std::string reason;
    {
        TBusyCursorScope busy;
        // Pictures the file refers to come through the downloading import, unless the editor
        // has its own; the scope removes it again also when the load fails.
        const TPictureImportScope pictures(editor, this);
        document.clear();
        resetDocument(editor);
        editor.setCurrentTextStyle(textStyle);
        if (fileFormat == ffiCustom) {
            // The host's handler reads into the editor itself.
            saveFormat = ffeCustom;
            // The 0 marks reading, where the save command passes 1 for writing. Without an events
            // object `ok` stays false and the load is treated as failed.
            if (TRVAEvents *events = RVA_Events())
                ok = events->DoCustomFileOperation(
                    this, &editor, fileName, 0, saveFormat, customFilterIndex);
        } else {
            ok = loadBytes(document,
                           bytes,
                           fileFormat,
                           FileImportOptions(editor, platform::rvlfRTF),
                           textStyle,
                           paraStyle,
                           saveFormat,
                           reason);
        }
        // Drops whatever a failed read has already put in, so the editor shows an empty document
        // and not a fragment.
        if (!ok)
            document.clear();
        // A loaded file brings its own background colour.
        editor.setBackgroundColor(document.Color);
    }
    // A file that could not be read is not the document's own: saving it would overwrite
    // the original with an empty document, so the next save goes through save as.
    save.SetDocumentInfo(&editor, fileName, saveFormat, customFilterIndex, ok, false, false);
    afterReplace(editor);
    // Set last, since the steps before may change the flag. After a failed read the document
    // counts as modified.
    editor.setModified(!ok);
    if (!ok)
        reportLoadFailure(fileName, reason);
    // Raised after a failed real read too, but not when the trial read already failed. It passes
    // the format the file was read with, not the one it will be saved in.
    if (OnOpenFile)
        OnOpenFile(this, &editor, fileName, fileFormat, customFilterIndex);
}

// Save.

TrvActionSave::TrvActionSave(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = kSave;
    Localize();
}

// An index out of range throws std::out_of_range. The reference holds until a record is added or
// removed, so it should not be kept across either.
const TrvaDocumentInfo &TrvActionSave::Documents(int index) const
{
    return m_documents.at(static_cast<std::size_t>(index));
}

// A null editor gives -1; without that test it would match a record whose own pointer has become
// null.
int TrvActionSave::FindDocument(RichEditor *editor) const
{
    for (std::size_t i = 0; i < m_documents.size(); ++i)
        if (editor && m_documents[i].Editor == editor)
            return static_cast<int>(i);
    return -1;
}

// Adds the record on first use and overwrites it afterwards. `noWarning` matters just together
// with `saveNow`. The returned index tells nothing about whether such a save succeeded, and it can
// shift when another editor's record is removed.
int TrvActionSave::SetDocumentInfo(RichEditor *editor,
                                   const std::string &fileName,
                                   int fileFormat,
                                   int customFilterIndex,
                                   bool defined,
                                   bool saveNow,
                                   bool noWarning)
{
    int index = FindDocument(editor);
    if (index < 0) {
        m_documents.push_back({});
        m_documents.back().Editor = editor;
        index = static_cast<int>(m_documents.size()) - 1;
        // The record goes with its editor.
        connect(editor, &QObject::destroyed, this, [this, editor] {
            // The editor is being destroyed at this point, so its address is compared and nothing
            // is called on it. Its QPointer may already be null, which is why null records go as
            // well.
            std::erase_if(m_documents, [editor](const TrvaDocumentInfo &info) {
                return info.Editor.isNull() || info.Editor.data() == editor;
            });
        });
    }
    TrvaDocumentInfo &info = m_documents[static_cast<std::size_t>(index)];
    info.FileName = fileName;
    info.FileFormat = fileFormat;
    info.CustomFilterIndex = customFilterIndex;
    info.Defined = defined;
    // SaveDocument raises OnDocumentFileChange itself, with the outcome of the write, so the event
    // is raised here just when nothing is saved.
    if (saveNow)
        SaveDocument(index, noWarning);
    else if (OnDocumentFileChange)
        OnDocumentFileChange(this, editor, fileName, fileFormat, !defined);
    return index;
}

void TrvActionSave::ensureRecord(RichEditor *editor)
{
    if (FindDocument(editor) < 0)
        SetDocumentInfo(editor,
                        RVA_Settings().DefaultFileName,
                        RVA_Settings().DefaultFileFormat,
                        0,
                        false,
                        false,
                        false);
}

TrvActionSaveAs &TrvActionSave::saveAsAction()
{
    return linkedAction(ActionSaveAs, parent(), "TrvActionSaveAs object is not assigned!");
}

bool TrvActionSave::ConfirmFormat(const std::string &fileName)
{
    // Any answer other than Yes, including a closed box, counts as a refusal.
    return RvaMessageBox(formatted(kLostFormat, FileNameOnly(fileName)),
                         platform::RvaText(kConfirm),
                         QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

bool TrvActionSave::writeDocument(TrvaDocumentInfo &info)
{
    return WriteDocumentAs(
        this, *info.Editor, info.FileName, info.FileFormat, info.CustomFilterIndex, 1);
}

// Returns true just when the document has been written. Cancelling, refusing the format warning
// and a failed write all give false, which CanCloseDocument uses to keep the document open.
bool TrvActionSave::SaveDocument(int index, bool noWarning)
{
    TrvaDocumentInfo *info = &m_documents.at(static_cast<std::size_t>(index));
    if (!info->Editor)
        return false;
    if (!info->Defined) {
        RichEditor *editor = info->Editor;
        // Save as calls back into this method through SetDocumentInfo, but with the record
        // defined, so the recursion ends there. Records may have moved meanwhile, so the document
        // is looked up again. A cancelled dialog leaves it undefined, and so does a failed write,
        // which makes the result false.
        saveAsAction().ExecuteTarget(editor);
        const int after = FindDocument(editor);
        return after >= 0 && m_documents[static_cast<std::size_t>(after)].Defined;
    }
    if (!noWarning && (LostFormatWarning & FilterBit(info->FileFormat))
        && !ConfirmFormat(info->FileName))
        return false;
    bool ok = false;
    {
        TBusyCursorScope busy;
        ok = writeDocument(*info);
        if (ok)
            info->Editor->setModified(false);
        else
            info->Defined = false;
    }
    if (!ok)
        ShowFileError(kSaveError);
    if (OnDocumentFileChange)
        OnDocumentFileChange(this, info->Editor, info->FileName, info->FileFormat, !info->Defined);
    return ok;
}

bool TrvActionSave::CanCloseDocument(RichEditor *editor)
{
    // Makes sure the index looked up below exists; the question needs a file name, if just the
    // default one. The editor must not be null.
    ensureRecord(editor);
    if (!editor->modified())
        return true;
    const int index = FindDocument(editor);
    switch (RvaMessageBox(formatted(kSaveChanges, FileNameOnly(Documents(index).FileName)),
                          platform::RvaText(kConfirm),
                          QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return SaveDocument(index, false);
    // The changes are given up, but the modified flag stays set; the caller replaces the content.
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TrvActionSave::ExecuteTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    // An editor without a record goes straight to save as, the same way SaveDocument takes for a
    // record that is not defined.
    const int index = FindDocument(editor);
    if (index < 0)
        saveAsAction().ExecuteTarget(target);
    else
        SaveDocument(index, false);
}

// Custom IO.

TrvActionCustomIO::TrvActionCustomIO(QObject *owner)
    : TrvAction(owner)
{}

// The filter choice is remembered as soon as the dialog is accepted, even if `use` then fails. The
// file name is kept just when `use` succeeds and AutoUpdateFileName is set.
void TrvActionCustomFileIO::runFileDialog(
    platform::TOpenDialog &dialog,
    const std::vector<int> &formats,
    const std::function<bool(const std::string &fileName, int customIndex, int format)> &use)
{
    int format = 0;
    int customIndex = 0;
    if (!ExecuteFileDialog(dialog, formats, format, customIndex))
        return;
    FilterIndex = dialog.FilterIndex;
    if (use(dialog.FileName, customIndex, format) && AutoUpdateFileName)
        FileName = dialog.FileName;
}

// Save as.

TrvActionSaveAs::TrvActionSaveAs(QObject *owner)
    : TrvActionCustomFileIO(owner)
{
    MessageNumber = kSaveAs;
    Localize();
}

void TrvActionSaveAs::ExecuteTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    // Looked up before the dialog opens, so a missing save command raises its error before the
    // user has chosen a file.
    TrvActionSave *save
        = &linkedAction(ActionSave, parent(), "TrvActionSave object is not assigned!");
    const int index = save->FindDocument(editor);
    std::vector<int> formats;
    platform::TSaveDialog dialog;
    PrepareFileDialog(dialog, Filter, CustomFilter, DialogTitle, kSaveAs, formats);
    if (index >= 0) {
        const TrvaDocumentInfo &info = save->Documents(index);
        dialog.FileName = FileNameWithoutExt(info.FileName);
        // Selects the document's present format in the dialog. Custom entries stand in the list as
        // negative numbers, so custom index 2 is searched as -2; in {native, RTF, -1, -2} it is
        // found at position 3, which is filter 4 for the dialog. A format not offered leaves the
        // dialog's own choice.
        const auto at
            = std::find(formats.begin(),
                        formats.end(),
                        info.FileFormat == ffeCustom ? -info.CustomFilterIndex : info.FileFormat);
        if (at != formats.end())
            dialog.FilterIndex = 1 + static_cast<int>(at - formats.begin());
    }
    // The start folder is set just when the suggested name has no folder of its own.
    if (dialog.FileName.find('/') == std::string::npos)
        dialog.InitialDir = InitialDir;
    int format = 0;
    int customIndex = 0;
    if (!ExecuteFileDialog(dialog, formats, format, customIndex))
        return;
    // The format warning is asked here, while refusing can still leave the old record as it is.
    // The last argument below then keeps SaveDocument from asking a second time.
    if ((save->LostFormatWarning & FilterBit(format))
        && !TrvActionSave::ConfirmFormat(dialog.FileName))
        return;
    save->SetDocumentInfo(editor, dialog.FileName, format, customIndex, true, true, true);
}

} // namespace office
