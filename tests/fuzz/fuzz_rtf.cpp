// RTF from files, pastes and drops: read into a document the way the editor loads it, then
// written back, so what the reader builds also passes the writers. A file is read as the open
// command reads it, which refuses a document cut short (saying why); a paste or a drop reads
// that as far as it goes.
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
    platform::ImportOptions file;
    file.refuseIncomplete = true;
    bool read = platform::LoadRtf(document, rtf, file, &error);
    if (!read) {
        if (error.empty())
            __builtin_trap(); // a refused file must say why
        read = platform::LoadRtf(document, rtf, {}, &error);
    }
    if (read) {
        (void)platform::SaveRtf(document);
        (void)platform::SaveNative(document);
    }
    (void)platform::RtfToPlainText(rtf);
    return 0;
}
