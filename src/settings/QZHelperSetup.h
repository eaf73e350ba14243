#pragma once

#include "platform/paint/Canvas.h"
#include "platform/paint/CanvasColors.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// One group of the page-layout values of setting 652: three sizes, a font and its colour.
struct THelperLayout
{
    std::int32_t Value1 = 20;
    std::int32_t Value2 = 20;
    std::int32_t Value3 = 150;
    std::string FontName = "ARIAL";
    std::int32_t FontSize = 24;
    platform::TColor Color = 0x808080;
};

// The page layouts of setting 652 before any is read: the second group as the first with
// font size 8.
std::array<THelperLayout, 2> DefaultHelperLayouts();

// The copies of the workstation values, at the values they have while no workstation file is
// loaded.
struct TQZHelperWorkstation
{
    static constexpr int CopyOptionCount = 14;

    std::string AttachFolder;
    std::string PdfBackupDir;
    std::string DefaultPrinter;
    std::string DbinPrinter;
    std::int32_t DuplexType = 0;
    std::array<std::string, CopyOptionCount> CopyCaptions;
    std::array<std::int32_t, CopyOptionCount> CopyCounts{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::string FaxPrinter;
    bool UsePrinterDialog = true;
    std::string defaultprinterBinName2;
    std::string BinFirstPrinterPage2_Name;
    std::string BinSecondPrinterPage2_Name;
    std::int32_t ListCopies = 1;
    std::string DefaultFontName = platform::DefaultFontName;
    std::int32_t DefaultFontSize = 9;
    platform::TColor DefaultFontColor = 0;
    std::int32_t DefaultFontStyle = 0; // TDefaultFont style bits
};

// The copies of workstation values and a few database settings that the dialogs and the
// spooler read without going through the settings object.
struct TQZHelperSetup : TQZHelperWorkstation
{
    std::string DatabasePath;
    std::string DatabaseShortName;
    std::array<THelperLayout, 2> Layout = DefaultHelperLayouts();
};

// The process-wide record.
TQZHelperSetup &QZHelperSetup();

// The layouts back to DefaultHelperLayouts().
void ResetHelperLayout(TQZHelperSetup &setup);
// The layout from the memo text of setting 652: lines 0 to 5 give group 1, lines 6 to 11
// group 2 (three sizes, font name, font size, colour); a line that is no number keeps that
// value's default, an empty font name gives "ARIAL".
void LoadHelperLayout(TQZHelperSetup &setup, std::string_view field);

} // namespace settings
