#pragma once

#include <string>
#include <string_view>

namespace platform {

// The suite names its clipboard and drag formats ("Rich Text Format", "CF_QZDragDropData"...);
// on this system data travels under MIME types. This is the one table between the two, read by
// the clipboard registry, the drag-and-drop object and the rich-text layer.

// The MIME type of a format name, the name compared without regard to letter case. A name
// without an entry travels as "application/x-qz-" followed by the name in lower case, every
// character other than a letter or digit as "-".
std::string ClipboardMimeType(std::string_view name);

// Adds a name a higher layer brings along (the address grid's, the rich-text layer's). A name
// already in the table keeps its type, so registering a name again gives the same type.
void RegisterClipboardMimeType(std::string_view name, std::string_view mimeType);

// The names of the suite's own formats, as they are registered.
inline constexpr std::string_view HtmlFormatName = "HTML Format";
inline constexpr std::string_view RtfFormatName = "Rich Text Format";
inline constexpr std::string_view CsvFormatName = "CSV";
inline constexpr std::string_view UrlFormatName = "UniformResourceLocator";
inline constexpr std::string_view FileGroupDescriptorName = "FileGroupDescriptor";
inline constexpr std::string_view FileContentsName = "FileContents";
inline constexpr std::string_view RecordDragFormatName = "CF_QZDragDropData";
inline constexpr std::string_view DataGridFormatName = "CF_DATAGRIDDATA";
// The rich-text editor's own documents: a 32-bit length and the document's native bytes.
inline constexpr std::string_view RichViewFormatName = "RichView Format";
// The system's text formats: Windows-1252 text, Unicode text, pictures and file lists.
inline constexpr std::string_view TextFormatName = "Text";
inline constexpr std::string_view UnicodeTextFormatName = "Unicode Text";
inline constexpr std::string_view BitmapFormatName = "Bitmap";
// Metafiles travel as QPicture data, which only this program reads.
inline constexpr std::string_view MetafileFormatName = "Metafile";
inline constexpr std::string_view FileListFormatName = "File List";

} // namespace platform
