#pragma once

#include "platform/paint/Canvas.h"

#include <memory>
#include <string>
#include <string_view>

namespace widgets {

class TMenuItem;

// A renderer of menu captions with markup. The menus do not know the markup engine: they ask
// the renderer installed in MenuHtmlClass, which answers false to leave the caption to them.
class TAbstractMenuHtml
{
public:
    virtual ~TAbstractMenuHtml() = default;
    // Text has "||" already turned into line breaks; Rect is the caption's place.
    virtual bool DrawCaption(TMenuItem *item,
                             platform::Canvas &canvas,
                             platform::Rect &rect,
                             const std::string &text,
                             bool selected)
        = 0;
    // Sets Rect's Right and Bottom to the caption's extent.
    virtual bool MeasureCaption(TMenuItem *item,
                                platform::Canvas &canvas,
                                platform::Rect &rect,
                                const std::string &text,
                                int maxWidth)
        = 0;
};

// The caption renderer of every menu; empty until the program installs one at start.
const std::shared_ptr<TAbstractMenuHtml> &MenuHtmlClass();
void SetMenuHtmlClass(std::shared_ptr<TAbstractMenuHtml> renderer);

// The program's caption renderer: bold, font colours and sizes, line breaks.
class TMenuHtml final : public TAbstractMenuHtml
{
public:
    bool DrawCaption(TMenuItem *item,
                     platform::Canvas &canvas,
                     platform::Rect &rect,
                     const std::string &text,
                     bool selected) override;
    // The menu's width limit is not passed on: captions are measured unbroken.
    bool MeasureCaption(TMenuItem *item,
                        platform::Canvas &canvas,
                        platform::Rect &rect,
                        const std::string &text,
                        int maxWidth) override;
};

// The grey wrapper of disabled captions.
inline constexpr const char *kDisabledCaptionOpen = "<FONT color=\"#808080\">";
inline constexpr const char *kDisabledCaptionClose = "</Font>";

// Lays the markup out at Rect's top-left corner in the canvas font; the font colour and the
// brush colour are the normal text and background colours. While Selected, the text keeps the
// normal text colour throughout, so a highlighted caption stays readable. Always true.
bool DrawHtmlCaption(platform::Canvas &canvas,
                     bool enabled,
                     std::string text,
                     platform::Rect &rect,
                     bool selected,
                     int reserved);
// Sets Rect.Right and Rect.Bottom to the laid-out extent (at most MaxWidth wide, or 2000 when
// MaxWidth is 0). Always true.
bool MeasureHtmlCaption(
    platform::Canvas &canvas, bool enabled, std::string text, platform::Rect &rect, int maxWidth);

// The text of a caption without its tags and comments (entities stay as written).
std::string StripHtmlTags(std::string_view text);

// The accelerator "&"s go when the first "&" stands before a character that is no blank;
// "A & B" keeps its ampersand.
void RemoveCaptionAmpersands(std::string &text);

} // namespace widgets
