#pragma once

#include <QString>

namespace platform {

// Tables nested deeper than this in imported HTML are flattened (as the own format nests).
inline constexpr int kMaxHtmlTableDepth = 8;
// Elements nested deeper than this in imported HTML lose their tags; their text stays.
inline constexpr int kMaxHtmlDepth = 128;
// Table cells of one import, as many as the own format holds in one file.
inline constexpr int kMaxHtmlTableCells = 100000;
// Ends a row of a table that lost its tags: a private-use character, so Qt's reader takes the
// whole table as one run of text (a tag per row would cost it a node of its tree per row, far
// more than the row's text). The import makes each one a line break or a paragraph end.
inline constexpr char16_t kHtmlRowEnd = 0xE002;
// Ends a cell of such a table before the next cell's text: the import makes it a blank, or a
// paragraph end in a row too long for one paragraph.
inline constexpr char16_t kHtmlCellEnd = 0xE003;

// The HTML with its nesting and its tables bounded before Qt's reader sees it: a table nested
// deeper than `maxTableDepth`, or one whose cells (its rows times its widest row) would take
// the tables read so far past `maxCells`, loses its table tags, so its cells' text runs on in
// the enclosing text (a cell ends with `kHtmlCellEnd`, the table and each row with `kHtmlRowEnd`)
// and the reader never builds it; any element nested deeper than `maxDepth` loses its start and end
// tag. Text, comments and the content of script and style elements pass unchanged. A first pass
// measures the tables; a second writes the text when anything needs bounding.
QString LimitHtmlNesting(const QString &html,
                         int maxTableDepth = kMaxHtmlTableDepth,
                         int maxDepth = kMaxHtmlDepth,
                         qint64 maxCells = kMaxHtmlTableCells);

} // namespace platform
