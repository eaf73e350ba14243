#pragma once

#include "controls/popups/PopupWindows.h"
#include "platform/paint/Canvas.h"

#include <QImage>

#include <memory>
#include <string>

namespace widgets {

class TI_EditButtons;

// A text bubble that floats over the forms without taking the focus: a rectangle, rounded
// rectangle or balloon with a pointer, with an optional glyph; it hides itself after a delay
// (through its owner when it has one).
class TI_MessageWindow : public TI_PopupWindow
{
    Q_OBJECT
public:
    explicit TI_MessageWindow(QWidget *owner);
    ~TI_MessageWindow() override;

    void Popup() override;
    void ClosePopup() override;
    void SetPlacement(int value) override;

    // 0 plain text, 1 error (the invalid-value glyph), 2 text with the glyph that was set.
    int Kind() const { return m_kind; }
    void SetKind(int kind);
    void SetGlyph(const QImage &glyph);
    const QImage &Glyph() const { return m_glyph; }
    bool ShowGlyph() const { return m_showGlyph; }
    void SetShowGlyph(bool show);
    bool AutoHide() const { return m_autoHide; }
    void SetAutoHide(bool autoHide) { m_autoHide = autoHide; }
    int HideDelay() const { return m_hideDelay; }
    void SetHideDelay(int ms) { m_hideDelay = ms; }
    // 0 rectangle, 1 rounded rectangle, 2 balloon.
    int Shape() const { return m_shape; }
    void SetShape(int shape);
    const std::string &Text() const { return m_text; }
    void SetText(const std::string &text);
    bool TimerRunning() const { return m_timerId != 0; }
    // Stops the hide timer without telling anyone (the owner is hiding the window itself).
    void CancelHideTimer() { StopTimer(false); }
    platform::TColor Color() const { return m_color; }
    // The background of a bubble of kind 2 (the other kinds keep their own).
    void SetColor(platform::TColor color);
    platform::Font &Font() { return m_font; }

    // The buttons a form puts on the bubble (made at the first call). The bubble lets the
    // mouse through only while it has none.
    TI_EditButtons &Buttons();
    bool HasButtons() const;

    int MarginLeft = 4;
    int MarginTop = 2;
    int MarginRight = 2;
    int MarginBottom = 2;
    int Radius = 7;
    int PointerHeight = 8;
    int GlyphSpacing = 6;

    // The window's outline for its shape and placement.
    QRegion ShapeRegion() const;
    // The top-left corner of the text (after the glyph).
    QPoint TextOrigin() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void UpdateSize();
    void StopTimer(bool notify);

    std::string m_text;
    int m_kind = 0;
    QImage m_glyph;
    bool m_showGlyph = true;
    bool m_autoHide = false;
    int m_hideDelay = 2000;
    int m_timerId = 0;
    int m_shape = 0;
    platform::TColor m_color = 0xEFFFFF;
    platform::Font m_font;
    std::unique_ptr<TI_EditButtons> m_buttons;
};

} // namespace widgets
