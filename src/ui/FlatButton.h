#pragma once

#include "ui/Accessibility.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class QPainter;

namespace widgets {

// The Windows virtual-key code of a Qt key (Enter 13, Backspace 8, letters and digits as their
// upper-case character), as the flat button reports keys to its handlers; 0 when there is none.
quint16 VirtualKeyCode(int qtKey);

// The suite's painted push button: flat faces with a hover colour, two-state groups, a glyph
// strip and a multi-line caption, and a keyboard walk (Enter, Shift+Enter, Backspace) through
// the form's tab order that the forms follow through OnSelectNext.
class TFlatButton : public QWidget, public AccessibleControl
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor ColorFocused READ ColorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor ColorDown READ ColorDown WRITE setColorDown)
    Q_PROPERTY(QColor ColorBorder READ ColorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor ColorHighLight READ ColorHighLight WRITE setColorHighLight)
    Q_PROPERTY(QColor ColorShadow READ ColorShadow WRITE setColorShadow)
    Q_PROPERTY(int Round READ Round WRITE setRound)
    Q_PROPERTY(int Margin READ Margin WRITE setMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE setSpacing)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)

public:
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    enum TTransparentMode { tmAlways, tmNotFocused, tmNone };
    enum TButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

    using NotifyEvent = std::function<void(TFlatButton *sender)>;
    // A focus move by keyboard (source and destination set) or any other key (both empty);
    // the handler may change the destination or set Accept False to keep the focus.
    using SelectNextEvent
        = std::function<void(QWidget *&source, QWidget *&dest, quint16 charCode, bool &accept)>;
    using AcceptEvent = std::function<void(TFlatButton *sender, bool &accept)>;
    using LeftRightEvent = std::function<void(TFlatButton *sender, bool right)>;
    using AlphaEvent = std::function<void(TFlatButton *sender, quint16 key)>;
    using CustomPaintEvent = std::function<void(
        TFlatButton *sender, QPainter &canvas, int &state, bool mouseInControl, bool &handled)>;

    explicit TFlatButton(QWidget *parent = nullptr);
    ~TFlatButton() override;

    // Text in Windows-1252; "<br>" in any letter case breaks the line, "&" marks the access key.
    const std::string &Caption() const { return m_caption; }
    void setCaption(const std::string &caption);

    QColor Color() const;
    void setColor(const QColor &color);
    bool ParentColor() const { return m_parentColor; }
    void setParentColor(bool value);
    QColor ColorFocused() const { return m_colorFocused; }
    void setColorFocused(const QColor &color);
    QColor ColorDown() const { return m_colorDown; }
    void setColorDown(const QColor &color);
    QColor ColorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor &color);
    QColor ColorHighLight() const { return m_colorHighLight; }
    void setColorHighLight(const QColor &color);
    QColor ColorShadow() const { return m_colorShadow; }
    void setColorShadow(const QColor &color);

    bool UseAdvColors() const { return m_useAdvColors; }
    void setUseAdvColors(bool value);
    int AdvColorFocused() const { return m_advColorFocused; }
    void setAdvColorFocused(int percent);
    int AdvColorDown() const { return m_advColorDown; }
    void setAdvColorDown(int percent);
    int AdvColorBorder() const { return m_advColorBorder; }
    void setAdvColorBorder(int percent);

    TTransparentMode TransparentMode() const { return m_transparentMode; }
    void setTransparentMode(TTransparentMode mode);

    const QImage &Glyph() const { return m_glyph; }
    // A strip whose width is a multiple of its height sets NumGlyphs (1 beyond four images).
    void setGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);
    TButtonLayout Layout() const { return m_layout; }
    void setLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void setMargin(int margin);
    int Spacing() const { return m_spacing; }
    void setSpacing(int spacing);

    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);
    bool Down() const { return m_down; }
    void setDown(bool value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool value);
    bool Default() const { return m_default; }
    void setDefault(bool value);
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }
    const std::string &VKKey() const { return m_vkKey; }
    void setVKKey(const std::string &key);
    int Round() const { return m_round; }
    void setRound(int value);
    bool TabStop() const;
    void setTabStop(bool value);
    bool Visible() const { return !isHidden(); }
    QMenu *PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    TButtonState State() const { return m_state; }
    bool MouseInControl() const { return m_mouseInControl; }

    // The click as the user's click runs it: veto, modal result, OnClick, popup menu.
    void Click();
    // Next control of the form's tab order that can take the focus, wrapping; see the .cpp.
    QWidget *
    FindNextControl(QWidget *start, bool forward, bool checkTabStop, bool checkParent) const;
    void SelectNext(QWidget *start, bool forward, quint16 charCode, bool tabStopOnly);

    // Where the last paint put the glyph and the caption (client coordinates).
    QPoint GlyphPos() const { return m_glyphPos; }
    QRect TextRect() const { return m_textRect; }

    QAccessible::Role AccessibleRole() const override { return QAccessible::Button; }
    QString AccessibleName() const override;

    // The one hover timer shared by all buttons exists while any button lives.
    static bool HoverTimerExists();

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    SelectNextEvent OnSelectNext;
    AcceptEvent OnUp;
    AcceptEvent OnDown;
    LeftRightEvent OnLeftRightKeyPressed;
    AlphaEvent OnAlpha;
    AcceptEvent OnBeforeClick;
    CustomPaintEvent OnCustomPaint;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void hoverCheck(const QPoint &globalPos);
    void mouseEntered();
    void mouseLeft();
    void resync();
    void updateExclusive();
    void groupPressed(TFlatButton *sender);
    void computeAdvColors();
    void updateRegion();
    void updateShortcut();
    void calcLayout(const QSize &glyphSize, const QString &caption, const QPoint &offset);
    QColor faceColor() const;
    void drawGlyph(QPainter &p);
    static bool canFocus(const QWidget *w);
    static void hoverTick();

    std::string m_caption;
    std::string m_vkKey;
    QColor m_color;
    bool m_parentColor = true;
    QColor m_colorFocused;
    QColor m_colorDown;
    QColor m_colorBorder;
    QColor m_colorHighLight;
    QColor m_colorShadow;
    bool m_useAdvColors = false;
    int m_advColorFocused = 10;
    int m_advColorDown = 10;
    int m_advColorBorder = 50;
    TTransparentMode m_transparentMode = tmNone;
    QImage m_glyph;
    int m_numGlyphs = 1;
    TButtonLayout m_layout = blGlyphTop;
    int m_margin = -1;
    int m_spacing = 4;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_default = false;
    int m_modalResult = 0;
    int m_round = 0;
    QPointer<QMenu> m_popupMenu;

    TButtonState m_state = bsUp;
    bool m_mouseInControl = false;
    bool m_dragging = false;
    bool m_focused = false;
    bool m_spacePressed = false;
    bool m_regionSet = false;
    int m_shortcutId = 0;
    QPoint m_glyphPos;
    QRect m_textRect;
};

// A flat button on `parent` with its object name, caption and, when given, hint; its caption
// is also its accessible name.
TFlatButton *MakeFlatButton(QWidget *parent,
                            const char *name,
                            const std::string &caption,
                            const std::string &hint = {});

} // namespace widgets
