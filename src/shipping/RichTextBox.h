#pragma once

#include <string>
#include <string_view>

namespace shipping {

// The name under which another part of the suite registers its rich-text box form.
inline constexpr const char *RichTextBoxClass = "TSimpleRTFBox";

// Lets the user edit `text` (rich text as bytes) in the registered text-box form, a channel
// form of the suite: it gets the text in its stream, the caption as window title, `extra` as
// its prompt, `key` as its data text (where it keeps its settings) and `maxLength` as its
// number. On modal result 1 `text` takes the stream's contents. Returns the modal result, 0
// when no such form is registered (`text` stays as it was).
int ShowRichTextBox(std::string &text,
                    std::string_view caption,
                    std::string_view key,
                    std::string_view extra,
                    int maxLength);

} // namespace shipping
