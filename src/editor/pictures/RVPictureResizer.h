#pragma once

#include "platform/picture/Bitmap32.h"
#include "platform/picture/Graphic.h"
#include "platform/richtext/RichEditor.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace office {

// Creates a new empty file in `folder` named stem + "-<process id>-<number>" + ext, never over
// an existing file (O_EXCL), so programs of the suite sharing the folder never share a
// working file; the caller deletes it after use. Raises PictureError when none can be made.
std::string
CreateWorkingFile(const std::string &folder, std::string_view stem, std::string_view ext);
// The unique part such names carry: "-<process id>-<number>".
std::string WorkingFileTag();

// Deletes the file when it goes out of scope.
class TWorkingFile final
{
public:
    TWorkingFile(const std::string &folder, std::string_view stem, std::string_view ext)
        : m_name(CreateWorkingFile(folder, stem, ext))
    {}
    ~TWorkingFile();
    TWorkingFile(const TWorkingFile &) = delete;
    TWorkingFile &operator=(const TWorkingFile &) = delete;
    const std::string &Name() const { return m_name; }

private:
    std::string m_name;
};

// Sharpens bitmaps with a 3 x 3 kernel.
class TG32Sharper final
{
public:
    platform::picture::Bitmap32 Source;
    platform::picture::Bitmap32 Work;

    // Loads the bitmap file, sharpens it and saves it to the same file.
    void SharpenFile(const std::string &fileName);
    // Applies the kernel (rows top to bottom) to Work: every pixel but the outermost rows and
    // columns gets, per colour channel, the weighted sum of its neighbours before the change
    // divided by the divisor (truncated toward zero) and held within 0..255; alpha 255. Bitmaps
    // narrower or lower than 3 pixels, and a divisor of 0, leave Work as it was.
    void Convolve(const std::array<int, 9> &kernel, std::int16_t divisor);
};

// The sharpening kernel and its divisor.
inline constexpr std::array<int, 9> kSharpenKernel{-1, -1, -1, -1, 16, -1, -1, -1, -1};
inline constexpr std::int16_t kSharpenDivisor = 8;

// Scales the picture to touch the box keeping its proportions (Lanczos), optionally sharpened,
// and replaces its graphic by the result, a JPEG of quality 100 or a bitmap. The working files
// live in the plug-in temporary folder and are deleted afterwards. False (and the picture
// unchanged) for an empty picture or box; otherwise true when it was sharpened. Raises
// PictureError when a step fails.
bool FitPicture(
    platform::picture::Graphic &picture, int maxWidth, int maxHeight, bool asJpeg, bool sharpen);
// The size FitPicture gives a picture of that size: truncated when it exceeds the box,
// rounded when it is enlarged to touch it; at least 1 x 1.
QSize FittedSize(int width, int height, int maxWidth, int maxHeight);

// The pixels of a document's picture; a metafile drawn onto white at its size.
QImage GraphicPixels(const platform::Graphic &graphic);

// The automatic picture shrinking: registered in the class registry under
// platform::kPictureResizerClass, every picture entering a document passes it. Its limits are
// read from the editor kind's keys (ConfigurePictureResizer) on every picture.
class TRVPictureResizer final : public QObject, public platform::PictureResizer
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Shrinks the graphic to the limits when it reaches either of them; a metafile stays a
    // metafile. Nothing while suspended, with a limit of 0, or when a step fails.
    void Assign(std::shared_ptr<const platform::Graphic> &graphic);
    void resizePicture(std::shared_ptr<const platform::Graphic> &graphic) override
    {
        Assign(graphic);
    }
    // The box a picture reaching the limits is shrunk into; invalid while pictures pass
    // unchanged (suspended, a limit of 0).
    static QSize ShrinkBox();
};

// The process-wide configuration of the resizer: key prefix and default limits (a default of
// 0 becomes 300 when a picture is shrunk).
void ConfigurePictureResizer(std::string_view keyPrefix, int defaultWidth, int defaultHeight);
void SetResizerSuspended(bool value);
bool ResizerSuspended();

// Registration under platform::kPictureResizerClass switches the shrinking on for the process.
void RegisterPictureResizer();
void UnregisterPictureResizer();
bool PictureResizerRegistered();
// The registered resizer's box (TRVPictureResizer::ShrinkBox); invalid when it is not
// registered, so a loader knows whether a very large picture will be made smaller anyway.
QSize PictureResizerBox();

// Keeps pictures at their size while it lives: unregisters the resizer and, when it goes,
// registers it again only when it was registered before.
class TPictureResizerPause final
{
public:
    TPictureResizerPause();
    ~TPictureResizerPause();
    TPictureResizerPause(const TPictureResizerPause &) = delete;
    TPictureResizerPause &operator=(const TPictureResizerPause &) = delete;

private:
    bool m_wasRegistered;
};

// "Alle Bilder zuschneiden": asks for the width and height limits (keys prefix + "w" and
// prefix + "h") and shrinks the display size of every picture of the editor. A read-only
// editor only beeps.
void ShrinkAllPicturesDialog(platform::RichEditor &editor,
                             std::string_view keyPrefix,
                             int defaultWidth,
                             int defaultHeight);
// Shrinks the display size of every picture, table cells included, then reports the change
// and reformats; failures of single steps are swallowed.
void ShrinkAllPictures(platform::RichEditor &editor, int maxWidth, int maxHeight);
// Lays the editor's document out again. The editor's reformat also derives the styles again,
// which would be an undo step of its own after the changes.
void RelayoutEditor(platform::RichEditor &editor);
// The walk over one part: each picture larger than the limits gets a display size within
// them, each change one undo step.
void ShrinkPictures(platform::RichEditor &editor,
                    const platform::DocumentPart &part,
                    int maxWidth,
                    int maxHeight);

} // namespace office
