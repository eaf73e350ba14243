/*
 * Keeps one helper set-up for the process and fills its two layouts from a text field. Loading
 * resets to the defaults first, so nothing of an earlier field remains.
 */
#include "settings/QZHelperSetup.h"

#include "settings/SettingsText.h"

#include "core/TextUtils.h"

#include <vector>

namespace settings {

TQZHelperSetup &QZHelperSetup()
{
    static TQZHelperSetup setup;
    return setup;
}

std::array<THelperLayout, 2> DefaultHelperLayouts()
{
    THelperLayout second;
    // The second layout differs from the first only in its font size.
    second.FontSize = 8;
    return {THelperLayout{}, second};
}

void ResetHelperLayout(TQZHelperSetup &setup)
{
    setup.Layout = DefaultHelperLayouts();
}

void LoadHelperLayout(TQZHelperSetup &setup, std::string_view field)
{
    ResetHelperLayout(setup);
    std::vector<std::string> lines = core::TextToLines(field);
    // Short fields are filled up with empty lines, so the fixed indices below exist.
    if (lines.size() < 12)
        lines.resize(12);
    for (int group = 0; group < 2; ++group) {
        THelperLayout &layout = setup.Layout[static_cast<std::size_t>(group)];
        // Six lines a layout: the second one starts at line index 6, its font name is at 9.
        const std::string *line = &lines[static_cast<std::size_t>(group) * 6];
        layout.Value1 = IntOrDefault(line[0], layout.Value1);
        layout.Value2 = IntOrDefault(line[1], layout.Value2);
        layout.Value3 = IntOrDefault(line[2], layout.Value3);
        if (!line[3].empty())
            layout.FontName = line[3];
        layout.FontSize = IntOrDefault(line[4], layout.FontSize);
        layout.Color = IntOrDefault(line[5], layout.Color);
    }
}

} // namespace settings
