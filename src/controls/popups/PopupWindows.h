#pragma once

#include "platform/paint/CanvasRect.h"

#include <QPointer>
#include <QWidget>

namespace widgets {

// Where a popup goes relative to its control (the Alignment of the popups).
enum TPopupAlignment : std::uint8_t {
    paScreen = 0,     // PopupRect's top-left corner in screen coordinates
    paBelowLeft = 1,  // below the control, left edges aligned
    paBelowRight = 2, // below the control, right edges aligned
    paClient = 3,     // PopupRect's top-left corner in the control's coordinates
    paRight = 4,      // right of the control, level with its top edge
};

// Window flags and attributes of every popup: a frameless tool window above the forms that is
// shown without activation and never takes the focus.
void MakePopupWindow(QWidget *window, bool transparentForInput = false);

// Moves Window to its place for Alignment next to Control (or at Rect without a control),
// fitted to the desktop when FitScreen: flips above the control (flag 1) or to its left
// (flag 2) where it does not fit; -1 for screen placement. Shows it without activation.
int PlacePopup(
    QWidget *window, int alignment, const platform::Rect &rect, QWidget *control, bool fitScreen);

// A borderless top-level window placed next to a control, shown and hidden without taking the
// focus; the user may move it with the mouse (SizeMove).
class TI_PopupWindow : public QWidget
{
    Q_OBJECT
public:
    // Owner: the control the popup belongs to (also its Qt parent; none for a free popup).
    explicit TI_PopupWindow(QWidget *owner, bool transparentForInput = false);
    ~TI_PopupWindow() override;

    virtual void SetPlacement(int value) { m_placement = value; }
    int Placement() const { return m_placement; }
    virtual void Popup();
    virtual void ClosePopup();

    bool Popped() const { return m_popped; }
    QWidget *PopupControl() const { return m_popupControl; }
    const platform::Rect &PopupRect() const { return m_popupRect; }
    void SetPopupRect(int left, int top, int width, int height);
    // Bounds set by the program: the wanted rectangle follows them.
    void SetBounds(int left, int top, int width, int height);
    int Alignment() const { return m_alignment; }
    void SetAlignment(int value);
    bool FitScreen = true;

    // The user drags the window from the screen point (X, Y): Esc or a click cancels, releasing
    // the left button accepts (the alignment becomes 0). True when it was moved.
    bool SizeMove(int x, int y);
    // True while any popup is being moved by the user.
    static bool IsSizeMoving();

protected:
    bool event(QEvent *event) override;
    // The control's showing state: a popped window goes with it and is placed again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAgain();

    QPointer<QWidget> m_popupControl;
    platform::Rect m_popupRect;
    int m_alignment = 0;
    int m_placement = 0;
    bool m_popped = false;
};

} // namespace widgets
