/*
 * Checks the popup menu that offers salutation lines built from name records and phrases.
 * FillAddressPopup puts the first ten lines into the menu. With an edit the further lines wait in
 * the choice window, which opens from the last item; without one they become sub-items of it. A
 * chosen line from the window replaces the selection in the edit, while a click on a line in the
 * menu goes to the caller's handler. The tests depend on the global address set-up, which must be
 * loaded before the menu is filled. The last test covers the start and stop of the module's hooks.
 */
#include "sending/ManySalutations.h"

#include "core/FileLinksClipboard.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExtraSetup.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "ui/FlatButton.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using widgets::TMenuItem;

// Lines "Hallo Name01," .. in the names' order, one record each.
std::string namesData(int count)
{
    // The leading zero keeps the names in order when they are sorted as text, up to 99: "Name02"
    // comes before "Name10".
    std::string data;
    for (int i = 1; i <= count; ++i)
        data += "Name" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return data;
}

// Counts from 1 and pads like namesData, so lineOf(4) is the line for the fourth record: "Hallo
// Name04,".
std::string lineOf(int i)
{
    return "Hallo Name" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",";
}

// The name goes in before the comma: "Hallo," with "Name04" gives "Hallo Name04,".
const std::vector<std::string> kPhrases{"Hallo,"};

// The default columns and full names: the global set-up that the popup reads.
class AddressPopup : public testing::Test
{
protected:
    void SetUp() override { records::AdressExtraSetup().LoadFromSetup("", ""); }
    void TearDown() override { records::AdressExtraSetup().Clear(); }

    widgets::ToxPopupMenu popup{nullptr};
    // Filled by onClick with the captions in the order of the clicks. The handler refers to this
    // fixture, so the menu must not call it after the test.
    std::vector<std::string> clicked;
    office::MenuClickHandler onClick
        = [this](TMenuItem *item) { clicked.push_back(item->Caption()); };
};

TEST_F(AddressPopup, TwelveLinesOnAnEditGiveTenItemsAndTheChoiceWindow)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("An: XXX"));
    // Selects the "XXX" at 4 to 7, the part that a chosen line has to replace.
    edit.setSelection(4, 3);
    office::FillAddressPopup(popup, &edit, namesData(12), &kPhrases, {}, onClick);

    TMenuItem *items = popup.Items();
    // Ten lines and the item for the further ones. An ASSERT, since the items are taken by index
    // below.
    ASSERT_EQ(items->Count(), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(items->Items(i)->Caption(), lineOf(i + 1));
        EXPECT_EQ(items->Items(i)->Tag, 10);
        EXPECT_TRUE(items->Items(i)->Enabled());
        EXPECT_FALSE(items->Items(i)->Bitmap().isNull());
    }
    TMenuItem *more = items->Items(10);
    EXPECT_EQ(more->Caption(), "Mehr Namen..");
    EXPECT_EQ(more->Count(), 0) << "with an edit the further lines wait for the choice window";
    EXPECT_EQ(office::ManySalutations().Lines(),
              (std::vector<std::string>{lineOf(11), lineOf(12)}));
    items->Items(3)->Click();
    EXPECT_EQ(clicked, std::vector<std::string>{lineOf(4)});

    // The user picks the second line and presses Enter.
    std::vector<std::string> shownLines;
    int shownHeight = 0;
    int itemHeight = 0;
    // The reaction has to be set up before the click: the window is shown, answered and closed
    // while Click is still running. What the checks need is copied out of the form inside the
    // callback, because the form need not exist afterwards.
    testsupport::whenShown<office::TManySalutationsFrm>([&](office::TManySalutationsFrm &form) {
        for (int i = 0; i < form.LB->count(); ++i)
            shownLines.push_back(platform::Cp1252::fromQString(form.LB->item(i)->text()));
        shownHeight = form.height();
        itemHeight = form.ItemHeight();
        form.LB->setCurrentRow(1);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
    });
    more->Click();

    EXPECT_EQ(shownLines, office::ManySalutations().Lines());
    EXPECT_GE(shownHeight, 150) << "the window keeps its smallest height";
    EXPECT_GT(itemHeight, 3);
    // "An: " stays and only the selected "XXX" is replaced.
    EXPECT_EQ(edit.text(), QStringLiteral("An: ") + QString::fromStdString(lineOf(12)));
}

// How the user leaves the choice window over lines 11 and 12, the second one chosen.
enum class Leave { Enter, DoubleClick, Button, ButtonWithoutChoice, Escape };

// One way out of the window and whether the line must then be in the edit. The name also labels
// the test case.
struct ChoiceCase
{
    const char *name;
    Leave leave;
    bool inserted;
};

class ChoiceWindow : public AddressPopup, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(ChoiceWindow, InsertsTheChosenLineOnlyWhenAccepted)
{
    QLineEdit edit(QStringLiteral("An: XXX"));
    edit.setSelection(4, 3);
    office::FillAddressPopup(popup, &edit, namesData(12), &kPhrases, {}, onClick);
    // Taken by value, so the callback does not depend on this function's variables.
    const Leave leave = GetParam().leave;
    testsupport::whenShown<office::TManySalutationsFrm>([leave](office::TManySalutationsFrm &form) {
        form.LB->setCurrentRow(1);
        switch (leave) {
        case Leave::Enter:
        // Enter and Escape take the same path and differ only in the key that is sent.
        case Leave::Escape: {
            QKeyEvent key(QEvent::KeyPress,
                          leave == Leave::Enter ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(&form, &key);
            break;
        }
        case Leave::DoubleClick: {
            // visualItemRect counts in the coordinates of the viewport, so the mouse events go to
            // the viewport and not to the list itself.
            const QPoint at = form.LB->visualItemRect(form.LB->item(1)).center();
            // A Qt item view reports a double click only on the item that was pressed before;
            // without this press the second event would count as a plain press.
            QMouseEvent press(QEvent::MouseButtonPress,
                              at,
                              form.LB->viewport()->mapToGlobal(at),
                              Qt::LeftButton,
                              Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent twice(QEvent::MouseButtonDblClick,
                              at,
                              form.LB->viewport()->mapToGlobal(at),
                              Qt::LeftButton,
                              Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(form.LB->viewport(), &press);
            QApplication::sendEvent(form.LB->viewport(), &twice);
            break;
        }
        case Leave::ButtonWithoutChoice:
            form.LB->clearSelection();
            [[fallthrough]];
        case Leave::Button:
            form.fclose->Click();
            break;
        }
    });
    popup.Items()->Items(10)->Click();
    // An unaccepted window leaves the text and the "XXX" as they were.
    EXPECT_EQ(edit.text(),
              GetParam().inserted ? QStringLiteral("An: ") + QString::fromStdString(lineOf(12))
                                  : QStringLiteral("An: XXX"));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ChoiceWindow,
                         testing::Values(ChoiceCase{"enter", Leave::Enter, true},
                                         ChoiceCase{"double click", Leave::DoubleClick, true},
                                         ChoiceCase{"insert button", Leave::Button, true},
                                         ChoiceCase{"insert button without a chosen line",
                                                    Leave::ButtonWithoutChoice,
                                                    false},
                                         ChoiceCase{"escape", Leave::Escape, false}),
                         testsupport::namedBy(&ChoiceCase::name));

TEST_F(AddressPopup, WithoutAWindowTheSubItemsStopAfterLine51)
{
    office::FillAddressPopup(popup, nullptr, namesData(70), &kPhrases, "Standard\r\nText", onClick);

    TMenuItem *items = popup.Items();
    // The standard text, ten lines and the item for the further ones. The standard text comes
    // first, is the default item and loses its line break.
    ASSERT_EQ(items->Count(), 12);
    TMenuItem *top = items->Items(0);
    EXPECT_EQ(top->Caption(), "StandardText");
    EXPECT_TRUE(top->Default());
    EXPECT_EQ(top->Tag, 10);
    TMenuItem *more = items->Items(11);
    EXPECT_EQ(more->Caption(), "Mehr Namen..");
    ASSERT_EQ(more->Count(), 42) << "lines 10 to 51";
    EXPECT_EQ(more->Items(0)->Caption(), lineOf(11));
    EXPECT_EQ(more->Items(41)->Caption(), lineOf(52));
    EXPECT_TRUE(office::ManySalutations().Lines().empty());
    // No control says it can be written to.
    EXPECT_FALSE(items->Items(1)->Enabled());
    EXPECT_FALSE(more->Items(0)->Enabled());
    // The handler is called even though the item is disabled: Click in code does not look at the
    // state.
    more->Items(0)->Click();
    EXPECT_EQ(clicked, std::vector<std::string>{lineOf(11)});
}

TEST_F(AddressPopup, ItemsAreDisabledOverAReadOnlyEdit)
{
    QLineEdit edit;
    edit.setReadOnly(true);
    office::FillAddressPopup(popup, &edit, namesData(11), &kPhrases, {}, onClick);
    // Eleven names are the smallest number that brings up the item for further lines, so both
    // kinds of item can be checked for being disabled.
    ASSERT_EQ(popup.Items()->Count(), 11);
    EXPECT_FALSE(popup.Items()->Items(0)->Enabled());
    EXPECT_FALSE(popup.Items()->Items(10)->Enabled());
}

TEST_F(AddressPopup, NothingWithoutPhrases)
{
    QLineEdit edit;
    // A null pointer for the phrases ends the filling before the standard text, so even that item
    // is missing.
    office::FillAddressPopup(popup, &edit, namesData(3), nullptr, "Standard", onClick);
    EXPECT_EQ(popup.Items()->Count(), 0);
}

TEST(AddressGridModule, StartFillsTheSlotsAndRegistersTheClipboardName)
{
    // Fills both hooks, which are global, so StopAddressGrid has to follow before other tests rely
    // on them being empty.
    office::StartAddressGrid();
    ASSERT_TRUE(office::AddressPopupHook());
    ASSERT_TRUE(office::SalutationLinesHook());
    EXPECT_EQ(office::AdressDataGridFormat(), core::ClipboardFormatByName("CF_ADRESSDATAGRIDDATA"));
    // Windows gives registered clipboard formats numbers from 0xC000 upwards.
    EXPECT_GE(office::AdressDataGridFormat(), 0xC000);
    // The name is asked for in small letters to show that its letter case does not matter.
    EXPECT_EQ(platform::ClipboardMimeType("cf_adressdatagriddata"),
              "application/x-qz-adressdatagriddata");
    std::vector<std::string> lines;
    const std::vector<std::string> phrases{"Hallo,"};
    // This test does not use the fixture, so it loads the set-up for the hook itself and clears it
    // right after.
    records::AdressExtraSetup().LoadFromSetup("", "");
    EXPECT_TRUE(office::SalutationLinesHook()("Eva\r\n", &lines, &phrases));
    records::AdressExtraSetup().Clear();
    EXPECT_EQ(lines, std::vector<std::string>{"Hallo Eva,"});
    office::StopAddressGrid();
    EXPECT_FALSE(office::AddressPopupHook());
    EXPECT_FALSE(office::SalutationLinesHook());
}

} // namespace
