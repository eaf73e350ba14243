#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shipping {

// Where the report layout and the layout lines of a spool job come from: named layout file
// pairs in the database folder, the list layout file, or the settings records.

// Page-layout kinds: two kinds of document job and the list job of this module.
inline constexpr int PageLayoutDocument = 0;
inline constexpr int PageLayoutDocumentSecond = 1;
inline constexpr int PageLayoutList = 2;

// Settings records holding layouts ("Logo" blobs): report layout, layout lines, second
// document report layout.
inline constexpr int SetupReportLayout = 31;
inline constexpr int SetupLayoutLines = 32;
inline constexpr int SetupSecondReportLayout = 332;

// The list layout file of the database folder.
inline constexpr const char *ListLayoutFile = "LST_SLAYB.DA";
// The layout pair used when a document's own pair is missing.
inline constexpr const char *FallbackLayoutName = "Brief";

// Both files "<name>_SUPERLAYOUT.DA1" and "<name>_SUPERLAYOUT.DA2" exist in the folder
// (found without regard to case); false for an empty name.
bool SuperLayoutExists(std::string_view folder, std::string_view name);
// Reads the pair of `name` (the report layout as bytes, the lines as text), else with
// `fallback` the pair "Brief". False when neither could be read.
bool LoadSuperLayout(std::string_view folder,
                     std::string &stream,
                     std::vector<std::string> &lines,
                     std::string_view name,
                     bool fallback);

// Reads a settings record's "Logo" blob, inflated when stored compressed; nullopt when the
// settings table has no record of that number.
using SetupLogoSource = std::function<std::optional<std::string>(int ident)>;

// The report layout and the layout lines of a job.
struct PageLayout
{
    std::string report;
    std::vector<std::string> lines;
};

// The page layout of a job of the kind: `folder` is the database folder, `layoutName` the
// document's layout name (kind 0). Document layouts get their picture lines 25, 26 and 28
// pointed into the database folder.
PageLayout LoadPageLayout(int kind,
                          std::string_view folder,
                          std::string_view layoutName,
                          const SetupLogoSource &setupLogo);

} // namespace shipping
