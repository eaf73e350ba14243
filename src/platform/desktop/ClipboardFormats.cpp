/*
 * Translates clipboard format names into MIME types through one table shared by the whole process.
 * The table is filled with the known names on first use and can be extended by registration;
 * lookups and registrations take the same mutex. A name that is not in the table gets a type
 * computed from its letters, which is not stored.
 */
#include "platform/desktop/ClipboardFormats.h"

#include "platform/text/Cp1252.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

struct Table
{
    std::mutex mutex;
    // Keyed by the name in upper case.
    std::map<std::string, std::string> types;
};

Table &table()
{
    static Table t;
    static std::once_flag filled;
    // Filling needs no lock, since call_once lets no caller past before the entries are complete.
    std::call_once(filled, [] {
        const std::pair<std::string_view, std::string_view> known[] = {
            {HtmlFormatName, "text/html"},
            {RtfFormatName, "text/rtf"},
            {CsvFormatName, "text/csv"},
            {UrlFormatName, "text/uri-list"},
            {FileGroupDescriptorName, "application/x-qz-filegroupdescriptor"},
            {FileContentsName, "application/x-qz-filecontents"},
            {RecordDragFormatName, "application/x-qz-dragdrop-data"},
            // Announces grid data; it carries nothing of its own.
            {DataGridFormatName, "application/x-qz-datagriddata"},
            {RichViewFormatName, "application/x-qz-richview"},
            {TextFormatName, "text/plain;charset=windows-1252"},
            {UnicodeTextFormatName, "text/plain"},
            {BitmapFormatName, "image/png"},
            {MetafileFormatName, "application/x-qz-qpicture"},
            {FileListFormatName, "text/uri-list"},
        };
        for (const auto &[name, type] : known)
            t.types.emplace(Cp1252::upper(name), std::string(type));
    });
    return t;
}

// "My Format 2" becomes "application/x-qz-my-format-2". Only a-z and 0-9 survive, so names that
// differ just in punctuation, such as "A B" and "A-B", share one type.
std::string derivedType(std::string_view name)
{
    std::string type = "application/x-qz-";
    for (const char c : Cp1252::lower(name)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        type.push_back(plain ? c : '-');
    }
    return type;
}

} // namespace

std::string ClipboardMimeType(std::string_view name)
{
    Table &t = table();
    const std::lock_guard lock(t.mutex);
    const auto it = t.types.find(Cp1252::upper(name));
    return it != t.types.end() ? it->second : derivedType(name);
}

// The first entry wins, because emplace leaves an existing key untouched. Register a name before
// it is first looked up, or earlier callers will have received the derived type.
void RegisterClipboardMimeType(std::string_view name, std::string_view mimeType)
{
    Table &t = table();
    const std::lock_guard lock(t.mutex);
    t.types.emplace(Cp1252::upper(name), std::string(mimeType));
}

} // namespace platform
