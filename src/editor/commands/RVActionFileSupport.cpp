/*
 * Builds the filters of the open and save dialogs, shows the file commands' messages, and reads
 * and writes document files. A filter is built together with a list of format numbers in the same
 * order, and the entry picked in the dialog is turned back into a format through that list, so
 * ExecuteFileDialog needs the list PrepareFileDialog filled for the same dialog. Built-in formats
 * are turned into bytes in memory and written in one go, while a custom format is written by the
 * host's handler to a temporary file that then takes the target's name. A shared list of such
 * files lets work wait for the final name.
 */
#include "editor/commands/RVActionFiles.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/BusyCursor.h"

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <sys/stat.h>

// What the file commands share: the dialogs' filters and set-up, their message boxes, and how
// a document file is read and written.

namespace office {

using platform::RichEditor;

namespace {

constexpr int kError = 222;
constexpr int kLoadError = 223;

// Appends an entry of one format to the filter.
void append(std::string &filter, std::vector<int> &formats, const std::string &text, int format)
{
    // The list grows by one with each entry, so an entry's place in the filter is also its place
    // in `formats`; indexToFormat depends on this.
    formats.push_back(format);
    if (!filter.empty())
        filter += '|';
    filter += text;
}

void appendCustom(std::string &filter, std::vector<int> &formats, const std::string &custom)
{
    if (custom.empty())
        return;
    // A custom filter is a run of description and pattern pairs divided by bars. "A|*.a|B|*.b" has
    // three bars, so (3 + 1) / 2 gives two pairs, recorded as -1 and -2. The negative sign marks
    // them as custom, and the number is the pair's place counted from one.
    const int pairs = (static_cast<int>(std::count(custom.begin(), custom.end(), '|')) + 1) / 2;
    for (int k = 1; k <= pairs; ++k)
        formats.push_back(-k);
    if (!filter.empty())
        filter += '|';
    filter += custom;
}

// Unlike the other entries, the converter's are not recorded in `formats`. They are recognised by
// an index past the end of that list, so they have to be appended last. A null pointer adds
// nothing.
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

// Turns a zero-based filter index into a format. With the list {native, RTF, -1, -2}, index 1 is
// RTF with custom index 0, index 3 is the custom format with custom index 2, and index 5 lies past
// the four entries and is the converter format with index 5 - 4 = 1. Custom entries thus count
// from one and converter entries from zero. The index must not be negative, as it is used as a
// subscript.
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

// One entry of a file dialog's filter: the format and the message that describes it.
struct FilterEntry
{
    int format;
    int message;
};

// Serves both directions, which differ just in their format numbers and messages. `entries` must
// hold at least the native format, since its first element is read unconditionally. `formats` is
// emptied first, so a list can be reused for another dialog.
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
    // The 0 beside the native format is a filler: buildFilter takes that entry's text from
    // rvfEntry and does not look the number up.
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

// Makes a window title of a menu caption: "&Open..." loses its ampersand and then its three dots
// and becomes "Open". The length test is made after the ampersands are gone, so "&Go..." comes out
// as "Go...", because five characters are not more than five.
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

// The message is cut at its first line break, which leaves the opening line, and the file's bare
// name and the reason follow. A message without a line break is kept whole, because find then
// returns npos and substr takes everything.
void ShowLoadError(const std::string &fileName, const std::string &reason)
{
    std::string text = platform::RvaText(kLoadError);
    // With the reason known, it stands in place of the list of possible causes.
    if (!reason.empty())
        text = text.substr(0, text.find('\n')) + "\n\n" + FileNameOnly(fileName) + ": " + reason
               + ".";
    RvaMessageBox(text, platform::RvaText(kError), QMessageBox::Critical, QMessageBox::Ok);
}

// Whether the dialog opens or saves is decided by its run-time type, here and again in
// ExecuteFileDialog, so both read the format numbers of the same direction. `formats` is filled
// for that later call. An empty `title` gives way to the command's caption.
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

// Returns false when the dialog is not accepted, and then leaves `format` and `customIndex` as the
// caller set them. The dialog counts its filters from one and the format list from zero, hence the
// subtraction.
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

// The cursor is tied to a scope, so it is also switched back on an early return or an exception.
// Callers close the scope before they show a message box.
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

// A dot counts as the start of an extension just when it comes after the last slash:
// "/a/letter.old.rtf" becomes "/a/letter.old", but "/a.b/letter" stays whole because its dot
// belongs to the folder.
std::string FileNameWithoutExt(const std::string &fileName)
{
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName;
    return fileName.substr(0, dot);
}

// On failure `bytes` keeps its old content. The size limit is passed to the reader, so it applies
// before the data is copied into the string.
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

// Returns false for a format without a case here, and for a custom format when there is no events
// object. It shows no message and leaves the modified flag alone; both are left to the caller.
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
        // The lambda may capture by reference because ProduceDocumentFile calls it before
        // returning. The handler is given the temporary name instead of the document's, and local
        // copies of the format and the index, so a change it makes to them does not reach the
        // caller.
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

// Code that is handed a temporary name calls this when it needs the lasting one. If the name
// belongs to a file under way, `use` is stored and later called with the target's name; otherwise
// it runs at once with the name given. Stored calls are dropped when producing the file fails.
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

// The temporary file lies in the target's folder, because a rename cannot cross file systems.
// "/docs/a.rtf" becomes something like "/docs/.~4711-a.rtf", the number being random and below 2
// to the power of 24. Until the rename, the old document stays untouched.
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
        // A producer may itself call ProduceDocumentFile, which adds and removes its own entry, so
        // the last entry is this call's again here. It is reached through back() because a nested
        // call can move the elements. The waiting calls are taken out before the entry goes.
        whenInPlace = std::move(pending.back().whenInPlace);
        pending.pop_back();
    } catch (...) {
        pending.pop_back();
        platform::removeFile(temp);
        throw;
    }
    // The mode is set before the rename, so the document does not appear under its own name with
    // the wrong one. If setting it fails, the rename is skipped and the whole operation counts as
    // failed.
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
    // The waiting calls run in the order they were registered, after the rename and after the
    // entry has left the list, so each finds the finished file and may start another one.
    for (const auto &use : whenInPlace)
        use(fileName);
    return true;
}

} // namespace office
