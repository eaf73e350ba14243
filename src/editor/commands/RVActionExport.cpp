/*
 * Writes the document to a file in a chosen format and inserts files at the caret. Both commands
 * take the same path: ExecuteTarget prepares a file dialog, whose callback calls ExportFile or
 * InsertFile, and these pick the format's routine under a busy cursor and show a message on
 * failure. HTML takes extra steps both ways. An export makes a picture folder before the page is
 * written and tries to remove it afterwards, while an import builds a separate document and
 * inserts that in the native format.
 */
#include "editor/commands/RVActionExport.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichHtml.h"
#include "platform/richtext/RichHtmlWriter.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <QStringConverter>
#include <functional>

namespace office {

using platform::RichEditor;

namespace {

constexpr int kExport = 26;
constexpr int kInsertFile = 56;
constexpr int kLoadError = 223;
constexpr int kSaveError = 225;

bool exists(const std::string &path, bool &directory)
{
    platform::FileInfo info;
    // Any failure to read the path's state counts as not existing, and `directory` then keeps its
    // old value.
    if (platform::statPath(path, info) != platform::FileError::None)
        return false;
    directory = info.directory;
    return true;
}

bool readFile(const std::string &fileName, std::string &bytes)
{
    QString error;
    if (ReadDocumentBytes(fileName, bytes, error))
        return true;
    // The detail goes only to the log; the user sees the general message that InsertFile shows.
    qCWarning(lcOffice).noquote() << "File" << platform::Cp1252::toQString(fileName)
                                  << "not inserted:" << error;
    return false;
}

std::string folderOf(const std::string &fileName)
{
    const auto slash = fileName.find_last_of('/');
    // Keeps the closing slash so that names can be appended directly: "/a/page.html" gives "/a/",
    // and a bare "page.html" gives an empty string.
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// The page's text: the encoding its meta element names, else UTF-8 when the bytes are that,
// else Windows-1252 (what older pages of this system were written in).
QString htmlText(const std::string &bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (const auto named = QStringConverter::encodingForHtml(view)) {
        QStringDecoder decoder(*named);
        return decoder.decode(view);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // Must be a QString, not auto: decode() returns a proxy that converts only on assignment, and
    // hasError() means nothing before that.
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return platform::Cp1252::toQString(bytes);
}

// An insertion at the caret as one undo step, reported as a change of the document.
bool insertAtCaret(RichEditor &editor, const std::function<bool(QTextCursor &)> &insert)
{
    const bool done = platform::InsertAtCaret(editor, insert);
    // A failed insertion is not reported as a change.
    if (done)
        editor.reportChange();
    return done;
}

} // namespace

std::string ImagesFolder(const std::string &fileName, bool create, bool &created)
{
    // Set first, so that every early return leaves it false and the caller removes nothing.
    created = false;
    if (!create)
        return {};
    std::string folder = FileNameWithoutExt(fileName) + ".files";
    bool directory = false;
    // A folder that already exists is reused with `created` still false, which keeps writeFormat
    // from removing it.
    if (!exists(folder, directory) || !directory) {
        if (exists(folder, directory)) {
            // A file of that name is in the way: the first free numbered name.
            std::uint32_t n = RVA_Random()() % 0x3FFFFFFF;
            // Counts up from a random start: if "page.files17" is taken, "page.files18" is tried
            // next.
            while (exists(folder + std::to_string(n), directory))
                ++n;
            folder += std::to_string(n);
        }
        created = platform::makeFolder(folder) == platform::FileError::None;
        if (!created)
            return {};
    }
    return FileNameOnly(folder);
}

// Export.

TrvActionExport::TrvActionExport(QObject *owner)
    : TrvActionCustomFileIO(owner)
{
    MessageNumber = kExport;
    Localize();
}

void TrvActionExport::ExecuteTarget(QObject *target)
{
    // Exporting only reads the document, so it asks for the target editor rather than for one to
    // change.
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    std::vector<int> formats;
    platform::TSaveDialog dialog;
    PrepareFileDialog(dialog, Filter, CustomFilter, DialogTitle, kExport, formats);
    dialog.FilterIndex = FilterIndex;
    dialog.FileName = FileNameWithoutExt(FileName);
    // The initial folder is set only when there is no earlier file name to propose.
    if (dialog.FileName.empty())
        dialog.InitialDir = InitialDir;
    // The callback holds the editor by reference, so it has to run before this method returns.
    runFileDialog(dialog, formats, [&](const std::string &fileName, int customIndex, int format) {
        return ExportFile(*editor, fileName, customIndex, format);
    });
}

bool TrvActionExport::writeFormat(RichEditor &editor,
                                  const std::string &fileName,
                                  int customIndex,
                                  int format)
{
    // Only the two HTML formats are written here; the rest go through the shared document writer.
    if (format != ffeHTMLCSS && format != ffeHTML)
        return WriteDocumentAs(this, editor, fileName, format, customIndex, 2);
    const platform::RichDocument &document = editor.richDocument();
    const std::string title = FileTitle.empty() ? FileNameOnly(fileName) : FileTitle;
    bool created = false;
    const std::string folder = ImagesFolder(fileName, CreateDirectoryForHTMLImages, created);
    // For "/a/page.html" with folder "page.files" and prefix "img" this becomes "page.files/img",
    // and SaveHtml receives "/a/page.files/img". Without a folder it receives "/a/img".
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    prefix += ImagePrefix;
    std::string error;
    const bool ok = platform::SaveHtml(document,
                                       fileName,
                                       title,
                                       folderOf(fileName) + prefix,
                                       format == ffeHTML ? platform::HtmlFlavour::Plain
                                                         : platform::HtmlFlavour::StyleSheet,
                                       &error);
    if (!ok)
        qCWarning(lcOffice).noquote() << "HTML export failed:" << error.c_str();
    // A folder this export made and no picture went into disappears again.
    if (created)
        platform::removeFolder(folderOf(fileName) + folder);
    return ok;
}

bool TrvActionExport::ExportFile(RichEditor &editor,
                                 const std::string &fileName,
                                 int customIndex,
                                 int format)
{
    bool ok = false;
    {
        // The inner block ends the busy cursor before the error message opens.
        TBusyCursorScope busy;
        ok = writeFormat(editor, fileName, customIndex, format);
    }
    if (!ok)
        ShowFileError(kSaveError);
    return ok;
}

// Insert file.

TrvActionInsertFile::TrvActionInsertFile(QObject *owner)
    : TrvActionCustomFileIO(owner)
{
    MessageNumber = kInsertFile;
    Localize();
}

void TrvActionInsertFile::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    // CanActOn comes first because the second test dereferences the editor.
    setEnabled(CanActOn(editor) && !editor->hasCellBlockSelection());
}

void TrvActionInsertFile::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    std::vector<int> formats;
    platform::TOpenDialog dialog;
    PrepareFileDialog(dialog, Filter, CustomFilter, DialogTitle, kInsertFile, formats);
    dialog.InitialDir = InitialDir;
    dialog.FilterIndex = FilterIndex;
    dialog.FileName = FileName;
    runFileDialog(dialog, formats, [&](const std::string &fileName, int customIndex, int format) {
        return InsertFile(*editor, fileName, customIndex, format);
    });
}

bool TrvActionInsertFile::insertFormat(RichEditor &editor,
                                       const std::string &fileName,
                                       int customIndex,
                                       int format)
{
    // Covers every format below, the host's own included.
    const TPictureImportScope pictures(editor, this);
    if (format == ffiCustom) {
        TRVAEvents *events = RVA_Events();
        int saveFormat = ffeCustom;
        // Without an events object a custom format counts as failed, and InsertFile shows its
        // message.
        return events
               && events->DoCustomFileOperation(
                   this, &editor, fileName, 3, saveFormat, customIndex);
    }
    if (format == ffiHTML)
        return InsertHtmlFile(editor, fileName);
    std::string bytes;
    if (!readFile(fileName, bytes))
        return false;
    platform::RichDocument &document = editor.richDocument();
    // Shared by the three text formats. The current text and paragraph styles are read before the
    // insertion starts, and the callback reports success whatever the text holds.
    const auto text = [&](platform::TextEncoding encoding) {
        const int styleNo = editor.currentTextStyle();
        const int paraNo = editor.currentParaStyle();
        return insertAtCaret(editor, [&](QTextCursor &at) {
            platform::InsertText(document, at, bytes, encoding, styleNo, paraNo);
            return true;
        });
    };
    switch (format) {
    case ffiRVF:
        return editor.insertNative(bytes);
    case ffiRTF: {
        const platform::ImportOptions options = FileImportOptions(editor, platform::rvlfRTF);
        return insertAtCaret(editor, [&](QTextCursor &at) {
            return platform::InsertRtf(document, at, bytes, options);
        });
    }
    case ffiTextANSI:
        return text(platform::TextEncoding::Ansi);
    case ffiTextUnicode:
        return text(platform::TextEncoding::Unicode);
    case ffiTextAuto:
        // The bytes themselves decide here, where the two cases above fix the encoding.
        return text(platform::IsUnicodeText(bytes) ? platform::TextEncoding::Unicode
                                                   : platform::TextEncoding::Ansi);
    default:
        // An unknown format fails like an unreadable file.
        return false;
    }
}

bool TrvActionInsertFile::InsertFile(RichEditor &editor,
                                     const std::string &fileName,
                                     int customIndex,
                                     int format)
{
    // This method can be called directly, without the editor check in ExecuteTarget, so it makes
    // its own.
    if (editor.isReadOnly())
        return false;
    bool ok = false;
    {
        TBusyCursorScope busy;
        ok = insertFormat(editor, fileName, customIndex, format);
    }
    if (!ok) {
        // The editor is laid out again before the message opens.
        editor.reformat();
        ShowFileError(kLoadError);
    }
    return ok;
}

bool InsertHtmlFile(RichEditor &editor, const std::string &fileName)
{
    TRvHtmlImporter *importer = RVA_Settings().RVHTMLImporter;
    std::string bytes;
    // The importer is tested first, so no file is read when none is set.
    if (!importer || !readFile(fileName, bytes))
        return false;
    platform::RichDocument view;
    // The page is loaded into a document of its own, so an import that throws returns before
    // anything is inserted into the editor.
    platform::PrepareImportView(editor.richDocument(), view);
    platform::ClipboardHtml html;
    html.html = htmlText(bytes);
    // The importer is shared through the panel settings, so its base path is only borrowed. Both
    // the catch branch and the normal path must put it back, or later imports would resolve
    // pictures against this file's folder.
    const QString basePath = importer->BasePath;
    importer->BasePath = platform::Cp1252::toQString(folderOf(fileName));
    try {
        importer->LoadHtml(view, html, FileImportOptions(editor, platform::rvlfHTML));
    } catch (const std::exception &e) {
        importer->BasePath = basePath;
        qCWarning(lcOffice).noquote()
            << "HTML file" << platform::Cp1252::toQString(fileName) << "not imported:" << e.what();
        return false;
    }
    importer->BasePath = basePath;
    // Has to come before SaveNative, so that the inserted bytes carry the converted text.
    if (editor.RTFReadUnicode == platform::UnicodeReadMode::UnicodeOnly)
        platform::ConvertToUnicode(view);
    // A page that yields no items counts as a failure, and InsertFile then shows the load error.
    if (view.items().empty())
        return false;
    // From here on the page takes the same route as a file in the native format.
    return editor.insertNative(platform::SaveNative(view));
}

} // namespace office
