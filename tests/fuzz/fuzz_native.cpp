// The editor's own format as files, long texts and clipboard blocks bring it: loaded, inserted
// into a document with content, and saved in every format the editor writes.
#include "FuzzSupport.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichHtmlWriter.h"
#include "platform/richtext/RichTextFiles.h"

#include <QTextCursor>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    const std::string_view bytes = fuzz::AsText(data, size);
    platform::RichDocument document;
    std::string error;
    if (platform::LoadNative(document, bytes, platform::kAllNativeOptions, &error)) {
        (void)platform::SaveNative(document);
        (void)platform::SaveRtf(document);
        (void)platform::SaveText(document, platform::TextEncoding::Unicode);
        platform::RichHtmlWriter writer(document, platform::HtmlFlavour::Plain);
        std::string html;
        (void)writer.write("fuzz", fuzz::ScratchFolder(), fuzz::ScratchFolder() + "/native", html);
    }
    platform::RichDocument target;
    platform::LoadText(target, "Anfang\r\nEnde", platform::TextEncoding::Ansi, 0, 0);
    QTextCursor at(&target.textDocument());
    at.setPosition(3);
    (void)platform::InsertNative(target, at, bytes, &error);
    return 0;
}
