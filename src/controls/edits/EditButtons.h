#pragma once

#include "controls/edits/EditTools.h"
#include "platform/paint/Canvas.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

class ImageList;
class TI_EditButtons;

// The pictures of the edit family's buttons and popups (drop-down, ellipsis, calculator,
// bookmark buttons), registered with the glyph resources on first use.
QImage LoadEditGlyph(std::string_view name);

// A small button that is not a window of its own: it lives inside another control, paints
// itself onto that control after the control's own painting and gets the control's mouse
// through its list; a state machine (normal, down, hot) decides its look and its clicks.
class TI_EditButton
{
public:
    explicit TI_EditButton(QWidget *control);
    virtual ~TI_EditButton();
    TI_EditButton(const TI_EditButton &) = delete;
    TI_EditButton &operator=(const TI_EditButton &) = delete;

    // Overridable parts of the look and the click rule.
    virtual bool ClickOnRelease() const { return false; }
    virtual QPoint MeasureCaption();
    virtual void PaintSelection(platform::Canvas &canvas, const platform::Rect &rect);
    virtual void PaintTo(platform::Canvas &canvas, const platform::Rect &rect);
    virtual void PaintFrame(platform::Canvas &canvas, const platform::Rect &rect);
    virtual QPoint GlyphShift() const;
    virtual QPoint CaptionShift() const;

    // Geometry in the host's widget coordinates.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_visible ? m_width : m_savedWidth; }
    int Height() const { return m_height; }
    // The width the host sees: 0 while hidden.
    int ShownWidth() const { return m_width; }
    platform::Rect BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, m_top, Width(), m_height); }
    void SetTop(int top) { SetBounds(m_left, top, Width(), m_height); }
    void SetWidth(int width);
    void SetHeight(int height) { SetBounds(m_left, m_top, Width(), height); }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    std::uint8_t Layout() const { return m_layout; }
    void SetLayout(std::uint8_t layout);
    std::uint8_t Style() const { return m_style; }
    void SetStyle(std::uint8_t style);
    bool IsListStyle() const { return m_isListStyle; }
    TEventStyle EventStyle() const { return m_eventStyle; }
    void SetEventStyle(TEventStyle style) { m_eventStyle = style; }
    bool ControlActive() const { return m_controlActive; }
    void SetControlActive(bool active);
    const std::string &Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    const std::string &Hint() const { return m_hint; }
    void SetHint(std::string hint) { m_hint = std::move(hint); }
    platform::Font &Font() { return m_font; }
    void SetFont(const platform::Font &font);
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    const ImageList *Images() const { return m_images; }
    void SetImages(const ImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    std::uint8_t State() const { return m_state; }
    void SetState(std::uint8_t state);
    QPoint CaptionSize() const { return m_captionSize; }

    // The placement of glyph and caption inside a button of the given size.
    platform::Rect GlyphRect(int width, int height) const;
    platform::Rect CaptionRect(int width, int height) const;
    QSize GlyphSize() const;

    bool HitTest(int x, int y);
    // The state machine; true when the button changed its look and repainted.
    bool MouseEvent(int x, int y, bool isMove, bool buttonDown);
    void ResetState();
    void Click();
    // Asks the host to paint the button again.
    void Repaint();
    // Paints the button onto the host; only from the host's paint handling.
    void Paint(QPainter &hostPainter);

    // One button of the "Data" property: a 30-byte record, caption and hint.
    void WriteTo(std::string &out) const;

    QWidget *Control() const { return m_control; }
    TI_EditButtons *Buttons() const { return m_buttons; }

    // Plain fields of the button.
    bool Gradient = false;
    std::string Name = "Button";
    platform::TColor Color = 0;
    bool Pressing = false;
    bool Down = false;
    bool Toggle = false;
    std::uint8_t DisabledStyle = 1;
    std::uint8_t Reserved = 0;
    std::uint8_t Anchor = 0;
    bool NonClient = false;
    int Index = 0;
    bool AutoRelease = true;
    int Tag = 0;
    bool ShowCaption = true;
    bool FormattedCaption = true;
    bool LightDown = false;
    bool Buffered = true;

    std::function<void(TI_EditButton *)> OnClick;
    std::function<void(TI_EditButton *, bool leaving)> OnHotChange;
    std::function<void(TI_EditButton *, int x, int y, bool &hit)> OnHitTest;
    std::function<void(TI_EditButton *, std::uint8_t &newState)> OnChangeState;

protected:
    // The brush colour of the background, or false when a check pattern of (a, b) is wanted.
    bool BackgroundColor(platform::TColor &color,
                         platform::TColor &patternA,
                         platform::TColor &patternB) const;
    void PaintGlyph(platform::Canvas &canvas, const platform::Rect &rect);
    void PaintCaption(platform::Canvas &canvas, const platform::Rect &rect);
    void Remeasure();

private:
    friend class TI_EditButtons;
    void Invalidate(const platform::Rect &rect) const;

    QPointer<QWidget> m_control;
    TI_EditButtons *m_buttons = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_savedWidth = 0;
    bool m_visible = true;
    bool m_enabled = true;
    std::uint8_t m_layout = 2;
    std::uint8_t m_style = 0;
    bool m_isListStyle = false;
    TEventStyle m_eventStyle = esNormal;
    bool m_controlActive = false;
    std::string m_caption;
    std::string m_hint;
    platform::Font m_font;
    QImage m_glyph;
    const ImageList *m_images = nullptr;
    int m_imageIndex = -1;
    bool m_transparent = false;
    std::uint8_t m_state = 0;
    QPoint m_captionSize;
};

// Fills a rectangle with the two-colour check pattern of pressed light buttons.
void FillCheckPattern(platform::Canvas &canvas,
                      const platform::Rect &rect,
                      platform::TColor a,
                      platform::TColor b);

// The buttons of one host: paints them after the host, routes the host's mouse to them, moves
// them by their anchors when the host is resized, and stores them as the "Data" property.
class TI_EditButtons final : public QObject
{
    Q_OBJECT
public:
    explicit TI_EditButtons(QWidget *control);
    ~TI_EditButtons() override;

    // A new button with the list's defaults, named "Button<index>".
    TI_EditButton *Add();
    // Takes a button made by the caller (a derived button class).
    TI_EditButton *Adopt(std::unique_ptr<TI_EditButton> button);
    void Clear();
    int Count() const { return static_cast<int>(m_items.size()); }
    TI_EditButton *Items(int index) const;
    TI_EditButton *ButtonByName(std::string_view name) const;
    TI_EditButton *ButtonAt(QPoint screenPoint) const;
    platform::Rect ButtonsRect() const;
    TI_EditButton *FindAccelerator(char c) const;
    void SetColor(platform::TColor color);
    platform::TColor Color() const { return m_color; }

    // Starts and ends the routing of the host's events.
    void Hook();
    void Unhook();
    bool Hooked() const { return !m_notHooked; }
    void RepaintAll();
    void ResetAll();
    void MoveButtons(int dx, int dy);
    // The list's mouse handling for a point in host coordinates.
    void MouseEvent(QPoint hostPoint, bool isMove);

    // Limits of the "Data" property; beyond them the stream counts as damaged.
    static constexpr std::uint32_t kMaxEditButtons = 256;
    static constexpr int kMaxEditButtonSize = 4096;
    // The "Data" property: all buttons, or false (and the list unchanged) for data that does
    // not hold a complete, well-formed list.
    std::string WriteData() const;
    bool ReadData(std::string_view data);
    // Whether the property is written: always with buttons when there is no ancestor, else
    // when the ancestor's list differs in count, caption or image index.
    bool ShouldStoreData(const TI_EditButtons *ancestor) const;

    QWidget *Control() const { return m_control; }
    TI_EditButton *HotButton() const { return m_hotButton; }
    void SetHotButton(TI_EditButton *button) { m_hotButton = button; }
    bool Captured() const { return m_captured; }

    std::uint8_t DefaultAnchor = 0;
    bool DefaultNonClient = true;
    const ImageList *Images = nullptr;
    bool Active = true;
    int PaintLock = 0;
    std::function<void(TI_EditButtons *, QRegion &region, bool &use)> OnGetClipRegion;

    // Paints every button after the host's own painting (the host calls it when it paints
    // itself instead of being hooked).
    void PaintAll(QPainter &hostPainter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_control;
    std::vector<std::unique_ptr<TI_EditButton>> m_items;
    bool m_captured = false;
    bool m_notHooked = true;
    bool m_inPaint = false;
    TI_EditButton *m_hotButton = nullptr;
    platform::TColor m_color = 0;
};

} // namespace widgets
