// HTML pasted or dropped from other programs (a clipboard block with or without its offsets
// header): imported into an editor, then written back as RTF and HTML.
#include "FuzzSupport.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichHtml.h"
#include "platform/richtext/RichHtmlWriter.h"
#include "platform/richtext/RichTextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    platform::RichEditor editor;
    if (platform::PasteHtml(editor, fuzz::AsText(data, size))) {
        (void)platform::SaveRtf(editor.richDocument());
        platform::RichHtmlWriter writer(editor.richDocument(), platform::HtmlFlavour::StyleSheet);
        std::string html;
        (void)writer.write("fuzz", fuzz::ScratchFolder(), fuzz::ScratchFolder() + "/html", html);
    }
    return 0;
}
