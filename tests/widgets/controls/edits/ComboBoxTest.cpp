/*
 * Drives a combo edit with synthetic key, wheel, mouse and focus events inside a shown window and
 * checks the text, item index and selection that result. A shared fixture builds the form and
 * gives the edit the focus; its helpers move the focus away and back, because completion, escape
 * and the item lookup depend on when the focus came or went. A table of short actions runs through
 * one parameterised test, and separate tests cover the popup list, the glyph, accessibility and
 * awkward input. Keys are sent without naming a widget, so the form must be active and the edit
 * focused before a test types. The popup list is fetched through the combo after it has opened,
 * since there is none while it is closed.
 */
#include "controls/edits/ComboBox.h"
#include "core/TextUtilsUi.h"

#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace widgets;
using testsupport::keyClick;

namespace {

// Sends one key click per character. Qt names letter keys by their capitals, so the key code comes
// from the upper-case letter while the event text keeps its case: 'b' goes out as Qt::Key_B with
// the text "b". No widget is passed, so the caller focuses the edit first.
void typeText(const QString &text)
{
    for (const QChar c : text)
        keyClick(static_cast<int>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

// Sends a vertical wheel turn straight to the widget, whatever has the focus. Qt counts the angle
// in eighths of a degree, so 120 is one notch of a common wheel; positive values turn away from
// the user. The pixel delta stays empty, which leaves the angle as the sole measure.
void wheel(QWidget *w, int delta)
{
    const QPoint at(5, 5);
    QWheelEvent e(QPointF(at),
                  QPointF(w->mapToGlobal(at)),
                  QPoint(),
                  QPoint(0, delta),
                  Qt::NoButton,
                  Qt::NoModifier,
                  Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// A form with a combo edit over Berlin, Bern, Bonn that has the focus, and a plain edit.
class ComboForm : public ::testing::Test
{
public:
    // Runs before each test, so tests begin with three items, empty text and the focus in the
    // combo.
    void SetUp() override
    {
        // The query consumes a recorded right-button release. One left over from an earlier test
        // would otherwise swallow the first request to open the list.
        core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON);
        // Both edits are children of the form and are deleted with it, so the raw pointers need no
        // cleanup.
        combo = new TI_CustomComboBox(&form);
        combo->Items = {"Berlin", "Bern", "Bonn"};
        other = new QLineEdit(&form);
        combo->setGeometry(10, 10, 121, 21);
        other->setGeometry(10, 40, 121, 21);
        form.setGeometry(300, 300, 200, 100);
        // Focus changes take effect only in an active window; without one the later checks would
        // mean nothing, hence a fatal assertion.
        ASSERT_TRUE(testsupport::showActive(&form));
        focusCombo();
    }
    // Focuses the combo as Tab would, which selects its whole text. Tests that need a caret
    // instead have to move it themselves.
    void focusCombo()
    {
        combo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Moves the focus to the plain edit. This makes the combo look for an item equal to its text
    // and sets the item index from the result.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Alt+Down asks for the list. The request can be refused once, when a right-button release is
    // on record.
    void openByKey() { keyClick(Qt::Key_Down, Qt::AltModifier); }

    QWidget form;
    TI_CustomComboBox *combo = nullptr;
    QLineEdit *other = nullptr;
};

// One row of the table: a start state set while the combo is unfocused, an action on the focused
// combo, and the three values expected afterwards.
struct ComboCase
{
    // Becomes part of the test name through namedBy, so it has to differ from the other rows.
    const char *name;
    int startIndex; // before the focus comes; -2: the start text instead
    // Read only if startIndex is -2; rows that start from an index leave it unused.
    const char *startText;
    std::function<void(ComboForm &)> act;
    // Compared with Text(), which holds one byte per character, as the umlaut tests show.
    const char *text;
    // -1 stands for a text that belongs to no item.
    int index;
    // Compared with the UTF-8 form of the selection, so a non-ASCII row would need another
    // encoding here than in text.
    const char *selected;
};

// Joins the form to the table; each row gets a form of its own, so no state passes from one row to
// the next.
class ComboSteps : public ComboForm, public ::testing::WithParamInterface<ComboCase>
{
};

TEST_P(ComboSteps, GiveTextIndexAndSelection)
{
    const ComboCase &c = GetParam();
    // SetUp has already focused the combo. Leaving first lets the start value be set from outside,
    // so that the next focus takes it as the text escape returns to and selects it.
    leave();
    if (c.startIndex == -2)
        combo->SetText(c.startText);
    else
        combo->SetItemIndex(c.startIndex);
    focusCombo();
    c.act(*this);
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_EQ(combo->ItemIndex(), c.index);
    EXPECT_EQ(combo->selectedText().toStdString(), c.selected);
}

// Completion starts at the third letter and selects the part it added, so the next letter replaces
// that part. "ber" gives "Berlin" with "lin" selected; a further "n" overwrites "lin", and "bern"
// now matches item 1 in full with nothing left to select. Stepping moves by one and stops at both
// ends: a step that changes the item clears the selection, while a step at an end leaves the
// selection from the focus untouched. From a text without an item, stepping down goes to index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ComboSteps,
    ::testing::Values(ComboCase{"two letters are not completed",
                                -2,
                                "",
                                [](ComboForm &) { typeText("be"); },
                                "be",
                                -1,
                                ""},
                      ComboCase{"the third letter completes the first item",
                                -2,
                                "",
                                [](ComboForm &) { typeText("ber"); },
                                "Berlin",
                                0,
                                "lin"},
                      ComboCase{"completion goes on with the next letter",
                                -2,
                                "",
                                [](ComboForm &) { typeText("bern"); },
                                "Bern",
                                1,
                                ""},
                      ComboCase{"down without an item selects the first",
                                -2,
                                "Hamburg",
                                [](ComboForm &) { keyClick(Qt::Key_Down); },
                                "Berlin",
                                0,
                                ""},
                      ComboCase{"down from a matching text goes to the next item",
                                -2,
                                "bern",
                                [](ComboForm &) { keyClick(Qt::Key_Down); },
                                "Bonn",
                                2,
                                ""},
                      ComboCase{"up at the first item stays",
                                0,
                                "",
                                [](ComboForm &) { keyClick(Qt::Key_Up); },
                                "Berlin",
                                0,
                                "Berlin"},
                      ComboCase{"down at the last item changes nothing",
                                2,
                                "",
                                [](ComboForm &) { keyClick(Qt::Key_Down); },
                                "Bonn",
                                2,
                                "Bonn"},
                      ComboCase{"a wheel notch forward goes up",
                                2,
                                "",
                                [](ComboForm &f) { wheel(f.combo, 120); },
                                "Bern",
                                1,
                                ""},
                      ComboCase{"a wheel notch back without an item selects the first",
                                -2,
                                "",
                                [](ComboForm &f) { wheel(f.combo, -120); },
                                "Berlin",
                                0,
                                ""},
                      ComboCase{"half notches add up",
                                0,
                                "",
                                [](ComboForm &f) {
                                    // Two turns of -60 sum to -120, one notch, so the index goes
                                    // from 0 to 1. If each half counted as a step, it would end at
                                    // 2.
                                    wheel(f.combo, -60);
                                    wheel(f.combo, -60);
                                },
                                "Bern",
                                1,
                                ""},
                      ComboCase{"escape returns to the text of focus time",
                                1,
                                "",
                                [](ComboForm &) {
                                    // Down moves on to "Bonn" and the letters then alter that
                                    // text; a single escape undoes both and selects the restored
                                    // "Bern" again.
                                    keyClick(Qt::Key_Down);
                                    typeText("xy");
                                    keyClick(Qt::Key_Escape);
                                },
                                "Bern",
                                1,
                                "Bern"},
                      ComboCase{"delete forgets the item",
                                1,
                                "",
                                [](ComboForm &f) {
                                    // The focus selected the whole text, and delete would empty
                                    // it. Moving the caret drops the selection, so only the "B"
                                    // goes and "ern" matches no item.
                                    f.combo->setCursorPosition(0);
                                    keyClick(Qt::Key_Delete);
                                },
                                "ern",
                                -1,
                                ""},
                      ComboCase{"enter in the open list takes its item",
                                -2,
                                "",
                                [](ComboForm &f) {
                                    // No item is current when the list opens: the first Down goes
                                    // to 0, the second to 1, and Return closes the list on "Bern".
                                    f.openByKey();
                                    keyClick(Qt::Key_Down);
                                    keyClick(Qt::Key_Down);
                                    keyClick(Qt::Key_Return);
                                    EXPECT_FALSE(f.combo->IsPopupShown());
                                },
                                "Bern",
                                1,
                                ""},
                      ComboCase{"escape in the open list keeps the text",
                                0,
                                "",
                                [](ComboForm &f) {
                                    // Down changes the edit from "Berlin" to "Bern" while the list
                                    // is open. Escape then just closes the list; it does not go
                                    // back to the text of focus time as it does with the list
                                    // closed.
                                    f.openByKey();
                                    keyClick(Qt::Key_Down);
                                    keyClick(Qt::Key_Escape);
                                    EXPECT_FALSE(f.combo->IsPopupShown());
                                },
                                "Bern",
                                1,
                                ""},
                      ComboCase{"a left release over the list takes its item",
                                -2,
                                "",
                                [](ComboForm &f) {
                                    f.openByKey();
                                    TI_PopupListBox *list = f.combo->ListBox();
                                    // Inside a lambda a failed ASSERT leaves the lambda alone, so
                                    // the checks of the calling test still run.
                                    ASSERT_NE(list, nullptr);
                                    // No press or move comes before the release, so the row is
                                    // made current by hand. The event goes to the viewport because
                                    // visualItemRect gives viewport coordinates.
                                    list->setCurrentRow(2);
                                    const QPoint at = list->visualItemRect(list->item(2)).center();
                                    testsupport::mouseEvent(
                                        list->viewport(), QEvent::MouseButtonRelease, at);
                                    EXPECT_FALSE(f.combo->IsPopupShown());
                                },
                                "Bonn",
                                2,
                                ""}),
    testsupport::namedBy(&ComboCase::name));

// The search starts behind the current item and wraps round: from index 0, 'b' finds 1, then 2,
// then 0 again. A hit changes the text with the list still closed and leaves the caret at the
// start.
TEST_F(ComboForm, SearchCharCyclesThroughTheItemsOfALetter)
{
    combo->SetItemIndex(0);
    const char *expected[] = {"Bern", "Bonn", "Berlin"};
    for (const char *item : expected) {
        EXPECT_TRUE(combo->SearchChar('b'));
        EXPECT_EQ(combo->Text(), item);
        EXPECT_EQ(combo->cursorPosition(), 0);
    }
    EXPECT_FALSE(combo->IsPopupShown());
    // no item with that letter: the list opens instead
    EXPECT_FALSE(combo->SearchChar('z'));
    EXPECT_TRUE(combo->IsPopupShown());
}

// The index depends on the items: with none left it drops to -1, even though "Bern" stays in the
// edit.
TEST_F(ComboForm, ClearEmptiesTheItemsButKeepsTheText)
{
    combo->SetItemIndex(1);
    combo->Clear();
    EXPECT_TRUE(combo->Items.empty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "Bern");
    // a new edit mask empties the text, never the items
    combo->Items = {"A"};
    combo->SetEditMask("");
    EXPECT_EQ(combo->Items.size(), 1u);
}

// Typing completes a prefix, but leaving needs the whole text to match. "bonn" finds item 2
// despite its case, while "Bon" gives -1.
TEST_F(ComboForm, LeavingFindsTheExactItemIgnoringCase)
{
    typeText("bonn");
    EXPECT_EQ(combo->ItemIndex(), 2); // completed while typing
    // Sets the lower-case text from outside, so that the lookup on leaving is tested and not the
    // completion before it.
    combo->SetText("bonn");
    leave();
    EXPECT_EQ(combo->ItemIndex(), 2);
    focusCombo();
    combo->SetText("Bon");
    leave();
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// Items hold one byte per character, with \xD6 for the capital O umlaut, while typed text arrives
// as Unicode. Completion has to match the two across case beyond ASCII, and the result takes the
// item's spelling: three typed letters find item 3 and "erreich" is selected.
TEST_F(ComboForm, UmlautsFoldWhenCompleting)
{
    combo->Items.push_back("\xD6sterreich");
    typeText(QStringLiteral("\u00F6st"));
    EXPECT_EQ(combo->Text(), "\xD6sterreich");
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->selectedText(), QStringLiteral("erreich"));
}

TEST_F(ComboForm, TheListOpensBelowWithoutTakingTheFocus)
{
    // Nine more items make twelve, well above the drop-down count of 5, so the height below is set
    // by the limit and not by the number of items.
    for (int i = 0; i < 9; ++i)
        combo->Items.push_back("Stadt " + std::to_string(i));
    combo->DropDownCount = 5;
    combo->SetItemIndex(1);
    int dropDowns = 0;
    combo->OnDropDown = [&](TI_CustomComboBox *) { ++dropDowns; };
    openByKey();
    TI_PopupListBox *list = combo->ListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dropDowns, 1);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), combo);
    EXPECT_EQ(combo->selectedText(), QStringLiteral("Bern"));
    // Uses height(), not height() - 1: the list begins on the first pixel row under the edit.
    const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
    EXPECT_EQ(list->geometry().topLeft(), below);
    EXPECT_EQ(list->width(), combo->width());
    // Five text rows plus the frame at top and bottom.
    EXPECT_EQ(list->height(), 5 * combo->ItemTextHeight() + 2 * list->FrameWidth());
    // stepping in the open list moves the edit along; the focus stays
    keyClick(Qt::Key_PageDown);
    // How far a page goes is left open; what counts is that the edit and the list agree and that
    // the step went beyond index 1.
    EXPECT_EQ(combo->ItemIndex(), list->currentRow());
    EXPECT_GT(combo->ItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), combo);

    // Another window becomes active, which closes the list. ListBox() is null afterwards, so the
    // pointer fetched above is not used again.
    QWidget elsewhere;
    elsewhere.setGeometry(600, 300, 100, 50);
    testsupport::showActive(&elsewhere);
    EXPECT_FALSE(combo->IsPopupShown());
    EXPECT_EQ(combo->ListBox(), nullptr);
}

// Calls the click handler directly, so opening and closing are tested without depending on where
// the button lies.
TEST_F(ComboForm, ButtonClickTogglesTheList)
{
    ASSERT_NE(combo->Button(), nullptr);
    EXPECT_EQ(combo->ButtonChoiceStyle(), btsCombo);
    combo->ChoiceButtonClick(combo->Button());
    EXPECT_TRUE(combo->IsPopupShown());
    combo->ChoiceButtonClick(combo->Button());
    EXPECT_FALSE(combo->IsPopupShown());
    // a click beside edit and list cancels it
    combo->ChoiceButtonClick(combo->Button());
    testsupport::mouseEvent(other, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_FALSE(combo->IsPopupShown());
}

// The first request uses up the record and opens nothing; the second finds no record and opens the
// list. This is why SetUp clears the record.
TEST_F(ComboForm, ARecordedRightButtonReleaseSwallowsTheNextOpenRequest)
{
    core::RecordMouseReleaseForTest(core::VK_RBUTTON);
    openByKey();
    EXPECT_FALSE(combo->IsPopupShown());
    openByKey();
    EXPECT_TRUE(combo->IsPopupShown());
}

TEST_F(ComboForm, HostileInputNeitherCrashesNorSticks)
{
    // With no items, steps and wheel have nowhere to go and must leave the index at -1. The failed
    // search still opens a list without rows, and Return there closes it without changing the
    // text.
    combo->Items.clear();
    keyClick(Qt::Key_Down);
    keyClick(Qt::Key_Up);
    wheel(combo, -120);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_FALSE(combo->SearchChar('a'));
    ASSERT_TRUE(combo->IsPopupShown()); // an empty list
    keyClick(Qt::Key_Down);
    keyClick(Qt::Key_Return);
    EXPECT_FALSE(combo->IsPopupShown());
    EXPECT_EQ(combo->Text(), "");

    QApplication::clipboard()->setText(QString(10000, QLatin1Char('x')));
    // "\x16" is the control character that goes with Ctrl+V. It must not end up in the text beside
    // the pasted letters.
    keyClick(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    for (char16_t c : {u'\x01', u'\x02', u'\x7f'})
        keyClick(Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    // Exactly 10000 shows both that the paste was not cut short and that the three control
    // characters were dropped.
    EXPECT_EQ(combo->Text().size(), 10000u);
    leave();
    EXPECT_EQ(combo->ItemIndex(), -1);
    // The clipboard is shared with other tests and programs, so the long text is removed again.
    QApplication::clipboard()->clear();
}

TEST_F(ComboForm, AGlyphHandlerMayResizeTheCheckGlyph)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::white);
    combo->SetCheckGlyph(glyph);
    // A wider edit leaves room for text beside the glyph of 40 pixels that the handler puts in.
    combo->setGeometry(10, 10, 200, 21);
    QApplication::processEvents();
    ASSERT_TRUE(combo->HasCheckGlyph());
    // Taken with the 16 pixel glyph, for comparison after the handler has replaced it.
    const int leftBefore = combo->TextLeft();
    std::vector<int> indexes;
    // The image comes by reference, and what the handler assigns becomes the combo's glyph. The
    // rectangle is checked against the image of that call, so the check also holds for a later
    // paint with the 40 by 12 image.
    combo->OnDrawBitmap = [&](TI_CustomComboBox *, const QRect &rect, QImage &g, int index) {
        EXPECT_EQ(rect, QRect(0, 0, g.width(), g.height()));
        indexes.push_back(index);
        g = QImage(40, 12, QImage::Format_ARGB32);
        g.fill(Qt::red);
    };
    combo->SetItemIndex(2);
    // repaint() paints at once, so the handler has run before the next line. It may run more than
    // once, so only the first index is compared.
    combo->repaint();
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes.front(), 2);
    EXPECT_EQ(combo->CheckGlyph().width(), 40);
    EXPECT_GT(combo->TextLeft(), leftBefore);
    // a handler that takes the glyph away leaves a plain edit
    combo->OnDrawBitmap = [](TI_CustomComboBox *, const QRect &, QImage &g, int) { g = QImage(); };
    combo->repaint();
    EXPECT_FALSE(combo->HasCheckGlyph());
}

} // namespace

namespace {

TEST_F(ComboForm, ScreenReadersFindTheEditAndTheList)
{
    // No accessible name is set, so the tooltip has to serve as one.
    combo->setToolTip(QStringLiteral("Ort"));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Ort"));
    // The list exists only once it is open, so its interface is queried after this step.
    openByKey();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(combo->ListBox());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Auswahlliste"));
    EXPECT_EQ(list->childCount(), 3);
}

} // namespace

namespace {

TEST_F(ComboForm, AClickThatBringsTheFocusSelectsAll)
{
    combo->SetItemIndex(1);
    leave();
    // as the window system does it: the focus first, then the press that caused it
    combo->setFocus(Qt::MouseFocusReason);
    // A press normally places the caret and drops the selection. The press that follows the focus
    // must not do so here, unlike in the plain family edit.
    testsupport::mouseClick(combo, QPoint(8, 10));
    EXPECT_EQ(combo->selectedText(), QStringLiteral("Bern"));
    // a click into the focused edit places the caret
    testsupport::mouseClick(combo, QPoint(8, 10));
    EXPECT_EQ(combo->selectedText(), QString());
}

} // namespace

namespace {

// A derived editor's hook: sees the list before it has its items.
class PreparingCombo final : public TI_CustomComboBox
{
public:
    using TI_CustomComboBox::TI_CustomComboBox;
    // -1 means the hook has not run, which tells that case apart from an empty list with 0.
    int itemsWhenPrepared = -1;
    void PreparePopupList(TI_PopupListBox *list) override
    {
        itemsWhenPrepared = list->count();
        // The name shows later that the list passed to the hook is the one that opens.
        list->setObjectName(QStringLiteral("prepared"));
    }
};

TEST(ComboList, TakesTheOwnerDrawEventsWidthAndHook)
{
    QWidget form;
    auto *combo = new PreparingCombo(&form);
    combo->setGeometry(10, 10, 121, 21);
    // The literal is split after \xE4 because a hex escape takes in as many hex digits as follow,
    // and the "c" of "ckchen" is one.
    combo->Items = {"Paket",
                    "P\xE4"
                    "ckchen",
                    "Brief"};
    // Wider than the edit's 121 pixels, so the list cannot have taken its width from the edit.
    combo->DropDownWidth = 200;
    std::vector<int> drawn;
    // Changes the height of row 1 only; the others keep the value passed in, which is checked
    // below to be the text height.
    combo->OnMeasureItem = [](TI_PopupListBox *, int index, int &height) {
        if (index == 1)
            height = 30;
    };
    combo->OnDrawItem = [&](TI_PopupListBox *, int index, QPainter &, const QRect &, bool) {
        drawn.push_back(index);
    };
    form.setGeometry(300, 300, 200, 100);
    ASSERT_TRUE(testsupport::showActive(&form));
    core::MouseButtonReleasedSinceLastQuery(core::VK_RBUTTON);
    combo->ChoiceButtonClick(combo->Button());
    TI_PopupListBox *list = combo->ListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->itemsWhenPrepared, 0);
    EXPECT_EQ(list->objectName(), QStringLiteral("prepared"));
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->width(), 200);
    EXPECT_EQ(list->FrameType(), 1);
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 30);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), combo->ItemTextHeight());
    // Rows 0 and 2 at text height, row 1 at 30, plus both frame edges. The window height therefore
    // has to sum the measured rows.
    EXPECT_EQ(list->height(), 2 * combo->ItemTextHeight() + 30 + 2 * list->FrameWidth());
    QApplication::processEvents();
    // grab() renders the viewport, which forces the draw handler to run even if the window system
    // has not asked for a paint.
    list->viewport()->grab();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 2), drawn.end());
}

} // namespace
