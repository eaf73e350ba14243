/*
 * Implements a self-painted push button that can also latch within a group of siblings. Mouse,
 * Space and the caption's mnemonic lead to Click, while m_state, m_down and m_mouseInControl
 * record what paintEvent has to show. Two objects are shared by the buttons: a hover timer that
 * watches the one tracked button, and an application-wide filter that remembers where Space went
 * down. Handlers may destroy the button, so code that touches members after a handler often checks
 * a QPointer first. Enter does not click; it moves the focus along the window's focus chain.
 */
#include "ui/FlatButton.h"

#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/GdiPaint.h"
#include "ui/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace widgets {

namespace {

// One hover timer for all buttons; it lives from the first button to the last.
struct HoverTracking
{
    std::unique_ptr<QTimer> timer;
    int livingButtons = 0;
    TFlatButton *tracked = nullptr;
};

HoverTracking &hover()
{
    static HoverTracking h;
    return h;
}

// Where the Space key went down, watched for the whole program, so that a flat button clicks
// only for a press that went down on itself. An X server repeats a held key as pairs of a
// release and a press with one time stamp, which the platform does not always mark as
// repeats; such a pair continues the hold, wherever the focus moved meanwhile (a message box
// that closed on the press hands it back to the button behind it).
class SpaceHold final : public QObject
{
public:
    // Created on first use as a child of the application object, which must exist by then. Being
    // an application filter, it sees a key before the receiving widget's own handler, so begunBy
    // can already be asked in keyPressEvent.
    static SpaceHold &instance()
    {
        static SpaceHold *hold = [] {
            auto *made = new SpaceHold(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *hold;
    }

    // This press began a hold of the key on this widget.
    bool begunBy(const QObject *widget, const QKeyEvent *press) const
    {
        // The time stamp ties the answer to this very press: a repeat within the hold keeps the
        // owner but has a later time than m_start.
        return !press->isAutoRepeat() && m_owner == widget && m_start == press->timestamp();
    }
    // The hold that this release ends began on this widget.
    bool ownedBy(const QObject *widget) const { return m_owner == widget; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type == QEvent::ApplicationDeactivate) {
            // The release goes to the program that has the focus now.
            m_down = false;
        } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto *ke = static_cast<const QKeyEvent *>(e);
            if (ke->key() != Qt::Key_Space)
                return QObject::eventFilter(watched, e);
            // The window gets the key before its focus widget; a key the widget ignores goes on
            // to its parents. The first widget that receives it counts.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget)
                return QObject::eventFilter(watched, e);
            // The same event arriving at an ancestor of its last receiver is one key travelling up
            // the parents, not a new press. Noting it again would hand the hold to the parent.
            const bool passedOn = ke == m_lastEvent && type == m_lastType
                                  && ke->timestamp() == m_lastTime && m_lastReceiver
                                  && widget->isAncestorOf(m_lastReceiver);
            m_lastEvent = ke;
            m_lastType = type;
            m_lastTime = ke->timestamp();
            m_lastReceiver = widget;
            if (!passedOn)
                note(watched, type == QEvent::KeyPress, ke);
        }
        // The result comes from the base class, which filters nothing out, so the key still
        // reaches its widget.
        return QObject::eventFilter(watched, e);
    }

private:
    explicit SpaceHold(QObject *parent)
        : QObject(parent)
    {}

    void note(QObject *receiver, bool press, const QKeyEvent *ke)
    {
        if (ke->isAutoRepeat())
            return;
        // A release leaves m_owner as it is, because the button's keyReleaseEvent asks ownedBy
        // after this filter has run.
        if (!press) {
            m_down = false;
            m_releaseTime = ke->timestamp();
            return;
        }
        // Events made by the program itself carry no time: each of their presses is a new one.
        const bool timed = ke->timestamp() != 0;
        const bool repeatPair = timed && ke->timestamp() == m_releaseTime;
        // A hold begins on a press while the key is up. Example: pressed at time 100 on A,
        // released and pressed again at 600: the equal times make a repeat pair, so A stays the
        // owner and the start stays 100. A release at 900 and a press at 1000 begin a new hold.
        if (!(m_down && timed) && !repeatPair) {
            m_owner = receiver;
            m_start = ke->timestamp();
        }
        m_down = true;
    }

    QPointer<QObject> m_owner;
    quint64 m_start = 0;
    quint64 m_releaseTime = 0;
    bool m_down = false;
    const QKeyEvent *m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTime = 0;
    QPointer<QWidget> m_lastReceiver;
};

// Line breaks are written as "<br>" in any letter case; measuring, drawing and the mnemonic all
// work on the converted text.
QString captionText(const std::string &caption)
{
    static const QRegularExpression br(QStringLiteral("<br>"),
                                       QRegularExpression::CaseInsensitiveOption);
    return platform::Cp1252::toQString(caption).replace(br, QStringLiteral("\n"));
}

// The colour with its HSL lightness moved by Percent points (FlatStyle's advanced colours:
// the lightness plus 10, then plus or minus the percentage, kept within 0..100).
QColor advancedColor(const QColor &base, int percent, bool lighter)
{
    const QColor hsl = base.toHsl();
    // A lightness of 50 with 20 percent gives 80 when lighter and 40 when darker.
    double l = hsl.lightnessF() * 100.0 + 10.0 + (lighter ? percent : -percent);
    l = std::clamp(l, 0.0, 100.0);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l / 100.0).toRgb();
}

} // namespace

// Maps Qt keys to Windows virtual-key numbers for the OnSelectNext handler. Digits and letters
// have the same value in both sets, F5 becomes 112 + 4 = 116, and a key outside the table gives 0.
quint16 VirtualKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return quint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

TFlatButton::TFlatButton(QWidget *parent)
    : QWidget(parent)
    , m_colorFocused(platform::toQColor(0xE1EAEB))
    , m_colorDown(platform::toQColor(0xC5D6D9))
    , m_colorBorder(platform::toQColor(0x8396A0))
    , m_colorHighLight(Qt::white)
    , m_colorShadow(Qt::black)
{
    RegisterAccessibleControls();
    // Watching from the first button on, so the first press is seen where it goes down.
    if (QCoreApplication::instance())
        SpaceHold::instance();
    resize(25, 25);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive without a pressed button too, because mouseMoveEvent runs the hover check.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    HoverTracking &h = hover();
    // The first button creates the timer but does not start it; hoverCheck does so when a button
    // becomes tracked.
    if (!h.timer) {
        h.timer = std::make_unique<QTimer>();
        h.timer->setInterval(100);
        QObject::connect(h.timer.get(), &QTimer::timeout, h.timer.get(), &TFlatButton::hoverTick);
    }
    ++h.livingButtons;
}

TFlatButton::~TFlatButton()
{
    HoverTracking &h = hover();
    // The shared state must let go of this button before it is gone, or the next tick would call
    // into a destroyed object.
    if (h.tracked == this) {
        h.tracked = nullptr;
        h.timer->stop();
    }
    if (--h.livingButtons == 0)
        h.timer.reset();
}

bool TFlatButton::HoverTimerExists()
{
    return hover().timer != nullptr;
}

void TFlatButton::setCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateShortcut();
    update();
}

// With a parent colour set, the value is read from the parent's palette at each call, so it
// follows palette changes without being stored.
QColor TFlatButton::Color() const
{
    if (m_parentColor) {
        const QWidget *p = parentWidget();
        return p ? p->palette().color(p->backgroundRole()) : clBtnFace();
    }
    return m_color;
}

// An explicit colour ends the link to the parent. The advanced colours derive from the face colour
// and are recomputed.
void TFlatButton::setColor(const QColor &color)
{
    if (!m_parentColor && color == m_color)
        return;
    m_color = color;
    m_parentColor = false;
    if (m_useAdvColors)
        computeAdvColors();
    update();
}

void TFlatButton::setParentColor(bool value)
{
    if (value == m_parentColor)
        return;
    // The inherited colour is frozen into m_color while the flag is still set, since Color() reads
    // that flag; the button so keeps its look when it leaves the parent's colour.
    if (!value)
        m_color = Color();
    m_parentColor = value;
    if (m_useAdvColors)
        computeAdvColors();
    update();
}

// The generated setters only store and repaint. While advanced colours are on, a later
// computeAdvColors replaces the focused, down and border colours whose percentage is not 0.
#define TFB_COLOR_SETTER(name, member)                                                             \
    void TFlatButton::name(const QColor &color)                                                    \
    {                                                                                              \
        if (color == (member))                                                                     \
            return;                                                                                \
        (member) = color;                                                                          \
        update();                                                                                  \
    }
TFB_COLOR_SETTER(setColorFocused, m_colorFocused)
TFB_COLOR_SETTER(setColorDown, m_colorDown)
TFB_COLOR_SETTER(setColorBorder, m_colorBorder)
TFB_COLOR_SETTER(setColorHighLight, m_colorHighLight)
TFB_COLOR_SETTER(setColorShadow, m_colorShadow)
#undef TFB_COLOR_SETTER

void TFlatButton::setUseAdvColors(bool value)
{
    if (value == m_useAdvColors)
        return;
    m_useAdvColors = value;
    // Advanced colours start from the parent's colour; switching them off also ends the link, and
    // the face returns to m_color.
    m_parentColor = value;
    computeAdvColors();
    update();
}

void TFlatButton::setAdvColorFocused(int percent)
{
    m_advColorFocused = std::clamp(percent, 0, 100);
    computeAdvColors();
    update();
}

void TFlatButton::setAdvColorDown(int percent)
{
    m_advColorDown = std::clamp(percent, 0, 100);
    computeAdvColors();
    update();
}

void TFlatButton::setAdvColorBorder(int percent)
{
    m_advColorBorder = std::clamp(percent, 0, 100);
    computeAdvColors();
    update();
}

// Derives the hover colour lighter and the down and border colours darker than the face. A
// percentage of 0 leaves that colour as it was set.
void TFlatButton::computeAdvColors()
{
    if (!m_useAdvColors)
        return;
    const QColor base = Color();
    if (m_advColorFocused != 0)
        m_colorFocused = advancedColor(base, m_advColorFocused, true);
    if (m_advColorDown != 0)
        m_colorDown = advancedColor(base, m_advColorDown, false);
    if (m_advColorBorder != 0)
        m_colorBorder = advancedColor(base, m_advColorBorder, false);
}

void TFlatButton::setTransparentMode(TTransparentMode mode)
{
    m_transparentMode = mode;
    update();
}

void TFlatButton::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    // A strip of square glyphs gives its own count: 64 by 16 pixels means 4, while 80 by 16 would
    // be 5 and is treated as a single image. A width that is no multiple of the height leaves the
    // count alone, so call setNumGlyphs after this to override it.
    if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
        const int n = glyph.width() / glyph.height();
        m_numGlyphs = n > 4 ? 1 : n;
    }
    update();
}

void TFlatButton::setNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    update();
}

void TFlatButton::setLayout(TButtonLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TFlatButton::setMargin(int margin)
{
    // -1 stands for automatic placement in calcLayout; smaller values are ignored.
    if (margin < -1 || margin == m_margin)
        return;
    m_margin = margin;
    update();
}

void TFlatButton::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    update();
}

void TFlatButton::setGroupIndex(int index)
{
    if (index == m_groupIndex)
        return;
    m_groupIndex = index;
    updateExclusive();
}

void TFlatButton::setAllowAllUp(bool value)
{
    if (value == m_allowAllUp)
        return;
    m_allowAllUp = value;
    updateExclusive();
}

// Changes the latched state, which exists only inside a group: with group index 0 the request
// becomes false. Setting it down raises the siblings through updateExclusive.
void TFlatButton::setDown(bool value)
{
    if (m_groupIndex == 0)
        value = false;
    if (value == m_down)
        return;
    // Without AllowAllUp a latched button cannot be released from here; it comes up when a sibling
    // goes down and groupPressed reaches it.
    if (m_down && !m_allowAllUp)
        return;
    m_down = value;
    if (value) {
        if (m_state == bsUp)
            update();
        m_state = bsExclusive;
        updateExclusive();
    } else {
        m_state = bsUp;
        repaint();
    }
}

// Tells the parent's direct children about this button. Buttons in nested containers are not
// reached, so they do not take part in the group even with an equal index.
void TFlatButton::updateExclusive()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    const auto buttons = parentWidget()->findChildren<TFlatButton *>(Qt::FindDirectChildrenOnly);
    for (TFlatButton *b : buttons)
        b->groupPressed(this);
}

void TFlatButton::groupPressed(TFlatButton *sender)
{
    if (sender == this || sender->m_groupIndex != m_groupIndex)
        return;
    // The fields are set directly instead of through setDown, which would refuse without
    // AllowAllUp.
    if (sender->m_down && m_down) {
        m_down = false;
        m_state = bsUp;
        update();
    }
    // The group shares one AllowAllUp value; the sender's is taken over.
    m_allowAllUp = sender->m_allowAllUp;
}

void TFlatButton::setDefault(bool value)
{
    if (value == m_default)
        return;
    m_default = value;
    update();
}

void TFlatButton::setVKKey(const std::string &key)
{
    if (key == m_vkKey)
        return;
    m_vkKey = key;
    repaint();
}

void TFlatButton::setRound(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_round)
        return;
    m_round = value;
    updateRegion();
    update();
}

bool TFlatButton::TabStop() const
{
    return (focusPolicy() & Qt::TabFocus) != 0;
}

void TFlatButton::setTabStop(bool value)
{
    // Without the tab stop the button can still take the focus by mouse or program.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TFlatButton::updateRegion()
{
    // A rounded window region with corners of Round pixels on both axes; 0 removes it.
    if (m_round > 0) {
        QPainterPath path;
        // Half of Round is the corner radius, so 10 gives corners with a radius of 5 pixels.
        path.addRoundedRect(QRectF(0, 0, width(), height()), m_round / 2.0, m_round / 2.0);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        m_regionSet = true;
    } else if (m_regionSet) {
        // Only a mask set here is removed, so one set from outside survives while Round stays 0.
        clearMask();
        m_regionSet = false;
    }
}

void TFlatButton::updateShortcut()
{
    // The old mnemonic is released first, so a changed caption does not leave its former key
    // active. An id of 0 means that none is held.
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence seq = QKeySequence::mnemonic(captionText(m_caption));
    if (!seq.isEmpty())
        m_shortcutId = grabShortcut(seq);
}

// Controls with a focus proxy are passed over, since focus given to them would land on another
// widget.
bool TFlatButton::canFocus(const QWidget *w)
{
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus
           && !w->focusProxy();
}

// --- clicks and the keyboard walk ------------------------------------------------------------

void TFlatButton::Click()
{
    // isHidden asks only about this button's own hidden flag, so a click from code works even
    // while its window is not shown.
    if (!isEnabled() || isHidden())
        return;
    if (OnBeforeClick) {
        // The handler can veto the click by clearing the flag; neither the dialog, OnClick nor the
        // menu is then reached.
        bool clicked = true;
        OnBeforeClick(this, clicked);
        if (!clicked)
            return;
    }
    QPointer<TFlatButton> self(this);
    // The dialog's result is set before OnClick runs, so the handler finds the dialog already
    // finished.
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && m_modalResult != 0)
        dialog->done(m_modalResult);
    if (OnClick)
        OnClick(this);
    // The menu opens at the button's lower left corner, and only if the button outlived the
    // handlers.
    if (self && m_popupMenu)
        m_popupMenu->popup(mapToGlobal(QPoint(0, height())));
}

// Walks the focus chain in either direction and wraps at the ends. checkTabStop limits the search
// to controls reached by Tab, checkParent to direct children of this button; null means that none
// fits.
QWidget *TFlatButton::FindNextControl(QWidget *start,
                                      bool forward,
                                      bool checkTabStop,
                                      bool checkParent) const
{
    // The owner's tab-order list is the window's focus chain, nested controls included.
    QWidget *owner = window();
    if (!owner)
        return nullptr;
    QList<QWidget *> list;
    for (QWidget *w = owner->nextInFocusChain(); w && w != owner; w = w->nextInFocusChain()) {
        // Widgets of other windows are skipped, and so are duplicates, which would upset the index
        // walk below.
        if (w->window() == owner && !list.contains(w))
            list.append(w);
    }
    if (list.isEmpty())
        return nullptr;
    const int n = int(list.size());
    int startIndex = int(list.indexOf(start));
    // An unknown start is placed so that the first step lands on an end of the list: with five
    // entries, forward starts at 4 and steps to 0, backward starts at 0 and steps to 4.
    if (startIndex < 0)
        startIndex = forward ? n - 1 : 0;
    int i = startIndex;
    // The start itself is tested last, so it can be the result when it is the only match.
    do {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        QWidget *w = list.at(i);
        if (canFocus(w) && (!checkTabStop || (w->focusPolicy() & Qt::TabFocus))
            && (!checkParent || w->parentWidget() == this))
            return w;
    } while (i != startIndex);
    return nullptr;
}

// Finds the next control, lets OnSelectNext decide, then moves the focus. The target is tested
// again after the handler has run, because that may have disabled or hidden it.
void TFlatButton::SelectNext(QWidget *start, bool forward, quint16 charCode, bool tabStopOnly)
{
    QWidget *dest = FindNextControl(start, forward, tabStopOnly, !tabStopOnly);
    if (!dest)
        return;
    bool accept = true;
    QWidget *source = start;
    QPointer<TFlatButton> self(this);
    if (OnSelectNext)
        OnSelectNext(source, dest, charCode, accept);
    if (self && accept && canFocus(dest))
        dest->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TFlatButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Shortcut: {
        auto *se = static_cast<QShortcutEvent *>(e);
        // A mnemonic press on a grouped button latches it but does not toggle it back up.
        if (se->shortcutId() == m_shortcutId && canFocus(this)) {
            if (m_groupIndex != 0)
                setDown(true);
            Click();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // Arrow keys lose their dialog meaning here, before the platform's handling would see
        // them; the handlers may keep Up and Down from moving the focus.
        auto *ke = static_cast<QKeyEvent *>(e);
        const int key = ke->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            if (OnLeftRightKeyPressed)
                OnLeftRightKeyPressed(this, key == Qt::Key_Right);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            bool accept = true;
            const AcceptEvent &handler = key == Qt::Key_Up ? OnUp : OnDown;
            if (handler)
                handler(this, accept);
            if (accept && parentWidget()) {
                // The dialog key: the previous or next focusable sibling, wrapping.
                QWidget *owner = window();
                QList<QWidget *> siblings;
                for (QWidget *w = owner->nextInFocusChain(); w && w != owner;
                     w = w->nextInFocusChain())
                    if (w->parentWidget() == parentWidget() && canFocus(w) && !siblings.contains(w))
                        siblings.append(w);
                // The focusable siblings form a ring: with three of them, Down on the last goes to
                // index 0 and Up on the first to index 2.
                const int at = int(siblings.indexOf(this));
                if (at >= 0 && siblings.size() > 1) {
                    const int n = int(siblings.size());
                    siblings.at(key == Qt::Key_Down ? (at + 1) % n : (at + n - 1) % n)
                        ->setFocus(Qt::OtherFocusReason);
                }
            }
        } else if (key >= 0x30 && key <= 0x5A && OnAlpha) {
            OnAlpha(this, quint16(key));
        }
        break;
    }
    default:
        break;
    }
    // The base class still dispatches the key, so keyPressEvent runs after the handling above.
    return QWidget::event(e);
}

// A button without a caption, such as one with only a glyph, is announced by its hint.
QString TFlatButton::AccessibleName() const
{
    const QString caption = AccessibleCaption(captionText(m_caption));
    return caption.isEmpty() ? toolTip() : caption;
}

void TFlatButton::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Consumed here: the form never sees Enter from a flat button.
        SelectNext(this, !(e->modifiers() & Qt::ShiftModifier), 13, true);
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Left to the parents, so that a dialog can close on it; OnSelectNext is not asked.
        e->ignore();
        return;
    }
    QPointer<TFlatButton> self(this);
    if (key == Qt::Key_Space && SpaceHold::instance().begunBy(this, e)) {
        m_spacePressed = true;
        // A grouped button toggles on the press, an ordinary one only looks pressed. In both cases
        // Click waits for the release.
        if (m_groupIndex != 0)
            setDown(!m_down);
        else
            m_state = bsDown;
        repaint();
    } else if (key == Qt::Key_Backspace) {
        SelectNext(this, false, 8, true);
    }
    // The handlers reached above may have destroyed the button, so its members must not be touched
    // without this check.
    if (!self)
        return;
    // Up and Down have been handled in event(). For the other keys the handler starts with no
    // source and no target, and the focus moves only if it names one.
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        bool accept = true;
        QWidget *source = nullptr;
        QWidget *dest = nullptr;
        if (OnSelectNext)
            OnSelectNext(source, dest, VirtualKeyCode(key), accept);
        if (self && accept && dest && canFocus(dest))
            dest->setFocus(Qt::OtherFocusReason);
    }
    // The platform's handling: the key goes on to the form.
    e->ignore();
}

void TFlatButton::keyReleaseEvent(QKeyEvent *e)
{
    // Only the release of a press that went down on this button, while it still has the focus,
    // clicks: a box that closed on the press hands the focus back here before the release (or
    // the repeats of a held key) arrive.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && m_spacePressed) {
        // Cleared before Click, which may open a dialog or move the focus; a later release then
        // does not click a second time.
        m_spacePressed = false;
        if (m_groupIndex == 0)
            m_state = bsUp;
        QPointer<TFlatButton> self(this);
        if (hasFocus() && SpaceHold::instance().ownedBy(this))
            Click();
        if (self)
            repaint();
    }
    e->accept();
}

// --- mouse and hover ------------------------------------------------------------------------

void TFlatButton::hoverTick()
{
    // Polls the cursor every 100 ms, so the highlight also ends when the pointer is gone without a
    // leave event.
    HoverTracking &h = hover();
    if (h.tracked && QApplication::widgetAt(QCursor::pos()) != h.tracked)
        h.tracked->mouseLeft();
}

void TFlatButton::hoverCheck(const QPoint &globalPos)
{
    HoverTracking &h = hover();
    if (QApplication::widgetAt(globalPos) != this || h.tracked == this)
        return;
    // The former button is left before the new one is recorded, because mouseLeft stops the timer
    // and clears the tracking if it still applies to that button.
    if (h.tracked)
        h.tracked->mouseLeft();
    // No hover effect starts while none of the program's windows is active.
    if (QApplication::activeWindow()) {
        h.timer->stop();
        h.tracked = this;
        h.timer->start();
        mouseEntered();
    }
}

void TFlatButton::mouseEntered()
{
    if (isEnabled() && !m_mouseInControl) {
        m_mouseInControl = true;
        update();
        if (OnMouseEnter)
            OnMouseEnter(this);
    }
}

void TFlatButton::mouseLeft()
{
    // During a drag the button keeps its state until the release decides.
    if (!isEnabled() || !m_mouseInControl || m_dragging)
        return;
    // A focused button keeps the highlighted look after the pointer has gone; focusOutEvent clears
    // it later by calling this again.
    if (!m_focused)
        m_mouseInControl = false;
    HoverTracking &h = hover();
    if (h.tracked == this) {
        h.timer->stop();
        h.tracked = nullptr;
    }
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Brings the highlight in line with the real cursor position, for instance after a click whose
// handler moved or covered the button.
void TFlatButton::resync()
{
    if (!isEnabled())
        return;
    if (QApplication::widgetAt(QCursor::pos()) == this)
        mouseEntered();
    else
        mouseLeft();
}

void TFlatButton::enterEvent(QEnterEvent *e)
{
    hoverCheck(e->globalPosition().toPoint());
    QWidget::enterEvent(e);
}

void TFlatButton::leaveEvent(QEvent *e)
{
    mouseLeft();
    QWidget::leaveEvent(e);
}

void TFlatButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    // A latched button keeps its exclusive state while pressed; mouseReleaseEvent decides whether
    // it comes up.
    if (!m_down)
        m_state = bsDown;
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    update();
}

void TFlatButton::mouseMoveEvent(QMouseEvent *e)
{
    hoverCheck(e->globalPosition().toPoint());
    if (!m_dragging)
        return;
    const QPoint p = e->position().toPoint();
    // Sliding off the button shows it released and sliding back shows it pressed, while a latched
    // one stays exclusive throughout.
    TButtonState s = m_down ? bsExclusive : bsUp;
    if (p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height())
        s = m_down ? bsExclusive : bsDown;
    if (s != m_state) {
        m_state = s;
        update();
    }
}

void TFlatButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // Must be cleared before mouseLeft below, which does nothing while a drag is on.
    m_dragging = false;
    const bool inside = rect().contains(e->position().toPoint());
    if (m_groupIndex == 0) {
        m_state = bsUp;
        // Reset so that mouseEntered in resync takes effect again if the cursor is still over the
        // button.
        m_mouseInControl = false;
        if (inside)
            update();
    } else if (inside) {
        // Toggled before Click, so the handler already sees the new latched state.
        setDown(!m_down);
        if (m_down)
            repaint();
    } else if (m_down) {
        m_state = bsExclusive;
    }
    QPointer<TFlatButton> self(this);
    if (inside)
        Click();
    else
        mouseLeft();
    if (self)
        resync();
}

void TFlatButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_down && OnDblClick)
        OnDblClick(this);
    // A double click on an up button still presses it, as the second click would.
    mousePressEvent(e);
}

void TFlatButton::focusInEvent(QFocusEvent *e)
{
    if (isEnabled()) {
        m_focused = true;
        // Keyboard focus is shown like hovering, so both share one flag.
        m_mouseInControl = true;
        update();
    }
    QWidget::focusInEvent(e);
}

void TFlatButton::focusOutEvent(QFocusEvent *e)
{
    // Must come before mouseLeft, which keeps the highlight as long as the button counts as
    // focused.
    m_focused = false;
    // Losing the focus drops a held Space without a click. A grouped button already toggled on the
    // press, so its state stays.
    if (m_spacePressed && m_groupIndex == 0)
        m_state = bsUp;
    m_spacePressed = false;
    mouseLeft();
    QWidget::focusOutEvent(e);
}

void TFlatButton::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            // mouseLeft returns at once for a disabled button, so highlight and tracking are
            // undone by hand here.
            m_mouseInControl = false;
            m_state = bsDisabled;
            HoverTracking &h = hover();
            if (h.tracked == this) {
                h.timer->stop();
                h.tracked = nullptr;
            }
        } else {
            resync();
        }
        update();
        break;
    case QEvent::PaletteChange:
        if (m_useAdvColors) {
            // A new palette ties the button to its parent's colour again, and the derived colours
            // are worked out from that.
            m_parentColor = true;
            computeAdvColors();
        }
        update();
        break;
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void TFlatButton::resizeEvent(QResizeEvent *e)
{
    // The rounded mask is built from the current size and has to be rebuilt with it.
    updateRegion();
    if (m_transparentMode != tmNone)
        update();
    QWidget::resizeEvent(e);
}

void TFlatButton::moveEvent(QMoveEvent *e)
{
    // An unfilled button shows what lies behind it, which differs at the new position.
    if (m_transparentMode != tmNone)
        update();
    QWidget::moveEvent(e);
}

// --- painting -------------------------------------------------------------------------------

namespace {

// Only a caption with its own line breaks has several lines. Measured and drawn with word
// wrap, a one-line caption can break at its own measured width (fractional advances), and
// its halves then overlap in a rectangle one line high.
int captionFlags(const QString &caption)
{
    return Qt::TextShowMnemonic
           | (caption.contains(QLatin1Char('\n')) ? Qt::TextWordWrap : Qt::TextSingleLine);
}

} // namespace

// Places glyph and text as one block and stores the result in m_glyphPos and m_textRect, which
// drawGlyph and paintEvent use afterwards. The glyph size is the room it takes on screen, and the
// offset shifts both parts when the button looks pressed.
void TFlatButton::calcLayout(const QSize &glyphSize, const QString &caption, const QPoint &offset)
{
    const QSize client = size();
    QSize textSize(0, 0);
    QRect textBounds;
    if (!caption.isEmpty()) {
        textBounds = fontMetrics().boundingRect(
            QRect(0, 0, client.width(), 0), captionFlags(caption), caption);
        textBounds.moveTo(0, 0);
        textSize = textBounds.size();
    }
    const bool horizontal = m_layout == blGlyphLeft || m_layout == blGlyphRight;
    QPoint glyphPos;
    QPoint textPos;
    if (horizontal) {
        // The extra 1 rounds an odd remainder up: a glyph of 16 in a height of 25 starts at 5.
        glyphPos.setY((client.height() - glyphSize.height() + 1) / 2);
        textPos.setY((client.height() - textSize.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyphSize.width() + 1) / 2);
        textPos.setX((client.width() - textSize.width() + 1) / 2);
    }
    int margin = m_margin;
    int spacing = m_spacing;
    // Spacing matters only between two parts; with one missing it would push the other off centre.
    if (textSize.width() == 0 || glyphSize.width() == 0)
        spacing = 0;
    const int clientExtent = horizontal ? client.width() : client.height();
    const int glyphExtent = horizontal ? glyphSize.width() : glyphSize.height();
    const int textExtent = horizontal ? textSize.width() : textSize.height();
    // With a width of 100, a glyph of 16 and a text of 40: both automatic share the remaining 44
    // in thirds, giving 14 each. A fixed spacing of 4 gives a margin of 41 / 2 = 20. A fixed
    // margin of 4 gives a spacing of 40 / 2 = 20.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (clientExtent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            margin = (clientExtent - glyphExtent - spacing - textExtent + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (clientExtent - margin - glyphExtent - textExtent) / 2;
    }
    switch (m_layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyphSize.width() + spacing);
        break;
    case blGlyphRight:
        // Measured from the far edge: in the example with 14 and 14 the glyph starts at 70 and the
        // text at 70 - 14 - 40 = 16.
        glyphPos.setX(client.width() - margin - glyphSize.width());
        textPos.setX(glyphPos.x() - spacing - textSize.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyphSize.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(client.height() - margin - glyphSize.height());
        textPos.setY(glyphPos.y() - spacing - textSize.height());
        break;
    }
    m_glyphPos = glyphPos + offset;
    m_textRect = QRect(textPos + offset, textSize);
}

QColor TFlatButton::faceColor() const
{
    switch (m_state) {
    case bsUp:
        // The hover colour wins over the normal face and also over a latched button's down colour,
        // but not while the button is being pressed.
        return m_mouseInControl ? m_colorFocused : Color();
    case bsExclusive:
        return m_mouseInControl ? m_colorFocused : m_colorDown;
    case bsDown:
        return m_colorDown;
    case bsDisabled:
        break;
    }
    return Color();
}

void TFlatButton::drawGlyph(QPainter &p)
{
    if (m_glyph.isNull())
        return;
    const int w = m_glyph.width() / m_numGlyphs;
    int index = 0;
    switch (m_numGlyphs) {
    case 1:
        break;
    case 2:
        // With two or three glyphs the second is the disabled one, and a third serves both pressed
        // states. Four glyphs are picked by the numeric value of the state.
        index = m_state == bsDisabled ? 1 : 0;
        break;
    case 3:
        if (m_state == bsDisabled)
            index = 1;
        else if (m_state == bsDown || m_state == bsExclusive)
            index = 2;
        break;
    default:
        index = int(m_state);
        break;
    }
    // The conversion provides an alpha channel and direct pixel colours, which the transparency
    // step below writes.
    QImage image
        = m_glyph.copy(index * w, 0, w, m_glyph.height()).convertToFormat(QImage::Format_ARGB32);
    if (m_numGlyphs == 1 && m_state == bsDisabled) {
        // The greyed, lightened copy; its transparent colour is taken from the copy.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(image.pixel(x, y));
                // Moves each grey halfway to white: 0 becomes 127, 100 becomes 177 and 255 stays.
                const int l = g + (255 - g) / 2;
                image.setPixel(x, y, qRgb(l, l, l));
            }
    }
    // The transparent colour is the image's bottom-left pixel.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    p.drawImage(m_glyphPos, image);
}

void TFlatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (OnCustomPaint) {
        bool handled = false;
        // The handler works on a copy of the state; its value is taken over even when it leaves
        // the drawing to the code below.
        int state = int(m_state);
        OnCustomPaint(this, p, state, m_mouseInControl, handled);
        m_state = TButtonState(state);
        if (handled)
            return;
    }
    const QString caption = captionText(m_caption);
    const QPoint offset = (m_state == bsDown || m_state == bsExclusive) ? QPoint(1, 1) : QPoint();
    const QSize glyphSize
        = m_glyph.isNull()
              ? QSize(0, 0)
              // A glyph made for a high-density screen has more pixels than the room it takes;
              // the painter draws it at that room, so the layout must reckon with it too.
              : (QSizeF(m_glyph.width() / m_numGlyphs, m_glyph.height())
                 / m_glyph.devicePixelRatio())
                    .toSize();
    calcLayout(glyphSize, caption, offset);

    // Keeps the stored state in step with the enabled flag: a button enabled again returns to
    // exclusive if it was latched, otherwise to up.
    if (isEnabled()) {
        if (m_state == bsDisabled)
            m_state = (m_down && m_groupIndex != 0) ? bsExclusive : bsUp;
    } else {
        m_state = bsDisabled;
        m_dragging = false;
    }

    // tmNotFocused fills the face only while the button is highlighted; in the remaining
    // transparent cases the parent's background stays visible.
    const bool fill
        = m_transparentMode == tmNone || (m_transparentMode == tmNotFocused && m_mouseInControl);
    if (fill)
        p.fillRect(rect(), faceColor());

    // A rounded button gets no frame, since its straight edges would be cut by the mask.
    if (m_round == 0) {
        int l = 0, t = 0, r = width(), b = height();
        switch (m_state) {
        case bsUp:
            if (m_mouseInControl)
                Frame3D(p, l, t, r, b, m_colorHighLight, m_colorShadow, 1);
            else
                Frame3D(p, l, t, r, b, m_colorBorder, m_colorBorder, m_default ? 2 : 1);
            break;
        case bsDisabled:
            Frame3D(p, l, t, r, b, m_colorBorder, m_colorBorder, 1);
            break;
        case bsDown:
        case bsExclusive:
            // Shadow and highlight are swapped against the hovered look, which makes the button
            // appear sunken.
            Frame3D(p, l, t, r, b, m_colorShadow, m_colorHighLight, 1);
            break;
        }
    }

    drawGlyph(p);

    if (!m_vkKey.empty()) {
        const QFont saved = p.font();
        QFont f(QString::fromLatin1(platform::DefaultFontName));
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(m_state == bsDisabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
        QPoint d;
        switch (m_layout) {
        case blGlyphLeft:
            // Shifts the centre to 10 pixels from the left edge: at a width of 100 the rectangle
            // moves by -40, from 50 to 10.
            d = QPoint(-width() / 2 + 10, 0);
            break;
        case blGlyphRight:
            d = QPoint(30, 20);
            break;
        case blGlyphTop:
            d = QPoint(14, -20);
            break;
        case blGlyphBottom:
            d = QPoint(-20, 20);
            break;
        }
        QRect r = rect().translated(d);
        // The text is aligned to the top, so fixing the top at 1 cancels the vertical part of the
        // shift.
        r.setTop(1);
        p.drawText(r,
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   platform::Cp1252::toQString(m_vkKey));
        // The caption was measured with the button's own font and must be drawn with it too.
        p.setFont(saved);
    }

    if (!caption.isEmpty()) {
        const int flags = Qt::AlignCenter | captionFlags(caption);
        QString shown = caption;
        // Only a one-line caption is shortened with an ellipsis; TextShowMnemonic keeps the
        // ampersand from counting as a visible character.
        if (!caption.contains(QLatin1Char('\n'))
            && fontMetrics().horizontalAdvance(caption) > m_textRect.width())
            shown = fontMetrics().elidedText(
                caption, Qt::ElideRight, m_textRect.width(), Qt::TextShowMnemonic);
        if (m_state == bsDisabled) {
            // The disabled look is embossed: a highlight copy one pixel down and right, then the
            // shadow-coloured text over it.
            p.setPen(clBtnHighlight());
            p.drawText(m_textRect.translated(1, 1), flags, shown);
            p.setPen(clBtnShadow());
        } else {
            p.setPen(ReadableTextOn(faceColor(), clBtnText()));
        }
        p.drawText(m_textRect, flags, shown);
    }
}

// The parent owns the new button; with a null parent that falls to the caller. An empty hint
// leaves the tool tip unset, so a button without a caption would then have no accessible name
// either.
TFlatButton *MakeFlatButton(QWidget *parent,
                            const char *name,
                            const std::string &caption,
                            const std::string &hint)
{
    auto *button = new TFlatButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    if (!hint.empty())
        button->setToolTip(platform::Cp1252::toQString(hint));
    return button;
}

} // namespace widgets
