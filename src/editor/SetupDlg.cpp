/*
 * Reads and writes the picture and table defaults of an editor as user-mode settings, each under
 * the caller's prefix plus a fixed key name. Numbers are clamped when read, so callers get usable
 * values whatever is stored.
 */
#include "editor/SetupDlg.h"

#include "core/UserMode.h"

#include <algorithm>
#include <cmath>

namespace office {

namespace {

std::string key(std::string_view prefix, const char *name)
{
    return std::string(prefix) + name;
}

// The clamp covers the default as well: a defaultX of 1200 comes back as 1000.
int readClamped(const std::string &name, int defaultValue, int low, int high)
{
    return std::clamp(core::UserModeReadInteger(name, defaultValue, {}, true), low, high);
}

} // namespace

TPictureLimits ReadPictureLimits(std::string_view prefix, int defaultX, int defaultY)
{
    return {readClamped(key(prefix, kSetupKeyPicturesX), defaultX, 0, 1000),
            readClamped(key(prefix, kSetupKeyPicturesY), defaultY, 0, 1000)};
}

void WritePictureLimits(TPictureLimits limits, std::string_view prefix)
{
    limits.X = std::clamp(limits.X, 0, 1000);
    limits.Y = std::clamp(limits.Y, 0, 1000);
    core::UserModeWriteInteger(key(prefix, kSetupKeyPicturesX), limits.X);
    core::UserModeWriteInteger(key(prefix, kSetupKeyPicturesY), limits.Y);
    // Uses the clamped height: 200 stores a width of 220, while 1000 stores 1100, which
    // ReadDefaultColWidth returns as 500. It replaces any stored width, so a width of the caller's
    // own must be written after the limits.
    WriteDefaultColWidth(static_cast<int>(std::lround(1.1 * limits.Y)), prefix);
}

int ReadDefaultColWidth(std::string_view prefix)
{
    return readClamped(key(prefix, kSetupKeyColWidth), 300, 50, 500);
}

void WriteDefaultColWidth(int value, std::string_view prefix)
{
    core::UserModeWriteInteger(key(prefix, kSetupKeyColWidth), value);
}

bool ReadTablesBorderless(std::string_view prefix)
{
    return core::UserModeReadBool(key(prefix, kSetupKeyBorderless), false, {}, true);
}

void WriteTablesBorderless(bool value, std::string_view prefix)
{
    core::UserModeWriteBool(key(prefix, kSetupKeyBorderless), value);
}

bool ReadPictureSharpen(std::string_view prefix)
{
    return core::UserModeReadBool(key(prefix, kSetupKeySharpen), true, {}, true);
}

void WritePictureSharpen(bool value, std::string_view prefix)
{
    core::UserModeWriteBool(key(prefix, kSetupKeySharpen), value);
}

} // namespace office
