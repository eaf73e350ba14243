#pragma once

#include "ui/Accessibility.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

namespace widgets {

// Common base of the suite's painted two-state controls: background (own colour or the
// parent's showing through), mouse and Space handling, caption drawing and auto-size. The
// control draws its mark and decides its state change in the descendant.
class TsBWCCControl : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    enum TVerticalAlignment { vaTop, vaBottom, vaCenter };
    enum TTransparentMode { tmOpaque, tmSemiTransparent, tmTransparent };
    enum TBWCCStyle { bwsRaised, bwsSunken };
    enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

    using NotifyEvent = std::function<void(TsBWCCControl *sender)>;

    explicit TsBWCCControl(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    // Box on the left (taLeftJustify) or on the right (taRightJustify).
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment value);
    TVerticalAlignment VerticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(TVerticalAlignment value);
    TAlignment TextAlignment() const { return m_textAlignment; }
    void setTextAlignment(TAlignment value);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool value);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool value);
    bool ButtonLike() const { return m_buttonLike; }
    void setButtonLike(bool value);
    bool FocusFrame() const { return m_focusFrame; }
    void setFocusFrame(bool value);
    TTransparentMode TransparentMode() const { return m_transparentMode; }
    void setTransparentMode(TTransparentMode mode);
    QColor CheckColor() const { return m_checkColor; }
    void setCheckColor(const QColor &color);
    TBWCCStyle Style() const { return m_style; }
    void setStyle(TBWCCStyle style);
    TCheckBoxState State() const { return m_state; }
    void setState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool value) { m_allowGrayed = value; }
    // Windows-1252; "&" marks the access key.
    const std::string &Caption() const { return m_caption; }
    void setCaption(const std::string &caption);

    bool Checked() const { return m_state == cbChecked; }
    // Changes the state without firing OnClick.
    virtual void setChecked(bool value);
    bool Pressed() const { return m_pressed; }

    // The 12 x 12 box inside the control.
    QRect BoxRect() const;
    // The caption area before alignment (client coordinates).
    QRect TextArea() const;
    // The caption as drawn (an ellipsis ends what does not fit).
    QString DisplayedCaption() const;

    QAccessible::Role AccessibleRole() const override { return QAccessible::CheckBox; }
    QString AccessibleName() const override;
    int AccessibleCheckState() const override
    {
        return m_state == cbChecked ? 2 : m_state == cbGrayed ? 1 : 0;
    }
    void AdjustBounds();

    NotifyEvent OnClick;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;

protected:
    virtual void DrawMark(QPainter &p, const QRect &box) = 0;
    virtual void Toggle() = 0;
    // Descendants may forbid changes.
    virtual bool CanChange() const { return true; }
    void click();
    void repaintMark();
    void paintBackground(QPainter &p, const QRect &r);

    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

    TCheckBoxState m_state = cbUnchecked;

private:
    void setPressed(bool value);
    int textFlags() const;
    // The caption's colour, readable on what lies behind it.
    QColor textColor() const;
    void updateShortcut();

    QColor m_color;
    TAlignment m_alignment = taLeftJustify;
    TVerticalAlignment m_verticalAlignment = vaCenter;
    TAlignment m_textAlignment = taLeftJustify;
    bool m_wordWrap = false;
    bool m_autoSize = false;
    bool m_buttonLike = true;
    bool m_focusFrame = false;
    TTransparentMode m_transparentMode = tmOpaque;
    QColor m_checkColor = Qt::black;
    TBWCCStyle m_style = bwsRaised;
    bool m_allowGrayed = false;
    std::string m_caption;
    bool m_pressed = false;
    bool m_mouseCaptured = false;
    bool m_mouseInside = false;
    int m_shortcutId = 0;
};

// The suite's check box: a 12 x 12 box with a two-pixel tick, raised or sunken, with an
// optional grey third state.
class TsCheckBox final : public TsBWCCControl
{
    Q_OBJECT

public:
    explicit TsCheckBox(QWidget *parent = nullptr);

protected:
    void DrawMark(QPainter &p, const QRect &box) override;
    void Toggle() override;
};

} // namespace widgets
