#pragma once

#include <QString>

namespace platform {

// Tables nested deeper than this in imported HTML are flattened (as the own format nests).
inline constexpr int kMaxHtmlTableDepth = 8;
// Elements nested deeper than this in imported HTML lose their tags; their text stays.
inline constexpr int kMaxHtmlDepth = 128;
// Table cells of one import, as many as the own format holds in one file.
inline constexpr int kMaxHtmlTableCells = 100000;

// The HTML with its nesting and its tables bounded before Qt's reader sees it: a table nested
// deeper than `maxTableDepth`, or one whose cells (its rows times its widest row) would take
// the tables read so far past `maxCells`, loses its table tags, so its cells' text runs on in
// the enclosing text (a cell ends with a blank, a row with a line break) and the reader never
// builds it; any element nested deeper than `maxDepth` loses its start and end tag. Text,
// comments and the content of script and style elements pass unchanged. Two passes over the
// text when it has tables: the first measures them.
QString LimitHtmlNesting(const QString &html,
                         int maxTableDepth = kMaxHtmlTableDepth,
                         int maxDepth = kMaxHtmlDepth,
                         qint64 maxCells = kMaxHtmlTableCells);

} // namespace platform
