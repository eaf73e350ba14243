#pragma once

#include <string>
#include <string_view>

namespace office {

// The picture and table defaults of a letter or long-text editor: user-mode keys whose names
// begin with a prefix naming the editor kind, so that each kind keeps its own values. Every
// read writes the value back, so the key exists afterwards.

struct TPictureLimits
{
    int X = 0;
    int Y = 0;
};

// Both limits held between 0 and 1000.
TPictureLimits ReadPictureLimits(std::string_view prefix, int defaultX, int defaultY);
// Clamps and writes both limits; the default column width becomes round(1.1 x the height
// limit), since pictures in table cells follow the height.
void WritePictureLimits(TPictureLimits limits, std::string_view prefix);
// Held between 50 and 500 on reading; written as given.
int ReadDefaultColWidth(std::string_view prefix);
void WriteDefaultColWidth(int value, std::string_view prefix);
bool ReadTablesBorderless(std::string_view prefix);
void WriteTablesBorderless(bool value, std::string_view prefix);
bool ReadPictureSharpen(std::string_view prefix);
void WritePictureSharpen(bool value, std::string_view prefix);

// The key names after the prefix.
inline constexpr const char *kSetupKeyPicturesX = "TSetupDlg.LetterEditor.Pictures.Dim.X";
inline constexpr const char *kSetupKeyPicturesY = "TSetupDlg.LetterEditor.Pictures.Dim.Y";
inline constexpr const char *kSetupKeySharpen = "TSetupDlg.LetterEditor.Pictures.Sharpen";
inline constexpr const char *kSetupKeyColWidth = "TSetupDlg.LetterEditor.Tables.DefaultColWidth";
inline constexpr const char *kSetupKeyBorderless = "TSetupDlg.LetterEditor.Tables.Borderless";

} // namespace office
