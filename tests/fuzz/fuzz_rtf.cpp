// RTF from files, pastes and drops: read into a document the way the editor loads it, then
// written back, so what the reader builds also passes the writers.
#include "FuzzSupport.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    const std::string_view rtf = fuzz::AsText(data, size);
    platform::RichDocument document;
    std::string error;
    if (platform::LoadRtf(document, rtf, {}, &error)) {
        (void)platform::SaveRtf(document);
        (void)platform::SaveNative(document);
    }
    (void)platform::RtfToPlainText(rtf);
    return 0;
}
