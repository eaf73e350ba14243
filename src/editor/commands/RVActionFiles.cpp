#include "editor/commands/RVActionFiles.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichStyles.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/BusyCursor.h"

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include <sys/stat.h>

namespace office {

using platform::RichEditor;

namespace {

constexpr int kNew = 18;
constexpr int kOpen = 20;
constexpr int kSave = 22;
constexpr int kSaveAs = 24;
constexpr int kSaveChanges = 218;
constexpr int kConfirm = 219;
constexpr int kLostFormat = 220;
constexpr int kError = 222;
constexpr int kLoadError = 223;
constexpr int kSaveError = 225;

// Appends an entry of one format to the filter.
void append(std::string &filter, std::vector<int> &formats, const std::string &text, int format)
{
    formats.push_back(format);
    if (!filter.empty())
        filter += '|';
    filter += text;
}

void appendCustom(std::string &filter, std::vector<int> &formats, const std::string &custom)
{
    if (custom.empty())
        return;
    const int pairs = (static_cast<int>(std::count(custom.begin(), custom.end(), '|')) + 1) / 2;
    for (int k = 1; k <= pairs; ++k)
        formats.push_back(-k);
    if (!filter.empty())
        filter += '|';
    filter += custom;
}

void appendConverter(std::string &filter, const std::string *converter)
{
    if (!converter)
        return;
    if (!filter.empty())
        filter += '|';
    filter += *converter;
}

std::string rvfEntry(const std::string &rvfText)
{
    return RVA_Settings().RVFLocalizable ? platform::RvaText(226) : rvfText;
}

void indexToFormat(const std::vector<int> &formats,
                   int index,
                   int converterFormat,
                   int customFormat,
                   int &format,
                   int &customIndex)
{
    if (index >= static_cast<int>(formats.size())) {
        format = converterFormat;
        customIndex = index - static_cast<int>(formats.size());
        return;
    }
    const int element = formats[static_cast<std::size_t>(index)];
    if (element < 0) {
        format = customFormat;
        customIndex = -element;
    } else {
        format = element;
        customIndex = 0;
    }
}

// Replaces "%s" (or "%d") of a message with the value.
std::string formatted(int number, const std::string &value)
{
    std::string text = platform::RvaText(number);
    const auto at = text.find('%');
    if (at != std::string::npos && at + 1 < text.size())
        text.replace(at, 2, value);
    return text;
}

bool readDocumentFile(const std::string &fileName, std::string &bytes)
{
    QString error;
    if (ReadDocumentBytes(fileName, bytes, error))
        return true;
    qCWarning(lcOffice).noquote() << "Document" << platform::Cp1252::toQString(fileName)
                                  << "not read:" << error;
    return false;
}

// The command named by the link, else the first of its kind the owner has; raises without one.
template<typename Action>
Action &linkedAction(const QPointer<Action> &link, QObject *owner, const char *missing)
{
    Action *action = link ? link.data() : platform::FindOwnedComponent<Action>(owner);
    if (!action)
        throw std::runtime_error(missing);
    return *action;
}

// One entry of a file dialog's filter: the format and the message that describes it.
struct FilterEntry
{
    int format;
    int message;
};

std::string buildFilter(TrvFileFilterSet filter,
                        std::vector<int> &formats,
                        const std::string &rvfText,
                        std::initializer_list<FilterEntry> entries,
                        int customFormat,
                        const std::string &customFilter,
                        int converterFormat,
                        const std::string *converterFilter)
{
    std::string result;
    formats.clear();
    // The native format is always first; its entry is the panel's or a message.
    if (filter & FilterBit(entries.begin()->format))
        append(result, formats, rvfEntry(rvfText), entries.begin()->format);
    for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry)
        if (filter & FilterBit(entry->format))
            append(result, formats, platform::RvaText(entry->message), entry->format);
    if (filter & FilterBit(customFormat))
        appendCustom(result, formats, customFilter);
    if (filter & FilterBit(converterFormat))
        appendConverter(result, converterFilter);
    return result;
}

} // namespace

std::string BuildOpenFilter(TrvFileFilterSet filter,
                            std::vector<int> &formats,
                            const std::string &rvfText,
                            const std::string *converterFilter,
                            const std::string &customFilter)
{
    // HTML is read only through the panel's importer.
    if (!RVA_Settings().RVHTMLImporter)
        filter &= ~FilterBit(ffiHTML);
    return buildFilter(filter,
                       formats,
                       rvfText,
                       {{ffiRVF, 0},
                        {ffiRTF, 227},
                        {ffiTextAuto, 231},
                        {ffiTextANSI, 229},
                        {ffiTextUnicode, 230},
                        {ffiHTML, 232}},
                       ffiCustom,
                       customFilter,
                       ffiOfficeConverters,
                       converterFilter);
}

std::string BuildSaveFilter(TrvFileFilterSet filter,
                            std::vector<int> &formats,
                            const std::string &rvfText,
                            const std::string *converterFilter,
                            const std::string &customFilter)
{
    return buildFilter(filter,
                       formats,
                       rvfText,
                       {{ffeRVF, 0},
                        {ffeRTF, 227},
                        {ffeTextANSI, 229},
                        {ffeTextUnicode, 230},
                        {ffeHTMLCSS, 233},
                        {ffeHTML, 234}},
                       ffeCustom,
                       customFilter,
                       ffeOfficeConverters,
                       converterFilter);
}

void OpenIndexToFormat(const std::vector<int> &formats, int index, int &format, int &customIndex)
{
    indexToFormat(formats, index, ffiOfficeConverters, ffiCustom, format, customIndex);
}

void SaveIndexToFormat(const std::vector<int> &formats, int index, int &format, int &customIndex)
{
    indexToFormat(formats, index, ffeOfficeConverters, ffeCustom, format, customIndex);
}

std::string DialogTitleFromCaption(const std::string &caption)
{
    std::string title;
    for (char ch : caption)
        if (ch != '&')
            title += ch;
    if (title.size() > 5 && title.compare(title.size() - 3, 3, "...") == 0)
        title.resize(title.size() - 3);
    return title;
}

QMessageBox::StandardButton RvaMessageBox(const std::string &text,
                                          const std::string &caption,
                                          QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon,
                    platform::Cp1252::toQString(caption),
                    platform::Cp1252::toQString(text),
                    buttons,
                    QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowFileError(int number)
{
    RvaMessageBox(platform::RvaText(number),
                  platform::RvaText(kError),
                  QMessageBox::Critical,
                  QMessageBox::Ok);
}

void PrepareFileDialog(platform::TOpenDialog &dialog,
                       TrvFileFilterSet filter,
                       const std::string &customFilter,
                       const std::string &title,
                       int captionNumber,
                       std::vector<int> &formats)
{
    const TRVASettings &settings = RVA_Settings();
    unsigned options
        = platform::ofHideReadOnly | platform::ofPathMustExist | platform::ofEnableSizing;
    // No office converter object exists here: its entries never appear.
    if (dynamic_cast<platform::TSaveDialog *>(&dialog)) {
        dialog.Filter = BuildSaveFilter(filter, formats, settings.RVFFilter, nullptr, customFilter);
        options |= platform::ofOverwritePrompt | platform::ofNoReadOnlyReturn;
    } else {
        dialog.Filter = BuildOpenFilter(filter, formats, settings.RVFFilter, nullptr, customFilter);
        options |= platform::ofFileMustExist;
    }
    dialog.DefaultExt = settings.DefaultExt;
    dialog.Options = options;
    dialog.Title = title.empty() ? DialogTitleFromCaption(platform::RvaText(captionNumber)) : title;
}

bool ExecuteFileDialog(platform::TOpenDialog &dialog,
                       const std::vector<int> &formats,
                       int &format,
                       int &customIndex)
{
    if (!dialog.Execute(QApplication::activeWindow()))
        return false;
    if (dynamic_cast<const platform::TSaveDialog *>(&dialog))
        SaveIndexToFormat(formats, dialog.FilterIndex - 1, format, customIndex);
    else
        OpenIndexToFormat(formats, dialog.FilterIndex - 1, format, customIndex);
    return true;
}

TBusyCursorScope::TBusyCursorScope()
{
    widgets::BusyCursorOn();
}

TBusyCursorScope::~TBusyCursorScope()
{
    widgets::BusyCursorOff();
}

platform::ImportOptions FileImportOptions(RichEditor &editor, int docFormat)
{
    // The picture import is the editor's handler: its own, or the downloading import a
    // command installs for its run (TPictureImportScope).
    return platform::EditorImportOptions(editor, docFormat);
}

std::string FileNameOnly(const std::string &fileName)
{
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string FileNameWithoutExt(const std::string &fileName)
{
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName;
    return fileName.substr(0, dot);
}

bool ReadDocumentBytes(const std::string &fileName, std::string &bytes, QString &error)
{
    QByteArray data;
    if (platform::ReadRegularFile(
            platform::Cp1252::toQString(fileName), platform::kMaxInputFileBytes, data, &error)
        != platform::BoundedRead::Read)
        return false;
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

bool WriteDocumentAs(QObject *sender,
                     RichEditor &editor,
                     const std::string &fileName,
                     int format,
                     int customIndex,
                     int operation)
{
    const platform::RichDocument &document = editor.richDocument();
    switch (format) {
    case ffeRVF:
        return WriteDocumentFile(fileName, platform::SaveNative(document));
    case ffeRTF:
        return WriteDocumentFile(fileName, editor.saveRtf());
    case ffeTextANSI:
        return WriteDocumentFile(fileName,
                                 platform::SaveText(document, platform::TextEncoding::Ansi, 80));
    case ffeTextUnicode:
        return WriteDocumentFile(fileName,
                                 platform::SaveText(document, platform::TextEncoding::Unicode, 80));
    case ffeCustom: {
        TRVAEvents *events = RVA_Events();
        if (!events)
            return false;
        return ProduceDocumentFile(fileName, [&](const std::string &temp) {
            int saveFormat = ffeCustom;
            int custom = customIndex;
            return events->DoCustomFileOperation(
                sender, &editor, temp, operation, saveFormat, custom);
        });
    }
    default:
        return false;
    }
}

bool WriteDocumentFile(const std::string &fileName, std::string_view bytes)
{
    if (platform::writeFileAtomic(fileName, bytes))
        return true;
    qCWarning(lcOffice).noquote() << "Document" << platform::Cp1252::toQString(fileName)
                                  << "not written:" << std::strerror(errno);
    return false;
}

namespace {

// The files ProduceDocumentFile is having written, innermost last, with what waits for them.
struct PendingDocumentFile
{
    std::string temp;
    std::string target;
    std::vector<std::function<void(const std::string &)>> whenInPlace;
};
std::vector<PendingDocumentFile> &pendingDocumentFiles()
{
    static std::vector<PendingDocumentFile> pending;
    return pending;
}

} // namespace

void WhenDocumentFileInPlace(const std::string &producedName,
                             std::function<void(const std::string &finalName)> use)
{
    for (PendingDocumentFile &pending : pendingDocumentFiles())
        if (pending.temp == producedName) {
            pending.whenInPlace.push_back(std::move(use));
            return;
        }
    use(producedName);
}

bool ProduceDocumentFile(const std::string &fileName,
                         const std::function<bool(const std::string &tempName)> &produce)
{
    const auto slash = fileName.find_last_of('/');
    const std::string folder
        = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    // The extension stays last: a writer may choose its format by it.
    const std::string temp
        = folder + ".~" + std::to_string(RVA_Random()() & 0xFFFFFF) + "-" + FileNameOnly(fileName);
    std::vector<PendingDocumentFile> &pending = pendingDocumentFiles();
    pending.push_back({temp, fileName, {}});
    std::vector<std::function<void(const std::string &)>> whenInPlace;
    bool ok = false;
    try {
        ok = produce(temp);
        whenInPlace = std::move(pending.back().whenInPlace);
        pending.pop_back();
    } catch (...) {
        pending.pop_back();
        platform::removeFile(temp);
        throw;
    }
    if (ok) {
        // A producer's own file may be private to its owner; the document is not.
        ok = ::chmod(platform::osPath(temp).c_str(), platform::replacementFileMode(fileName)) == 0;
        const platform::FileError renamed
            = ok ? platform::renameFile(temp, fileName, true) : platform::FileError::None;
        ok = ok && renamed == platform::FileError::None;
        if (!ok)
            qCWarning(lcOffice).noquote()
                << "Document" << platform::Cp1252::toQString(fileName) << "not put in place";
    }
    if (!ok) {
        platform::removeFile(temp);
        return false;
    }
    for (const auto &use : whenInPlace)
        use(fileName);
    return true;
}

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

RichEditor *TrvActionNew::editorToReplace(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    // Closing records the document with the default name first when it has no record.
    return editor && saveAction().CanCloseDocument(editor) ? editor : nullptr;
}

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

void TrvActionOpen::LoadFile(RichEditor &editor,
                             const std::string &fileName,
                             int customFilterIndex,
                             int fileFormat)
{
    TrvActionSave &save = saveAction();
    int saveFormat = ffeRVF;
    bool ok = false;
    {
        TBusyCursorScope busy;
        // Pictures the file refers to come through the downloading import, unless the editor
        // has its own; the scope removes it again also when the load fails.
        const TPictureImportScope pictures(editor, this);
        const int textStyle = editor.currentTextStyle();
        const int paraStyle = editor.currentParaStyle();
        platform::RichDocument &document = editor.richDocument();
        document.clear();
        resetDocument(editor);
        editor.setCurrentTextStyle(textStyle);

        std::string bytes;
        const bool needsBytes = fileFormat != ffiCustom;
        if (!needsBytes || readDocumentFile(fileName, bytes)) {
            const auto text = [&](platform::TextEncoding encoding) {
                platform::LoadText(document, bytes, encoding, textStyle, paraStyle);
                return true;
            };
            switch (fileFormat) {
            case ffiRVF:
                ok = platform::LoadNative(document, bytes);
                saveFormat = ffeRVF;
                break;
            case ffiRTF:
                ok = platform::LoadRtf(
                    document, bytes, FileImportOptions(editor, platform::rvlfRTF));
                saveFormat = ffeRTF;
                break;
            case ffiTextANSI:
                ok = text(platform::TextEncoding::Ansi);
                saveFormat = ffeTextANSI;
                break;
            case ffiTextUnicode:
                ok = text(platform::TextEncoding::Unicode);
                saveFormat = ffeTextUnicode;
                break;
            case ffiTextAuto: {
                const bool unicode = platform::IsUnicodeText(bytes);
                ok = text(unicode ? platform::TextEncoding::Unicode : platform::TextEncoding::Ansi);
                saveFormat = unicode ? ffeTextUnicode : ffeTextANSI;
                break;
            }
            case ffiCustom:
                saveFormat = ffeCustom;
                if (TRVAEvents *events = RVA_Events())
                    ok = events->DoCustomFileOperation(
                        this, &editor, fileName, 0, saveFormat, customFilterIndex);
                break;
            default:
                break;
            }
        }
        if (!ok)
            document.clear();
        // A loaded file brings its own background colour.
        editor.setBackgroundColor(document.Color);
    }
    // A file that could not be read is not the document's own: saving it would overwrite
    // the original with an empty document, so the next save goes through save as.
    save.SetDocumentInfo(&editor, fileName, saveFormat, customFilterIndex, ok, false, false);
    afterReplace(editor);
    editor.setModified(!ok);
    if (!ok)
        ShowFileError(kLoadError);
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

const TrvaDocumentInfo &TrvActionSave::Documents(int index) const
{
    return m_documents.at(static_cast<std::size_t>(index));
}

int TrvActionSave::FindDocument(RichEditor *editor) const
{
    for (std::size_t i = 0; i < m_documents.size(); ++i)
        if (editor && m_documents[i].Editor == editor)
            return static_cast<int>(i);
    return -1;
}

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

bool TrvActionSave::SaveDocument(int index, bool noWarning)
{
    TrvaDocumentInfo *info = &m_documents.at(static_cast<std::size_t>(index));
    if (!info->Editor)
        return false;
    if (!info->Defined) {
        RichEditor *editor = info->Editor;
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
    TrvActionSave *save
        = &linkedAction(ActionSave, parent(), "TrvActionSave object is not assigned!");
    const int index = save->FindDocument(editor);
    std::vector<int> formats;
    platform::TSaveDialog dialog;
    PrepareFileDialog(dialog, Filter, CustomFilter, DialogTitle, kSaveAs, formats);
    if (index >= 0) {
        const TrvaDocumentInfo &info = save->Documents(index);
        dialog.FileName = FileNameWithoutExt(info.FileName);
        const auto at
            = std::find(formats.begin(),
                        formats.end(),
                        info.FileFormat == ffeCustom ? -info.CustomFilterIndex : info.FileFormat);
        if (at != formats.end())
            dialog.FilterIndex = 1 + static_cast<int>(at - formats.begin());
    }
    if (dialog.FileName.find('/') == std::string::npos)
        dialog.InitialDir = InitialDir;
    int format = 0;
    int customIndex = 0;
    if (!ExecuteFileDialog(dialog, formats, format, customIndex))
        return;
    if ((save->LostFormatWarning & FilterBit(format))
        && !TrvActionSave::ConfirmFormat(dialog.FileName))
        return;
    save->SetDocumentInfo(editor, dialog.FileName, format, customIndex, true, true, true);
}

} // namespace office
