#pragma once

#include <QString>

namespace platform {

// Tables nested deeper than this in imported HTML are flattened (as the own format nests).
inline constexpr int kMaxHtmlTableDepth = 8;
// Elements nested deeper than this in imported HTML lose their tags; their text stays.
inline constexpr int kMaxHtmlDepth = 128;

// The HTML with its nesting bounded before Qt's reader sees it: a table nested deeper than
// `maxTableDepth` loses its table tags, so its cells' text runs on in the enclosing cell (a
// cell ends with a blank, a row with a line break); any element nested deeper than
// `maxDepth` loses its start and end tag. Text, comments and the content of script and style
// elements pass unchanged. One pass over the text.
QString LimitHtmlNesting(const QString &html,
                         int maxTableDepth = kMaxHtmlTableDepth,
                         int maxDepth = kMaxHtmlDepth);

} // namespace platform
