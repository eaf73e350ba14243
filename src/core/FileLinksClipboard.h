#pragma once

#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace core {

// File lists on the clipboard and in drops. The desktop's file list format is a text/uri-list;
// the clipboard also carries the names as plain text. (The shell's item-id list format has no
// counterpart on this system.)

// Mime data with `text` as plain text and the files as a uri-list, and in the copied-files form
// of GTK-family file managers.
std::unique_ptr<QMimeData> FileListMimeData(const std::vector<std::string> &files,
                                            std::string_view text);
// Puts the files on the clipboard: one name per line as text, and as a uri-list.
void CopyFilesToClipboard(const std::vector<std::string> &list);

// The most files one drop or paste adds from its folders; the walk ends there with a message.
inline constexpr std::size_t DropFileCap = 100000;

// Adds the files of the clipboard in alias form: first its text, line by line, as long as the
// lines resolve to files; then its file list (folders with all their files). True when
// anything was added.
bool PasteFileLinks(std::vector<std::string> &list);
// The paths as names a list of the suite can hold, in their order. A name that Windows-1252
// cannot spell is left out (the list could only hold "?" in its place, naming no file), and one
// message names the first few left out.
std::vector<std::string> SpelledFileNames(const QStringList &paths);
// The local files of a drop's or the clipboard's file list, as SpelledFileNames gives them.
std::vector<std::string> DroppedFileNames(const QMimeData &data);
// Adds the files of a drop (folders with all their files) in alias form; 0, or 1 when the
// drop carries no file list.
int AddDroppedFiles(std::vector<std::string> &list,
                    const QMimeData *data,
                    std::size_t fileCap = DropFileCap);
// Adds the files of the folder and of all its sub-folders (sub-folders first) in alias form,
// letting waiting events through first and then at least every 100 ms. A link to a folder
// outside the walked one is added as itself, not walked.
void AddFolderFiles(std::vector<std::string> &list,
                    std::string_view folder,
                    std::size_t fileCap = DropFileCap);

// The DROPFILES block: a 20-byte header (offset of the names 20, point 0/0, non-client 0,
// wide flag -1 for UTF-16 names or 0 for Windows-1252 ones), each name (folder, "/" unless the
// folder is empty or ends with one, file) ended by a zero character, and one more zero
// character at the end.
void BuildDropFiles(std::string_view folder,
                    const std::vector<std::string> &files,
                    std::string &data,
                    bool wide = true);

// Clipboard format numbers: 0 for an empty name, the standard format for "1" to "16", else the
// number registered for the name (the same name, in any case, always gives the same number).
int ClipboardFormatByName(std::string_view name);
// The MIME type a registered format number travels as (platform::ClipboardMimeType of its
// name); empty for 0, the standard formats and numbers never given out.
std::string ClipboardFormatMimeType(int format);

} // namespace core
