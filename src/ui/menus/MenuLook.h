#pragma once

#include "platform/paint/Canvas.h"

#include <QImage>
#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The menu settings' writers store a value and report a change only when it differs.
template<class T>
bool changeValue(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

enum ToxmOption : unsigned {
    oxmCustomFont = 1u << 0,
    oxmBanner = 1u << 1,
    oxmBackground = 1u << 2,
    oxmMultiLine = 1u << 3,
    oxmUseTagAsImageIndex = 1u << 4,
};
using ToxmOptions = unsigned;

enum ToxmStyle { oxmNormal, oxmWin95, oxmWin97 };
enum ToxmSelectionStyle { oxmNormSel, oxmNoSel, oxmRaisedSel, oxmInsetSel };
enum ToxmBackStyle {
    oxmSolid,
    oxmPictureClip,
    oxmPictureStretch,
    oxmPicturePattern,
    oxmHorzGradient,
    oxmVertGradient
};
enum T3DEffect {
    ox3Normal,
    ox3Flat,
    ox3Raised,
    ox3Inset,
    ox3Ridged,
    ox3Grooved,
    ox3Shadow,
    ox3None,
    ox3Disabled
};

// Colour bands from a start colour to an end colour, as banners and menu backgrounds paint
// them. The colour table is built on first use and dropped when a colour changes.
class TGradient final
{
public:
    enum Direction { Horizontal = 0, Vertical = 1 };

    int Count() const { return kCount; }
    Direction direction() const { return m_direction; }
    platform::TColor StartColor() const { return m_start; }
    void setStartColor(platform::TColor color);
    platform::TColor EndColor() const { return m_end; }
    void setEndColor(platform::TColor color);
    // Entry Index of the table ($00BBGGRR); throws std::out_of_range "Index out of range"
    // below 0 and from Count on.
    platform::TColor GetColor(int index);
    // Bands across Rect, filled where they meet Clip.
    void PaintHorizontal(platform::Canvas &canvas,
                         const platform::Rect &rect,
                         const platform::Rect &clip);
    // Bands down Rect.
    void PaintVertical(platform::Canvas &canvas, const platform::Rect &rect);
    // Paints by the direction (horizontal in this program).
    void Draw(platform::Canvas &canvas, const platform::Rect &rect);
    void Assign(const TGradient &other);

    std::function<void()> OnChange;

private:
    static constexpr int kCount = 128;
    void buildTable();

    Direction m_direction = Horizontal;
    platform::TColor m_end = platform::clBlack;
    platform::TColor m_start = platform::clWhite;
    std::vector<platform::TColor> m_table;
};

// The side banner of a menu: a band along the left edge (Vertical) or at the top with the
// menu's caption on a colour, picture or gradient.
class ToxBanner final
{
public:
    explicit ToxBanner(void *owner = nullptr);
    ToxBanner(const ToxBanner &) = delete;
    ToxBanner &operator=(const ToxBanner &) = delete;

    void *Owner() const { return m_owner; }
    platform::Font &Font() { return m_font; }
    const platform::Font &Font() const { return m_font; }
    ToxmBackStyle Style() const { return m_style; }
    void setStyle(ToxmBackStyle value);
    const QImage &Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    platform::TColor Color() const { return m_color; }
    void setColor(platform::TColor value);
    // The start colour of the banner's gradient; its end colour is Color.
    platform::TColor Gradient() const { return m_gradient.StartColor(); }
    void setGradient(platform::TColor value);
    TGradient &GradientObject() { return m_gradient; }
    T3DEffect Font3D() const { return m_font3D; }
    void setFont3D(T3DEffect value);
    int Width() const { return m_width; }
    void setWidth(int value);
    bool Vertical() const { return m_vertical; }
    void setVertical(bool value);
    const std::string &Caption() const { return m_caption; }
    void setCaption(const std::string &value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    // Kept and copied; the width stays as set.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool value);

    void Assign(const ToxBanner &other);
    // Tells the owner about a change.
    void Changed();

    std::function<void()> OnChange;

private:
    void *m_owner;
    TGradient m_gradient;
    int m_width = 17;
    bool m_vertical = false;
    platform::Font m_font;
    ToxmBackStyle m_style = oxmSolid;
    QImage m_picture;
    platform::TColor m_color = 0x808080;
    T3DEffect m_font3D = ox3Normal;
    bool m_enabled = true;
    std::string m_caption;
    bool m_autoSize = true;
    int m_assigning = 0;
};

// The painted background of a menu. A QObject, so the colour-scheme applier reaches its
// Gradient through the menu's Background property.
class ToxMenuBack final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Gradient READ Gradient WRITE setGradient)

public:
    ToxMenuBack();

    ToxmBackStyle Style() const { return m_style; }
    void setStyle(ToxmBackStyle value);
    const QImage &Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // The start colour; the end colour is the menu's (or sub-menu's) colour at paint time.
    int Gradient() const { return m_gradient.StartColor(); }
    void setGradient(int value);
    TGradient &GradientObject() { return m_gradient; }

    void Assign(const ToxMenuBack &other);
    void Changed();

    std::function<void()> OnChange;

private:
    TGradient m_gradient;
    ToxmBackStyle m_style = oxmSolid;
    QImage m_picture;
    int m_assigning = 0;
};

} // namespace widgets
