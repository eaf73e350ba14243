/*
 * Checks colour commands in three respects: the colour name in their hint, the drop-down picker
 * that a button toggles, and the colour dialog's starting colour. A recording command stands in
 * for a real one and notes which editor received which colour. A small form supplies two editors,
 * a button and a control panel, so the tests can change the default editor while a picker is open.
 * Colours are numbers with red in the lowest byte, the reverse of the usual RGB notation.
 */
#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionColor.h"
#include "platform/editorpack/RvaMessages.h"

#include <QColorDialog>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace office;
using platform::RichEditor;
using platform::TColor;

namespace {

// A colour command that records where its colour went; its current colour is set by the test.
class RecordingColorAction final : public TrvActionCustomColor
{
public:
    using TrvActionCustomColor::TrvActionCustomColor;

    void ApplyColor(RichEditor &editor, int userData) override
    {
        // Keeps the editor together with the colour the command holds at this moment, so a test
        // can tell a wrong target from a wrong colour.
        applied.emplace_back(&editor, Color());
        EXPECT_EQ(userData, 0);
    }
    TColor GetCurrentColor(RichEditor &) override { return current; }

    TColor current = platform::clNone;
    std::vector<std::pair<RichEditor *, TColor>> applied;
};

// The window owns the editors, the button and the action as their parent, so nothing deletes them
// by hand. It is declared first because the others need it when they are created.
struct ColorForm
{
    QWidget window;
    RichEditor *first = new RichEditor(&window);
    RichEditor *second = new RichEditor(&window);
    QToolButton *button = new QToolButton(&window);
    TRVAControlPanel panel;
    RecordingColorAction *action = new RecordingColorAction(&window);

    ColorForm()
    {
        InitRVActions();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(first);
        layout->addWidget(second);
        // Keeps the keyboard focus in the first editor when the button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setDefaultAction(action);
        action->setCallerControl(button);
        panel.setDefaultControl(first);
        testsupport::showActive(&window);
        // Focus is set after the window has been shown and activated, as a widget gets it only in
        // an active window.
        first->setFocus();
    }
    ~ColorForm() { DoneRVActions(); }

    void click() const
    {
        const QPoint centre = button->rect().center();
        testsupport::mouseEvent(button, QEvent::MouseButtonPress, centre);
        testsupport::mouseEvent(button, QEvent::MouseButtonRelease, centre);
        QApplication::processEvents();
    }
    // Looks for a visible picker among the top-level windows, so one that is already hidden but
    // not yet destroyed doesn't count.
    static platform::TfrmColor *shownPicker()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<platform::TfrmColor *>(w); p && p->isVisible())
                return p;
        return nullptr;
    }
};

} // namespace

TEST(RVActionColorTest, HintsNameTheColourOfADirectColourCommand)
{
    InitRVActions();
    const std::string hint = platform::RvaText(19); // "Neu|Erstellt ein leeres neues Dokument"
    // The part before "|" is the short hint, the rest the long one. The colour goes between them:
    // "Neu (Rot)|Erstellt ein leeres neues Dokument".
    const platform::TRvaHint parts = platform::SplitRvaHint(hint);
    struct Case
    {
        TColor color;
        std::string name;
    };
    // 0x123456 has no name and is spelt out from its lowest byte up: 0x56 = 86 red, 0x34 = 52
    // green, 0x12 = 18 blue. Different colours may share a name, as clWindow and clBtnFace do.
    const Case cases[] = {
        {0x0000FF, platform::RvaText(259)},
        {0x123456, "RGB(86,52,18)"},
        {platform::clNone, platform::RvaText(241)},
        {platform::clWindow, platform::RvaText(242)},
        {platform::clBtnFace, platform::RvaText(242)},
        {0x000000, platform::RvaText(243)},
        {0xFFFFFF, platform::RvaText(282)},
    };
    RecordingColorAction action;
    action.MessageNumber = 18;
    action.UserInterface = rvacNone;
    for (const Case &c : cases) {
        action.setColor(c.color);
        EXPECT_EQ(ColorName(c.color), c.name);
        EXPECT_EQ(action.Hint(), parts.Short + " (" + c.name + ")|" + parts.Long);
        EXPECT_EQ(action.Caption(), "&Neu");
    }
    EXPECT_EQ(platform::RvaText(259), "Rot");

    // Picker and dialog commands, or the panel's switch off: the plain hint.
    action.UserInterface = rvacAdvanced;
    action.setColor(0x0000FF);
    EXPECT_EQ(action.Hint(), hint);
    // Back to the direct mode, which would name the colour, so the plain hint below is due to the
    // switch alone.
    action.UserInterface = rvacNone;
    RVA_Settings().AddColorNameToHints = false;
    // Builds the hint again after the setting has changed.
    action.Localize();
    EXPECT_EQ(action.Hint(), hint);
    DoneRVActions();
}

TEST(RVActionColorTest, ASecondClickClosesThePickerWithoutApplyingAndAChoiceGoesToItsEditor)
{
    ColorForm f;
    int shows = 0;
    int hides = 0;
    f.action->OnShowColorPicker = [&shows](QObject *) { ++shows; };
    f.action->OnHideColorPicker = [&hides](QObject *) { ++hides; };

    f.click();
    platform::TfrmColor *picker = ColorForm::shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(f.action->ColorForm(), picker);
    EXPECT_EQ(f.action->PickerEditor(), f.first);
    // Under the button.
    EXPECT_GE(picker->geometry().top(), f.button->mapToGlobal(QPoint(0, f.button->height())).y());

    f.click();
    // Closing may take a few rounds of events, so the test waits up to two seconds.
    EXPECT_TRUE(testsupport::waitFor([] { return ColorForm::shownPicker() == nullptr; }, 2000));
    EXPECT_EQ(f.action->ColorForm(), nullptr);
    EXPECT_TRUE(f.action->applied.empty());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);

    // Opened for the first editor, then the second one became the default: the choice still
    // goes to the first.
    f.click();
    picker = ColorForm::shownPicker();
    ASSERT_NE(picker, nullptr);
    f.panel.setDefaultControl(f.second);
    auto *red = picker->findChild<platform::TColorSwatch *>(QStringLiteral("clr16"));
    ASSERT_NE(red, nullptr);
    // Confirms that the swatch found by its object name really is red before the results rely on
    // it.
    ASSERT_EQ(red->color(), 0x0000FF);
    red->click();
    ASSERT_EQ(f.action->applied.size(), 1u);
    EXPECT_EQ(f.action->applied[0].first, f.first);
    EXPECT_EQ(f.action->applied[0].second, 0x0000FF);
    EXPECT_EQ(f.action->Color(), 0x0000FF);
    // The remembered editor is dropped once the choice has been applied.
    EXPECT_EQ(f.action->PickerEditor(), nullptr);
    EXPECT_EQ(hides, 2);

    // After a choice the next click opens the picker again.
    testsupport::waitFor([] { return ColorForm::shownPicker() == nullptr; }, 2000);
    f.click();
    EXPECT_NE(ColorForm::shownPicker(), nullptr);
    // The picker was opened three times: for the closing click, for the choice and here.
    EXPECT_EQ(shows, 3);
}

TEST(RVActionColorTest, TheColourDialogOpensOnTheCurrentColourOrOnYellowForNone)
{
    ColorForm f;
    f.action->UserInterface = rvacColorDialog;
    TRvColorDialog panelDialog;
    struct Case
    {
        TColor current;
        bool panelHasDialog;
        QColor expectStart;
        bool accept;
    };
    // The middle case shows the byte order: 0x123456 starts the dialog on red 0x56, green 0x34,
    // blue 0x12. The last case uses the panel's dialog with no current colour and is cancelled,
    // which the final check relies on.
    const Case cases[] = {
        {platform::clNone, false, QColor(255, 255, 0), true},
        {0x123456, true, QColor(0x56, 0x34, 0x12), true},
        {platform::clNone, true, QColor(255, 255, 0), false},
    };
    for (const Case &c : cases) {
        f.action->applied.clear();
        f.action->current = c.current;
        f.panel.setColorDialog(c.panelHasDialog ? &panelDialog : nullptr);
        QColor started;
        // Has to be set up before trigger, which runs the dialog. The starting colour is read
        // before the test picks blue.
        testsupport::whenShown<QColorDialog>([&](QColorDialog &dialog) {
            started = dialog.currentColor();
            dialog.setCurrentColor(QColor(0, 0, 255));
            if (c.accept)
                dialog.accept();
            else
                dialog.reject();
        });
        f.action->trigger();
        EXPECT_EQ(started, c.expectStart);
        if (c.accept) {
            ASSERT_EQ(f.action->applied.size(), 1u);
            EXPECT_EQ(f.action->applied[0].first, f.first);
            // Blue, QColor(0, 0, 255), becomes 0xFF0000 because blue is the highest byte.
            EXPECT_EQ(f.action->applied[0].second, 0xFF0000);
        } else {
            EXPECT_TRUE(f.action->applied.empty());
        }
    }
    // The panel's dialog was the one shown last: it was started on yellow.
    EXPECT_EQ(panelDialog.Dialog.Color, platform::clYellow);
}
