#pragma once

#include "platform/richtext/RichDocument.h"

namespace platform {

// Deletes the text, paragraph and list styles that no item of the document uses (table cells'
// items included) and renumbers the rest with every reference to them (see
// `RichDocument::renumberStyles`). Kept as used: text and paragraph style 0, the styles a
// used text style leads to by `NextStyleNo`, and the caller's current text and paragraph
// style, which are renumbered in place (out-of-range numbers become 0). Gives the renumbering.
StyleRenumbering
DeleteUnusedStyles(RichDocument &document, int *textStyle = nullptr, int *paraStyle = nullptr);

} // namespace platform
