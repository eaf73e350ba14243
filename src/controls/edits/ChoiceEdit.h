#pragma once

#include "controls/edits/CustomEdit.h"
#include "controls/edits/EditButtons.h"
#include "controls/edits/EditTools.h"
#include "platform/paint/Canvas.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

namespace widgets {

// The edit of the family with a button drawn inside its right edge, an optional check glyph at
// its left edge, four frame styles with flat hot tracking, F2 as drop-down key, and Enter and
// Escape handed to the form.
class TI_CustomChoiceEdit : public TI_ParentEdit
{
    Q_OBJECT
    // read by the colour scheme by name
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int DrawStyle READ DrawStyleValue WRITE SetDrawStyleValue)
public:
    explicit TI_CustomChoiceEdit(QWidget *parent = nullptr);
    ~TI_CustomChoiceEdit() override;

    virtual void SetButtonExist(bool value);
    virtual bool HasCheckGlyph() const;
    virtual void GetTextMargins(int &left, int &right);
    virtual void PaintEditFrame(QPainter &painter, bool drawFrame);
    virtual void PaintExtra(QPainter &painter) { (void)painter; }
    virtual int MinTextWidth() const;
    virtual bool IsPopupShown() const { return false; }
    virtual void CheckClick();
    virtual void UpdateButton() {}
    virtual bool KeepPopupOnKillFocus() const { return false; }
    virtual void ShowPopup() {}
    virtual void ChoiceButtonClick(TI_EditButton *sender);
    // A derived edit that wants Enter or Escape itself (an open list) answers true.
    virtual bool WantsSpecialKey(int key) const
    {
        (void)key;
        return false;
    }

    bool CanModify() const override;
    void UpdateEditRect() override;
    void CloseUp(bool accept, bool immediate) override;
    void ValidateEdit(bool &error) override;

    void LayoutButton(TChoiceBtnStyle style);
    void PressDropDown();
    bool ButtonMouse(int x, int y);
    void SetHot(bool value);
    bool Hot() const { return m_hot; }
    void SetButtonEnabled(bool value);
    void SetChoiceLocked(bool value);
    bool ChoiceLocked() const { return m_choiceLocked; }

    TI_EditButton *Button() const { return m_button.get(); }
    bool ButtonExist() const { return m_buttonExist; }
    TChoiceBtnStyle ButtonChoiceStyle() const { return m_buttonChoiceStyle; }
    void SetButtonChoiceStyle(TChoiceBtnStyle style);
    TControlStyle DrawStyle() const { return m_drawStyle; }
    void SetDrawStyle(TControlStyle style);
    int DrawStyleValue() const { return m_drawStyle; }
    void SetDrawStyleValue(int value) { SetDrawStyle(static_cast<TControlStyle>(value & 3)); }
    int ChoiceButtonWidth() const { return m_choiceButtonWidth; }
    void SetChoiceButtonWidth(int width);
    QImage Glyph() const;
    void SetGlyph(const QImage &glyph);
    TEventStyle ButtonStyle() const;
    void SetButtonStyle(TEventStyle style);
    const QImage &CheckGlyph() const { return m_checkGlyph; }
    void SetCheckGlyph(const QImage &glyph);
    platform::TColor Color() const { return m_color; }
    void SetColor(platform::TColor color);
    // Whether Glyph and ChoiceButtonWidth are written with the form.
    bool StoresButtonLook() const { return m_buttonChoiceStyle == btsCustom; }

    // The formatting rectangle of the text, in client coordinates (inside the frame).
    const platform::Rect &EditRect() const { return m_editRect; }
    int TextLeft() const { return m_textLeft; }
    // The frame's width on each side, and the client height inside it.
    int BorderWidth() const;
    int ClientHeight() const { return height() - 2 * BorderWidth(); }
    bool OverButton() const { return m_overButton; }
    bool OverCheck() const { return m_overCheck; }
    bool LeftButtonDown() const { return m_leftButtonDown; }

    bool MultiLine = false;
    bool PassKeysWithPopup = false;
    QPointer<QWidget> LinkControl;
    std::function<void(TI_CustomChoiceEdit *)> OnButtonClick;
    std::function<void(TI_CustomChoiceEdit *)> OnCheckClick;

protected:
    // The check glyph drawn in place (an owner-drawn glyph), without the layout a new glyph
    // gets; the caller runs UpdateEditRect when its size changed.
    QImage &CheckGlyphInPlace() { return m_checkGlyph; }

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void HitTestAt(QPoint p);
    void ApplyColor();

    std::unique_ptr<TI_EditButton> m_button;
    TChoiceBtnStyle m_buttonChoiceStyle = btsForm;
    bool m_buttonExist = true;
    bool m_leftButtonDown = false;
    int m_textLeft = 0;
    TControlStyle m_drawStyle = fcsNormal;
    bool m_hot = false;
    int m_choiceButtonWidth = 16;
    QImage m_checkGlyph;
    bool m_overCheck = false;
    bool m_overButton = false;
    bool m_choiceLocked = false;
    platform::TColor m_color = platform::clWindow;
    platform::Rect m_editRect;
    bool m_laidOut = false;
};

// The published choice edit.
class TI_ChoiceEdit : public TI_CustomChoiceEdit
{
    Q_OBJECT
public:
    explicit TI_ChoiceEdit(QWidget *parent = nullptr)
        : TI_CustomChoiceEdit(parent)
    {}
};

// True while a drop-down of a choice edit or combo box on `form` is open: Enter and Escape then
// belong to the list, and the form must not act on them.
bool AnyDropDownOpen(const QWidget *form);

} // namespace widgets
