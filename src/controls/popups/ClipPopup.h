#pragma once

#include "controls/edits/EditButtons.h"
#include "controls/popups/PopupWindows.h"
#include "platform/paint/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

// A framed popup hosting edit buttons, with an optional small caption bar by which the user
// moves it.
class TI_ClipPopup : public TI_PopupWindow
{
    Q_OBJECT
public:
    explicit TI_ClipPopup(QWidget *owner);
    ~TI_ClipPopup() override;

    // Resets the buttons, places the window and captures the mouse until the left button is
    // released (a press that opened the popup can end on one of its buttons) or it closes.
    void Popup() override;
    void ClosePopup() override;

    TI_EditButtons &Buttons() { return *m_buttons; }
    // Where the pointer is: 1 caption bar, 2 elsewhere, 3 client area, 4 a button.
    int HitType() const { return m_hitType; }
    int HitTest(QPoint p) const;
    // Bit 0: caption bar.
    int Options() const { return m_options; }
    void SetOptions(int value);
    // 0 none, 1 a single line, 2 a double edge.
    int FrameType() const { return m_frameType; }
    void SetFrameType(int value);
    int FrameWidth() const { return m_frameWidth; }
    // Top: the caption height.
    const platform::Rect &Margins() const { return m_margins; }
    int CaptionHeight() const { return m_margins.Top; }
    platform::TColor Color = platform::clBtnFace;
    platform::Font &Font() { return m_font; }

protected:
    virtual void PaintFrame(platform::Canvas &canvas);
    virtual void PaintCaption(platform::Canvas &canvas);
    virtual void PaintGrip(platform::Canvas &canvas) { (void)canvas; }
    virtual void UpdateMargins();
    virtual void Changed() {}
    // Moves with Ctrl+arrows while the caption bar is shown; true when the key was used.
    virtual bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The keyboard stays with the popup control: its Ctrl+arrows move the popup.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseCapture();

    std::unique_ptr<TI_EditButtons> m_buttons;
    int m_hitType = 2;
    int m_options = 0;
    int m_frameType = 0;
    int m_frameWidth = 0;
    platform::Rect m_margins;
    platform::Font m_font;
};

// The square buttons of the bookmark popup: highlighted when hot or pressed, clicked by a
// release over them even without a press there.
class TI_AssistButton : public TI_EditButton
{
public:
    explicit TI_AssistButton(QWidget *control);

    bool ClickOnRelease() const override { return true; }
    void PaintSelection(platform::Canvas &canvas, const platform::Rect &rect) override;
    void PaintTo(platform::Canvas &canvas, const platform::Rect &rect) override;
    void PaintFrame(platform::Canvas &canvas, const platform::Rect &rect) override;
    QPoint GlyphShift() const override { return QPoint(0, 0); }
    QPoint CaptionShift() const override { return QPoint(0, 0); }
};

// The data-aware grid's bookmark popup: a clear button and one button per marked record, with
// a hint line below them.
class TDBClipPopup : public TI_ClipPopup
{
    Q_OBJECT
public:
    explicit TDBClipPopup(QWidget *grid);

    TI_AssistButton *AddButton(const std::string &name,
                               const std::string &glyphResource,
                               const std::string &hint,
                               int row,
                               int col);
    void ClearButtons();
    // High -1: only the "Leer" button; else the clear button and one per item 0..High.
    virtual void Fill(const std::vector<std::string> &items, int high);
    virtual void ShowButtonHint(TI_EditButton *button, bool leaving);
    virtual void ButtonClick(TI_EditButton *button);

    int CellSize = 26;
    int FooterHeight = 18;
    int MaxRow() const { return m_maxRow; }
    int MaxCol() const { return m_maxCol; }
    const std::string &FooterText() const { return m_footerText; }
    platform::Rect FooterRect() const;
    std::function<void(TI_EditButton *)> OnButtonClick;

protected:
    void PaintFrame(platform::Canvas &canvas) override;
    bool HandleKey(int, Qt::KeyboardModifiers) override { return false; }

private:
    int m_maxRow = 0;
    int m_maxCol = 0;
    std::string m_footerText;
    bool m_footerEnabled = true;
};

} // namespace widgets
