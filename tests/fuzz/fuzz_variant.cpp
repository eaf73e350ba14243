// Variant streams from the plug-in channels and stored settings: read as the messages between
// the programs of the suite and as each kind the callers read, and what was read written again.
#include "FuzzSupport.h"

#include "core/InternalMessage.h"
#include "core/Variant2Stream.h"
#include "platform/files/Stream.h"

namespace {

using Reader = void (*)(core::TVariant2StreamConverter &, core::Variant &);

void readVariant(core::TVariant2StreamConverter &c, core::Variant &v)
{
    c.ReadVariant("v", v);
}
void readArray(core::TVariant2StreamConverter &c, core::Variant &v)
{
    c.ReadVariantArray("v", v);
}
void readBytes(core::TVariant2StreamConverter &c, core::Variant &v)
{
    c.ReadVariantByteArray("v", v);
}
void readText(core::TVariant2StreamConverter &c, core::Variant &v)
{
    std::string text;
    c.ReadText("v", text);
    v = core::Variant::ofText(std::move(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        platform::MemoryStream input{std::string(fuzz::AsText(data, size))};
        const core::TInternalMessage message = core::ReadInternalMessage(input);
        platform::MemoryStream output;
        core::WriteInternalMessage(message, output);
    }
    for (const Reader read : {readVariant, readArray, readBytes, readText}) {
        platform::MemoryStream input{std::string(fuzz::AsText(data, size))};
        core::TVariant2StreamConverter reader;
        reader.Stream = &input;
        core::Variant value;
        try {
            read(reader, value);
        } catch (const core::EVariantStreamError &) {
            continue;
        } catch (const core::EVariantError &) {
            continue;
        }
        platform::MemoryStream output;
        core::TVariant2StreamConverter writer;
        writer.Stream = &output;
        try {
            writer.WriteVariant("v", value);
        } catch (const core::EVariantStreamError &) {
            // A value the format cannot carry is refused on writing, too.
        }
    }
    return 0;
}
