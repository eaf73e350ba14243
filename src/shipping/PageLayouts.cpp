/*
 * Gathers a job's report layout and layout lines by trying sources in a fixed order, with the
 * settings records 31 and 32 as the last resort. LoadPageLayout picks the order by kind and takes
 * file pairs from LoadSuperLayout, which logs a failed read and returns false as for a missing
 * pair, so control moves on to the next source. For document kinds the lines are then filled up
 * and the picture lines redirected; the list kind returns before that step.
 */
#include "shipping/PageLayouts.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

namespace shipping {

namespace {

// Document layouts carry file names of pictures in these lines (counted from 0).
constexpr int DocumentLayoutLines = 29;
constexpr int FullPageFormLine = 25;
constexpr int PictureLines[] = {25, 26, 28};
const char *const FullPageFormText = "Seitenf\xFCllender Vordruck";

// The existing file of that name in the folder, found without regard to case; empty when none.
std::string findFile(std::string_view folder, std::string_view name)
{
    std::vector<std::string> found;
    const std::string dir = core::AddTrailingBackslash(folder);
    core::ListFiles(dir + std::string(name), found, false, dir);
    return found.empty() ? std::string() : found.front();
}

std::string pairFile(std::string_view folder, std::string_view name, const char *ext)
{
    return findFile(folder, std::string(name) + "_SUPERLAYOUT" + ext);
}

// Both files are read into locals and handed over only at the end, so a read that throws on the
// second file leaves the caller's stream and lines as they were.
bool loadPair(std::string_view folder,
              std::string_view name,
              std::string &stream,
              std::vector<std::string> &lines)
{
    if (!SuperLayoutExists(folder, name))
        return false;
    std::string bytes;
    std::vector<std::string> text;
    core::LoadStreamFromFileRetry(bytes, pairFile(folder, name, ".DA1"));
    core::LoadStringsFromFileRetry(text, pairFile(folder, name, ".DA2"));
    stream = std::move(bytes);
    lines = std::move(text);
    return true;
}

// The file-name part of a path written on either system.
std::string fileNamePart(const std::string &path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A missing record and an unset source both give an empty string. LoadPageLayout asks the source
// directly for record 332, where the difference decides.
std::string logoOrEmpty(const SetupLogoSource &setupLogo, int ident)
{
    if (!setupLogo)
        return {};
    return setupLogo(ident).value_or(std::string());
}

std::vector<std::string> logoLines(const SetupLogoSource &setupLogo, int ident)
{
    return core::TextToLines(logoOrEmpty(setupLogo, ident));
}

} // namespace

bool SuperLayoutExists(std::string_view folder, std::string_view name)
{
    if (name.empty())
        return false;
    return !pairFile(folder, name, ".DA1").empty() && !pairFile(folder, name, ".DA2").empty();
}

bool LoadSuperLayout(std::string_view folder,
                     std::string &stream,
                     std::vector<std::string> &lines,
                     std::string_view name,
                     bool fallback)
{
    try {
        if (loadPair(folder, name, stream, lines))
            return true;
        // The fallback is reached only when the named pair is missing. A pair that exists but
        // cannot be read throws past it into the catch, which gives false.
        return fallback && loadPair(folder, FallbackLayoutName, stream, lines);
    } catch (...) {
        qCWarning(lcShipping) << "Loading the page layout" << platform::Cp1252::toQString(name)
                              << "from" << platform::Cp1252::toQString(folder)
                              << "failed:" << platform::currentExceptionText();
        return false;
    }
}

PageLayout LoadPageLayout(int kind,
                          std::string_view folder,
                          std::string_view layoutName,
                          const SetupLogoSource &setupLogo)
{
    PageLayout layout;
    const std::string dir = core::AddTrailingBackslash(folder);
    const auto fromSettings = [&](int reportIdent) {
        layout.report = logoOrEmpty(setupLogo, reportIdent);
        layout.lines = logoLines(setupLogo, SetupLayoutLines);
    };
    if (kind == PageLayoutList) {
        layout.report = logoOrEmpty(setupLogo, SetupReportLayout);
        const std::string file = findFile(dir, ListLayoutFile);
        bool read = false;
        if (!file.empty()) {
            try {
                core::LoadStringsFromFileRetry(layout.lines, file);
                // Set only after the read went through, so an empty file that was read still keeps
                // the settings' lines out.
                read = true;
            } catch (...) {
                qCWarning(lcShipping)
                    << "Reading the list layout" << platform::Cp1252::toQString(file)
                    << "failed, the settings' layout is used:" << platform::currentExceptionText();
                layout.lines.clear();
            }
        }
        if (!read)
            layout.lines = logoLines(setupLogo, SetupLayoutLines);
        return layout;
    }

    if (kind == PageLayoutDocument) {
        if (!LoadSuperLayout(dir, layout.report, layout.lines, layoutName, false))
            fromSettings(SetupReportLayout);
    } else {
        const std::optional<std::string> second
            = setupLogo ? setupLogo(SetupSecondReportLayout) : std::nullopt;
        // A record 332 that exists wins even when its blob is empty. Without it, the empty name
        // passed to LoadSuperLayout matches no pair and leads straight to "Brief".
        if (second) {
            layout.report = *second;
            layout.lines = logoLines(setupLogo, SetupLayoutLines);
        } else if (!LoadSuperLayout(dir, layout.report, layout.lines, {}, true)) {
            fromSettings(SetupReportLayout);
        }
    }
    // Index 28 is used below, so short or empty layouts are filled up to 29 lines; longer ones
    // keep their extra lines.
    if (layout.lines.size() < DocumentLayoutLines)
        layout.lines.resize(DocumentLayoutLines);
    for (int index : PictureLines) {
        std::string &line = layout.lines[static_cast<std::size_t>(index)];
        if (index == FullPageFormLine && line == FullPageFormText)
            continue;
        // The folder stored in the layout is dropped: from "C:\Bilder\logo.bmp" only "logo.bmp" is
        // kept and looked for in the database folder.
        const std::string name = fileNamePart(line);
        line = dir + name;
    }
    return layout;
}

} // namespace shipping
