/*
 * Runs editor commands that apply a colour, either at once, after a modal dialog or through a
 * popup picker. The first two ways finish within ExecuteTarget, while the picker stays open after
 * it returns and delivers its result through its close handler. In each case the chosen colour is
 * stored in the action before ApplyColor is called. The show and hide events bracket the dialog
 * and the picker, and the hint can name the current colour.
 */
#include "editor/commands/RVActionColor.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/editorpack/RvaMessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace office {

using platform::TColor;

// Special colours are compared before conversion to RGB, which would lose their identity. A colour
// with no name is spelled out from its low byte up: 0xC08040 gives "RGB(64,128,192)".
std::string ColorName(TColor color)
{
    if (color == platform::clNone)
        return platform::RvaText(241);
    if (color == platform::clWindow || color == platform::clWindowText
        || color == platform::clBtnFace)
        return platform::RvaText(242);
    for (const platform::TRvaNamedColor &named : platform::RvaNamedColors())
        if (named.Color == color)
            return platform::RvaText(named.Message);
    const std::uint32_t rgb = platform::ColorToRGB(color);
    return "RGB(" + std::to_string(rgb & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + ","
           + std::to_string((rgb >> 16) & 0xFF) + ")";
}

namespace {

// Notices a press on the calling button while its picker is open. The picker closes itself on
// that press (a press outside it), so without this the button's click would open it again at
// once instead of leaving it closed.
class CallerPressWatch final : public QObject
{
public:
    // The parent owns the watch, while the button and the picker are merely observed and may go
    // away first.
    CallerPressWatch(QWidget *caller, platform::TfrmColor *picker, QObject *parent)
        : QObject(parent)
        , m_caller(caller)
        , m_picker(picker)
    {
        qApp->installEventFilter(this); // after the picker's: it sees the press first
    }
    bool pressedOnCaller() const { return m_pressed; }
    void reset() { m_pressed = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only while the picker is open: a later press is an ordinary click again.
        if (event->type() == QEvent::MouseButtonPress && m_caller && m_picker
            && m_picker->isVisible()) {
            // The press may land on a child widget of the button, which counts as the button too.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == m_caller || m_caller->isAncestorOf(widget)))
                m_pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            // The click runs while the release is delivered; forget the press after it.
            QTimer::singleShot(0, this, [this] { m_pressed = false; });
        }
        // The event is never consumed, so the picker and the button still receive it.
        return false;
    }

private:
    QPointer<QWidget> m_caller;
    QPointer<platform::TfrmColor> m_picker;
    bool m_pressed = false;
};

} // namespace

TrvActionCustomColor::TrvActionCustomColor(QObject *owner)
    : TrvAction(owner)
{}

TrvActionCustomColor::~TrvActionCustomColor()
{
    // The close handler captures this action, so it is removed before closing; otherwise
    // ColorPickerClosed would run on an object being destroyed.
    if (m_colorForm) {
        m_colorForm->OnClose = nullptr;
        m_colorForm->ClosePicker();
    }
}

void TrvActionCustomColor::setColor(TColor color)
{
    m_color = color;
    if (RVA_Settings().AddColorNameToHints)
        Localize();
}

// The base call sets the plain hint first, so repeated calls do not pile up colour names. Only
// rvacNone gets a name, as it applies the stored colour without asking. Short "Fill", long "Fills
// cells" and a colour named "Red" give "Fill (Red)|Fills cells".
void TrvActionCustomColor::Localize()
{
    TrvAction::Localize();
    if (MessageNumber == 0 || !RVA_Settings().AddColorNameToHints || UserInterface != rvacNone)
        return;
    const platform::TRvaHint hint = platform::SplitRvaHint(platform::RvaText(MessageNumber + 1));
    setHint(hint.Short + " (" + ColorName(m_color) + ")|" + hint.Long);
}

void TrvActionCustomColor::ExecuteTarget(QObject *target)
{
    auto *watch = findChild<CallerPressWatch *>(QString(), Qt::FindDirectChildrenOnly);
    const bool callerPressed = watch && watch->pressedOnCaller();
    delete watch;
    // The picker may have closed itself on the button press and already cleared m_colorForm, so
    // the recorded press is tested as well.
    if (m_colorForm || callerPressed) {
        // A second click on the button closes the picker.
        if (m_colorForm)
            m_colorForm->ClosePicker();
        return;
    }
    switch (UserInterface) {
    case rvacNone:
        if (platform::RichEditor *editor = EditorToChange(target))
            ApplyColor(*editor, 0);
        break;
    case rvacColorDialog: {
        platform::RichEditor *editor = EditorToChange(target);
        if (!editor)
            return;
        const TColor current = GetCurrentColor(*editor);
        // Owns a temporary dialog until the function ends when the settings supply no shared one.
        std::unique_ptr<TRvColorDialog> own;
        TRvColorDialog *dialog = RVA_Settings().ColorDialog;
        if (!dialog) {
            own = std::make_unique<TRvColorDialog>();
            dialog = own.get();
        }
        // clNone is no colour the dialog could start from, so yellow stands in for it.
        dialog->Dialog.Color = current == platform::clNone ? platform::clYellow : current;
        if (OnShowColorPicker)
            OnShowColorPicker(this);
        // The modal dialog runs an event loop in which the editor can be destroyed, so the target
        // is resolved again afterwards and the colour is applied only if the first editor still
        // exists too.
        const QPointer<platform::RichEditor> guard(editor);
        if (dialog->Dialog.Execute(editor->window())) {
            m_color = dialog->Dialog.Color;
            if (RVA_Settings().AddColorNameToHints)
                Localize();
            if (platform::RichEditor *now = EditorToChange(target); now && guard)
                ApplyColor(*now, 0);
        }
        // Fires after a cancelled dialog as well, to pair with the show event.
        if (OnHideColorPicker)
            OnHideColorPicker(this);
        break;
    }
    case rvacAdvanced: {
        platform::RichEditor *editor = EditorToChange(target);
        if (!editor)
            return;
        // Remembered because the colour is applied only when the picker closes, after this call
        // has returned.
        m_pickerEditor = editor;
        const TColor current = GetCurrentColor(*editor);
        auto *form = new platform::TfrmColor(editor->window());
        m_colorForm = form;
        // The close comes from a click in the picker: what applying raises ends there.
        form->OnClose = [this](platform::TfrmColor &closed) {
            platform::RunGuarded([&] { ColorPickerClosed(closed); });
        };
        platform::TColorDialog *dialog
            = RVA_Settings().ColorDialog ? &RVA_Settings().ColorDialog->Dialog : nullptr;
        form->Init(PickerDefaultColor, dialog, platform::clNone, current);
        if (OnShowColorPicker)
            OnShowColorPicker(this);
        if (QWidget *caller = m_callerControl) {
            // Global coordinates let the picker be placed against the button's rectangle.
            form->PopupAt(QRect(caller->mapToGlobal(QPoint(0, 0)), caller->size()));
            // Created after the picker because Qt runs the most recently installed filter first.
            new CallerPressWatch(caller, form, this);
        } else {
            form->Popup();
        }
        break;
    }
    }
}

void TrvActionCustomColor::ColorPickerClosed(platform::TfrmColor &form)
{
    // Closing without a choice leaves the colour and the document as they were.
    if (form.ColorChosen() && m_pickerEditor) {
        m_color = form.ChosenColor();
        if (RVA_Settings().AddColorNameToHints)
            Localize();
        ApplyColor(*m_pickerEditor, 0);
    }
    // Cleared before the hide event, so its handler already finds no open picker and the next
    // click can open a new one.
    m_colorForm = nullptr;
    if (OnHideColorPicker)
        OnHideColorPicker(this);
    m_pickerEditor = nullptr;
}

} // namespace office
