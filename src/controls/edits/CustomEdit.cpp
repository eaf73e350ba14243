/*
 * Adds change notification, a check on leaving and an error bubble to a line edit. When the focus
 * goes, DoExit runs ValidateEdit; a refused text takes the focus back and posts WM_EDITERROR,
 * which event() hands to HandleEditError to open the bubble. The edits share g_bubble and
 * g_errorEdit, so one bubble is up at a time. While it is, an application-wide event filter posts
 * the message that hides it once the user goes on. BeginChange and EndChange bracket a group of
 * changes so that they can end in one OnChange.
 */
#include "controls/edits/CustomEdit.h"

#include "controls/edits/EditButtons.h"
#include "controls/popups/MessageWindow.h"
#include "platform/text/Cp1252.h"
#include "ui/Accessibility.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace widgets {

namespace {

// QPointers turn null when the object they point to is deleted. Both are set and cleared together
// in HandleEditError, and the event filter does nothing unless both are set.
QPointer<TI_MessageWindow> g_bubble;
QPointer<TI_CustomEdit> g_errorEdit;

bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Hides the error bubble when the user goes on: types, uses a menu or button, or another
// window becomes active.
class BubbleHook final : public QObject
{
public:
    static BubbleHook &instance()
    {
        static BubbleHook *hook = new BubbleHook;
        return *hook;
    }
    void install()
    {
        if (!m_installed && qApp) {
            qApp->installEventFilter(this);
            m_installed = true;
        }
    }
    void remove()
    {
        if (m_installed && qApp)
            qApp->removeEventFilter(this);
        m_installed = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!g_bubble || !g_errorEdit)
            return false;
        bool hide = false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Arrow keys, Shift and the like have no text and leave the bubble up.
            if (key->text().isEmpty())
                break;
            if (key->modifiers() & Qt::AltModifier) {
                // a system character: it may press a bubble button, it never hides the bubble
                const std::string c = platform::Cp1252::fromQString(key->text().left(1));
                return !c.empty() && g_errorEdit->DialogChar(c.front());
            }
            hide = true;
            break;
        }
        case QEvent::MouseButtonPress:
            hide = watched != g_bubble.data() && watched->isWidgetType();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationDeactivate:
            hide = true;
            break;
        default:
            break;
        }
        // Posted, so the bubble is not deleted while this event is still on its way.
        if (hide)
            platform::postMessage(g_errorEdit, WM_EDITERROR, 0, 0);
        return false;
    }

private:
    bool m_installed = false;
};

} // namespace

std::string LoadStr(int)
{
    return std::string();
}

TI_CustomEdit::TI_CustomEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textChanged also comes for text set by the program, so SetText leads to OnChange just as
    // typing does.
    connect(this, &QLineEdit::textChanged, this, [this] { DoChange(); });
}

TI_CustomEdit::~TI_CustomEdit()
{
    if (g_errorEdit == this)
        HideError();
}

TI_MessageWindow *TI_CustomEdit::ErrorBubble()
{
    return g_bubble;
}

TI_CustomEdit *TI_CustomEdit::ErrorEdit()
{
    return g_errorEdit;
}

std::string TI_CustomEdit::Text() const
{
    return platform::Cp1252::fromQString(text());
}

void TI_CustomEdit::SetText(const std::string &text)
{
    setText(platform::Cp1252::toQString(text));
}

void TI_CustomEdit::CaretToEnd()
{
    deselect();
    setCursorPosition(static_cast<int>(text().size()));
}

void TI_CustomEdit::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    const QString saved = text();
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == taRightJustify)
        a = Qt::AlignRight;
    else if (alignment == taCenter)
        a = Qt::AlignHCenter;
    setAlignment(a | Qt::AlignVCenter);
    UpdateEditRect();
    // Puts the text back after the new layout; setText also clears the undo history and moves the
    // caret to the end.
    setText(saved);
}

void TI_CustomEdit::BeginChange(bool notify)
{
    if (ChangeLock == 0)
        Changed = false;
    ++ChangeLock;
    // The latest call decides: after BeginChange(true) and a nested BeginChange(false), the last
    // EndChange stays silent.
    NotifyOnUnlock = notify;
}

void TI_CustomEdit::EndChange()
{
    if (ChangeLock > 0)
        --ChangeLock;
    if (ChangeLock == 0 && Changed) {
        if (NotifyOnUnlock)
            DoChange();
        Changed = false;
    }
}

void TI_CustomEdit::DoChange()
{
    // Under a lock nothing is reported; Changed just records that EndChange has something to
    // report.
    if (ChangeLock == 0 && OnChange)
        OnChange(this);
    Changed = true;
}

void TI_CustomEdit::GetErrorHint()
{
    switch (ErrorCode) {
    case ecEmptyText:
        ErrorHint = LoadStr(59996);
        break;
    case ecInvalidInteger:
        ErrorHint = LoadStr(59995);
        break;
    case ecInvalidCurrency:
        ErrorHint = LoadStr(59993);
        break;
    case ecInvalidNumber:
        ErrorHint = LoadStr(59994);
        break;
    default:
        ErrorHint.clear();
        break;
    }
    // A number the number edit cannot take keeps the focus: without a text the user would not
    // know why.
    if (ErrorHint.empty()
        && (ErrorCode == ecInvalidInteger || ErrorCode == ecInvalidCurrency
            || ErrorCode == ecInvalidNumber))
        ErrorHint = FormatErrorHint;
    // The handler has the last word; if the hint is blank after it, no bubble opens.
    if (OnGetErrorHint)
        OnGetErrorHint(this, ErrorCode, ErrorHint);
}

void TI_CustomEdit::ShowError(TI_MessageWindow *bubble)
{
    if (OnShowError)
        OnShowError(bubble);
}

void TI_CustomEdit::CloseUp(bool, bool immediate)
{
    // A sent message is handled before CloseUp returns, a posted one only after control is back in
    // the event loop.
    if (immediate)
        platform::sendMessage(this, WM_EDITPOPUP, 0, 0);
    else
        platform::postMessage(this, WM_EDITPOPUP, 0, 0);
}

void TI_CustomEdit::ValidateEdit(bool &error)
{
    // A derived edit that has already found an error keeps its own ErrorCode.
    if (!error && CanModify()) {
        if (!CanEmpty && isBlank(Text())) {
            error = true;
            ErrorCode = ecEmptyText;
        } else {
            ErrorCode = 0;
        }
    }
    if (OnKillFocus)
        OnKillFocus(this, error);
    if (error && parentWidget()) {
        // the form, then the parent, may accept what the edit refuses
        const qintptr formAnswer
            = platform::sendMessage(window(), WM_EDITERRORQUERY, reinterpret_cast<qintptr>(this));
        // Only the low byte of the form's answer counts: 0x100 is no consent, and the parent is
        // asked next, where any non-zero value will do. An edit without a parent keeps its error.
        if ((formAnswer & 0xFF) == 0) {
            if (platform::sendMessage(
                    parentWidget(), WM_EDITERRORQUERY, reinterpret_cast<qintptr>(this))
                != 0)
                error = false;
        } else {
            error = false;
        }
    }
    if (!error)
        HandleEditError(false, 0);
}

bool TI_CustomEdit::TakeFocus()
{
    if (hasFocus())
        return true;
    if (!isEnabled() || !isVisible() || focusPolicy() == Qt::NoFocus)
        return false;
    setFocus(Qt::OtherFocusReason);
    // setFocus need not succeed at once, for instance in an inactive window, so the result is
    // asked for.
    return hasFocus();
}

void TI_CustomEdit::HideError()
{
    HandleEditError(false, 0);
}

bool TI_CustomEdit::ErrorBubbleHasButtons() const
{
    return g_bubble && g_errorEdit == this && g_bubble->HasButtons();
}

bool TI_CustomEdit::DialogChar(char c)
{
    if (!ErrorBubbleHasButtons())
        return false;
    TI_EditButton *button = g_bubble->Buttons().FindAccelerator(c);
    if (!button)
        return false;
    button->Click();
    return true;
}

void TI_CustomEdit::HandleEditError(bool show, int code)
{
    if (!show) {
        if (g_bubble && g_errorEdit == this) {
            BubbleHook::instance().remove();
            TI_MessageWindow *bubble = g_bubble;
            // The globals are cleared before closing, so events raised by ClosePopup or the delete
            // find no bubble and cannot start a second hide.
            g_bubble = nullptr;
            g_errorEdit = nullptr;
            // closed here: its timer must not post a hide that would meet a later bubble
            bubble->CancelHideTimer();
            bubble->ClosePopup();
            delete bubble;
            ErrorShown = false;
        }
        return;
    }
    CloseUp(false, true);
    // DoExit posts the code 0, which keeps the ErrorCode that ValidateEdit set.
    if (code != 0)
        ErrorCode = code;
    GetErrorHint();
    if (isBlank(ErrorHint))
        return;
    if (g_bubble) {
        if (g_errorEdit == this && g_bubble->Text() == ErrorHint)
            return;
        if (g_errorEdit)
            g_errorEdit->HideError();
        else
            delete g_bubble.data();
    }
    auto *bubble = new TI_MessageWindow(this);
    bubble->ClosePopup();
    bubble->SetAutoHide(true);
    bubble->SetHideDelay(ErrorDisplayTime());
    bubble->SetKind(1);
    bubble->SetAlignment(paClient);
    bubble->SetShape(2);
    bubble->Font().setSize(8);
    g_bubble = bubble;
    g_errorEdit = this;
    // Called once g_bubble is set, so ErrorBubble() works in the handler. The hint is written
    // afterwards, over any text the handler gave.
    ShowError(bubble);
    bubble->SetText(ErrorHint);
    bubble->SetPopupRect(5, height() - 9, bubble->width(), bubble->height());
    ErrorShown = true;
    bubble->Popup();
    // Installed last, so the events of opening the bubble do not hide it.
    BubbleHook::instance().install();
}

bool TI_CustomEdit::event(QEvent *e)
{
    if (e->type() == platform::MessageEvent::eventType()) {
        auto &m = static_cast<platform::MessageEvent *>(e)->message();
        if (m.msg == WM_EDITERROR) {
            HandleEditError(m.wParam != 0, static_cast<int>(m.lParam));
            return true;
        }
    }
    if (e->type() == QEvent::Show)
        SyncAccessibleName();
    return QLineEdit::event(e);
}

void TI_CustomEdit::SyncAccessibleName()
{
    // Without a name of its own, the platform would name the edit after its group box's whole
    // title, trailing blanks and all, so two edits in one box could not be told apart.
    const QString own = accessibleName();
    // A name derived at an earlier show is worked out again, while a name given by the program
    // only passes through AccessibleCaption. m_derivedAccessibleName tells the two apart.
    const QString name = own.isEmpty() || own == m_derivedAccessibleName ? EditAccessibleName(this)
                                                                         : AccessibleCaption(own);
    if (own.isEmpty() || own == m_derivedAccessibleName)
        m_derivedAccessibleName = name;
    if (name != own)
        setAccessibleName(name);
}

void TI_CustomEdit::focusInEvent(QFocusEvent *e)
{
    m_hasFocus = true;
    if (e->reason() == Qt::MouseFocusReason)
        MouseActivated = true;
    QLineEdit::focusInEvent(e);
    // Reached by Tab or through TakeFocus, the edit selects its text. A click keeps the caret
    // where it was put, and coming back from another window or a menu keeps the old selection.
    if (!MouseActivated && e->reason() != Qt::ActiveWindowFocusReason
        && e->reason() != Qt::PopupFocusReason)
        selectAll();
    MouseActivated = false;
}

void TI_CustomEdit::focusOutEvent(QFocusEvent *e)
{
    const bool had = m_hasFocus;
    m_hasFocus = false;
    QLineEdit::focusOutEvent(e);
    // a deactivated window keeps its focused control: that is no leaving
    if (!had || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    DoExit();
}

bool TI_CustomEdit::DoExit()
{
    // A hidden edit could not take the focus back, so it is left unchecked.
    if (!isVisible())
        return true;
    ErrorCode = 0;
    bool error = false;
    ValidateEdit(error);
    ErrorShown = error;
    if (error) {
        TakeFocus();
        // Posted, so the bubble opens only after the focus change is over.
        platform::postMessage(this, WM_EDITERROR, 1, 0);
        return false;
    }
    // The caret goes behind the first character, or to 0 in an empty edit; this also drops the
    // selection.
    setCursorPosition(std::min(1, static_cast<int>(text().size())));
    if (OnExit)
        OnExit(this);
    return true;
}

void TI_CustomEdit::UndoLastChange()
{
    undo();
}

void TI_CustomEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ErrorBubbleHasButtons()) {
        // the bubble's buttons answer the error: Enter dismisses it and goes no further
        platform::postMessage(this, WM_EDITERROR, 0, 0);
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        UndoLastChange();
        e->ignore(); // the form sees the key too
        return;
    }
    // The line edit gets the original event: a key exchanged by OnKeyDown affects only the Enter
    // and Escape tests above.
    QLineEdit::keyPressEvent(e);
}

void TI_CustomEdit::mousePressEvent(QMouseEvent *e)
{
    if (!hasFocus())
        MouseActivated = true;
    QLineEdit::mousePressEvent(e);
}

} // namespace widgets
