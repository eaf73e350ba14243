#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace platform::picture {

// The largest picture any decoder is asked to decode, in pixels.
inline constexpr qint64 kMaxPicturePixels = qint64{32} << 20;
// What Qt's image readers may allocate for one picture, process-wide, in MiB: the pixel cap
// at four bytes a pixel.
inline constexpr int kPictureAllocationLimitMiB = int((kMaxPicturePixels * 4) >> 20);

// Sets Qt's image allocation limit to kPictureAllocationLimitMiB for the whole process; the
// picture checks do it themselves, so any path that decodes after one is covered.
void InstallPictureAllocationLimit();

// Checks the container of PNG, JPEG, GIF and BMP bytes against the bytes present before any
// decoder sees them: every chunk, segment and block length must lie within the bytes, and
// the sizes the headers name must stay within `maxPixels`. Bytes of another format pass (their
// decoder is bounded by the allocation limit alone). False, with `why` saying what lies, when
// the container cannot be what it claims.
bool CheckPictureBytes(const QByteArray &bytes,
                       qint64 maxPixels = kMaxPicturePixels,
                       std::string *why = nullptr);

} // namespace platform::picture
