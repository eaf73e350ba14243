// Picture bytes from files, documents and the clipboard: decoded by the document's pictures
// (raster and metafile) and by the picture commands, and drawn to pixels.
#include "FuzzSupport.h"

#include "platform/picture/Graphic.h"
#include "platform/richtext/Graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const auto kind : {platform::GraphicKind::Bitmap, platform::GraphicKind::Metafile}) {
        const auto graphic = platform::Graphic::fromBytes(kind, bytes);
        (void)graphic->size();
    }
    try {
        const auto picture = platform::picture::Graphic::FromBytes(bytes);
        (void)picture.ToImage();
    } catch (const platform::picture::PictureError &) {
        // No picture: the refusal is the outcome.
    }
    return 0;
}
