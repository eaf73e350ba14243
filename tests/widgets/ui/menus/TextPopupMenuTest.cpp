/*
 * Checks a text context menu against real Qt widgets: which commands it enables, what each command
 * does to text and clipboard, and how items are added, hidden and removed. A control reaches the
 * menu in one of two ways: through a popup, which also refreshes the item states, or by setting
 * PopupComponent and calling ItemClick with no window shown. Tests that open the menu run
 * processEvents before they look at the result. The clipboard is shared by the whole process, so a
 * test that depends on its earlier content sets it first.
 */
#include "ui/menus/TextPopupMenu.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "ui/SymbolDlg.h"
#include "ui/menus/MenuRouting.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace widgets;

namespace {

// Holds a factory instead of a widget because gtest copies the parameter values, which a
// unique_ptr member would forbid, and because a QWidget may only be created while a QApplication
// exists. The widget is built when the test body runs.
struct EnablingCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Expected enabled states after the popup. The matrix fills them by position, so changing this
    // order silently changes the meaning of every row.
    bool cut, copy, paste, selectAll, symbol;
};

// With a selection, the first five characters, "Hallo", are marked. Read-only does not prevent
// this, because setSelection still works on such an edit.
std::unique_ptr<QWidget> lineEdit(bool readOnly, bool selection)
{
    auto edit = std::make_unique<QLineEdit>(QStringLiteral("Hallo Welt"));
    edit->setReadOnly(readOnly);
    if (selection)
        edit->setSelection(0, 5);
    else
        edit->deselect();
    return edit;
}

class TextPopupEnabling : public testing::TestWithParam<EnablingCase>
{
};

TEST_P(TextPopupEnabling, FollowsTheControl)
{
    const EnablingCase &c = GetParam();
    // Declared before the menu, so it is destroyed after it and the menu never outlives the
    // control it was opened for.
    std::unique_ptr<QWidget> control = c.make();
    TTextoxPopupMenu menu(nullptr);
    // Start from the opposite of every expectation, so each state must be set.
    menu.CutItem()->setEnabled(!c.cut);
    menu.CopyItem()->setEnabled(!c.copy);
    menu.PasteItem()->setEnabled(!c.paste);
    menu.SelectAllItem()->setEnabled(!c.selectAll);
    menu.SymbolItem()->setEnabled(!c.symbol);
    // Has to follow the inverted states above. In the first row cut is expected off, so it starts
    // on and passes only if the popup switches it off.
    menu.PopupFor(control.get(), QPoint(100, 100));
    QApplication::processEvents();
    EXPECT_EQ(menu.CutItem()->Enabled(), c.cut);
    EXPECT_EQ(menu.CopyItem()->Enabled(), c.copy);
    EXPECT_EQ(menu.PasteItem()->Enabled(), c.paste);
    EXPECT_EQ(menu.SelectAllItem()->Enabled(), c.selectAll);
    EXPECT_EQ(menu.SymbolItem()->Enabled(), c.symbol);
    menu.Window()->hide();
}

// The rows follow one rule set: cut needs a selection and an editable control, copy needs only a
// selection, paste and symbol need only an editable control, and select all is on in each row.
INSTANTIATE_TEST_SUITE_P(
    Matrix,
    TextPopupEnabling,
    testing::Values(EnablingCase{"editable without selection",
                                 [] { return lineEdit(false, false); },
                                 false,
                                 false,
                                 true,
                                 true,
                                 true},
                    EnablingCase{"editable with selection",
                                 [] { return lineEdit(false, true); },
                                 true,
                                 true,
                                 true,
                                 true,
                                 true},
                    EnablingCase{"read only with selection",
                                 [] { return lineEdit(true, true); },
                                 false,
                                 true,
                                 false,
                                 true,
                                 false},
                    EnablingCase{"text edit with selection",
                                 [] {
                                     // QTextEdit keeps its selection in a text cursor and offers
                                     // no selectedText of its own, so this row covers a different
                                     // way of finding the selection than the line edits do.
                                     auto edit = std::make_unique<QTextEdit>();
                                     edit->setPlainText(QStringLiteral("Zeile eins"));
                                     edit->selectAll();
                                     return std::unique_ptr<QWidget>(std::move(edit));
                                 },
                                 true,
                                 true,
                                 true,
                                 true,
                                 true},
                    EnablingCase{"read only plain text edit without selection",
                                 [] {
                                     auto edit
                                         = std::make_unique<QPlainTextEdit>(QStringLiteral("abc"));
                                     edit->setReadOnly(true);
                                     return std::unique_ptr<QWidget>(std::move(edit));
                                 },
                                 false,
                                 false,
                                 false,
                                 true,
                                 false},
                    EnablingCase{"widget without readOnly counts as read only",
                                 [] {
                                     // A QLabel has no readOnly property but can have a selection,
                                     // so copy is expected on while cut, paste and symbol stay
                                     // off. The interaction flag must be set first, since a label
                                     // without text interaction ignores setSelection.
                                     auto label
                                         = std::make_unique<QLabel>(QStringLiteral("Kundennummer"));
                                     label->setTextInteractionFlags(Qt::TextSelectableByMouse);
                                     label->setSelection(0, 5);
                                     return std::unique_ptr<QWidget>(std::move(label));
                                 },
                                 false,
                                 true,
                                 false,
                                 true,
                                 false}),
    testsupport::namedBy(&EnablingCase::name));

TEST(TextPopupMenu, WithoutAControlTheItemsKeepTheirState)
{
    TTextoxPopupMenu menu(nullptr);
    menu.PasteItem()->setEnabled(false);
    menu.CopyItem()->setEnabled(true);
    // Called with no PopupComponent set. Read-only with selection length 0 would switch copy off
    // under the matrix rules, so copy staying on shows that the states were left alone and not
    // recalculated.
    menu.UpdateItems();
    EXPECT_FALSE(menu.PasteItem()->Enabled());
    EXPECT_TRUE(menu.CopyItem()->Enabled());
    EXPECT_TRUE(menu.IsReadOnly());
    EXPECT_EQ(menu.SelectionLength(), 0);
}

TEST(TextPopupMenu, ItemsLookAndGlyphs)
{
    TTextoxPopupMenu menu(nullptr);
    // Stops the test on a different count, because the loop below indexes both the items and the
    // six captions. The separator and the symbol item are included in the six.
    ASSERT_EQ(menu.StandardItemCount(), 6);
    // Captions are single-byte text, with \xFC as the u umlaut. The escape ends correctly because
    // the following "g" is not a hex digit; a letter from a to f there would be absorbed into it.
    const char *captions[]
        = {"Ausschneiden", "Kopieren", "Einf\xFCgen", "-", "Alles markieren", "Symbol einf\xFCgen"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu.Items()->Items(i)->Caption(), captions[i]);
    for (TMenuItem *item : {menu.CutItem(), menu.CopyItem(), menu.PasteItem()}) {
        EXPECT_EQ(item->Bitmap().size(), QSize(16, 16)) << item->Caption();
        EXPECT_TRUE(item->Bitmap().hasAlphaChannel());
    }
    EXPECT_TRUE(menu.SelectAllItem()->Bitmap().isNull());
    EXPECT_EQ(menu.Caption(), "Text bearbeiten");
    EXPECT_EQ(menu.Color(), 0x00FFFF);
    EXPECT_TRUE(menu.Banner().Vertical());
    EXPECT_FALSE(menu.OwnerDraw());
    // The banner's own caption is separate from the menu's.
    menu.SetBannerCaption("Nachricht");
    EXPECT_EQ(menu.Banner().Caption(), "Nachricht");
    EXPECT_EQ(menu.Caption(), "Text bearbeiten");
}

// Each command acts on a real line edit and a real text edit, and the clipboard shows it.
template<typename Edit>
void runCommands(Edit &edit, const std::function<QString()> &text)
{
    // The edit must hold "Hallo Welt" on entry, which gives the length of 10 below. The steps
    // build on each other: cut uses the selection that copy left in place, and paste then fills an
    // empty edit. The text callback hides that QLineEdit and QTextEdit name their getters
    // differently.
    TTextoxPopupMenu menu(nullptr);
    menu.PopupComponent = &edit;
    menu.ItemClick(menu.SelectAllItem());
    EXPECT_EQ(menu.SelectionLength(), 10);
    menu.ItemClick(menu.CopyItem());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hallo Welt"));
    menu.ItemClick(menu.CutItem());
    EXPECT_EQ(text(), QString());
    // Replaces the text left by copy and cut, so the paste check cannot pass on old content.
    QApplication::clipboard()->setText(QStringLiteral("Gr\u00FC\u00DFe"));
    menu.ItemClick(menu.PasteItem());
    EXPECT_EQ(text(), QStringLiteral("Gr\u00FC\u00DFe"));
    // The separator does nothing.
    menu.ItemClick(menu.SeparatorItem());
    EXPECT_EQ(text(), QStringLiteral("Gr\u00FC\u00DFe"));
}

TEST(TextPopupMenu, CommandsActOnALineEdit)
{
    QLineEdit edit(QStringLiteral("Hallo Welt"));
    runCommands(edit, [&] { return edit.text(); });
}

TEST(TextPopupMenu, CommandsActOnATextEdit)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Hallo Welt"));
    runCommands(edit, [&] { return edit.toPlainText(); });
}

TEST(TextPopupMenu, ChosenSymbolLandsInTheEditAndStaysOnTheClipboard)
{
    testsupport::TempDir dir;
    // Declared after the directory, so the scope ends before the directory object is destroyed.
    testsupport::ProgramDirScope program(dir.path());
    QLineEdit edit(QStringLiteral("Preis "));
    // Position 6 is the end of "Preis ", so the symbol is expected after the space.
    edit.setCursorPosition(6);
    TTextoxPopupMenu menu(nullptr);
    menu.PopupComponent = &edit;
    // Must be registered before the click: the text is checked as soon as ItemClick returns, so
    // the dialog has to be answered during that call.
    testsupport::whenShown<TSymbolDlg>([](TSymbolDlg &dialog) {
        // The second cell of the built-in list: "\x85" (the ellipsis).
        dialog.Grid->setCurrentCell(0, 1);
        dialog.fokClick();
    });
    menu.ItemClick(menu.SymbolItem());
    // Byte 0x85 has to arrive as U+2026, its Windows-1252 meaning. Read as Latin-1 it would become
    // a control character.
    EXPECT_EQ(edit.text(), QStringLiteral("Preis \u2026"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u2026"));
}

TEST(TextPopupMenu, CancelledSymbolDialogLeavesTextAndClipboard)
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program(dir.path());
    QLineEdit edit(QStringLiteral("Preis"));
    // Known content makes an unwanted clipboard write visible.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    TTextoxPopupMenu menu(nullptr);
    menu.PopupComponent = &edit;
    testsupport::whenShown<TSymbolDlg>([](TSymbolDlg &dialog) { dialog.FCancelClick(); });
    menu.ItemClick(menu.SymbolItem());
    EXPECT_EQ(edit.text(), QStringLiteral("Preis"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
}

// The send dialog's kind of menu: its own items after the standard ones.
class MailPopup final : public TTextoxPopupMenu
{
public:
    MailPopup()
        : TTextoxPopupMenu(nullptr)
    {}
    int updates = 0;
    // Does not call the base version, so opening this menu only counts and leaves the item states
    // as they were.
    void UpdateItems() override { ++updates; }
    void TrimOwnItems()
    {
        // Deletes from the end, so the standard items at the front keep their indexes. With
        // nothing appended the loop does not run.
        while (Items()->Count() > StandardItemCount())
            Items()->Delete(Items()->Count() - 1);
    }
};

TEST(TextPopupMenu, DescendantTrimsExactlyItsAppendedItems)
{
    MailPopup menu;
    int clicks = 0;
    TMenuItem *added = menu.AddItem("An Kunde", 7, [&](TMenuItem *) { ++clicks; });
    menu.AddItem("An Lieferant", 8, nullptr, TextMenuBitmap("UICOPYTEXT0"));
    // Six standard items plus two added ones; index 7 is therefore the second added item, the one
    // given a bitmap.
    ASSERT_EQ(menu.Items()->Count(), 8);
    EXPECT_EQ(added->Tag, 7);
    EXPECT_EQ(menu.Items()->Items(7)->Bitmap().size(), QSize(16, 16));
    added->Click();
    EXPECT_EQ(clicks, 1);
    // The override is the OnPopup handler.
    menu.Popup(50, 50);
    QApplication::processEvents();
    EXPECT_EQ(menu.updates, 1);
    menu.Window()->hide();

    menu.TrimOwnItems();
    ASSERT_EQ(menu.Items()->Count(), 6);
    // Index 5 is the last standard item, which shows that trimming stopped at the right place.
    EXPECT_EQ(menu.Items()->Items(5), menu.SymbolItem());
}

TEST(TextPopupMenu, ClearItemsEmptiesTheMenuAndVisibilityChangesNothingShown)
{
    TTextoxPopupMenu menu(nullptr);
    menu.AddItem("Eigener", 1, nullptr);
    menu.ClearItems();
    EXPECT_EQ(menu.Items()->Count(), 0);
    // The standard items still belong to the menu.
    menu.SetStandardItemsVisible(true);
    EXPECT_EQ(menu.CutItem()->Caption(), "Ausschneiden");
    menu.Popup(50, 50);
    QApplication::processEvents();
    // Making the standard items visible again does not put them back into the cleared list, so the
    // window has nothing to show.
    EXPECT_TRUE(menu.Window()->Entries().empty());
    menu.Window()->hide();
}

TEST(TextPopupMenu, HiddenStandardItemsLeaveTheSymbolItem)
{
    QLineEdit edit(QStringLiteral("x"));
    TTextoxPopupMenu menu(nullptr);
    menu.SetStandardItemsVisible(false);
    menu.PopupFor(&edit, QPoint(50, 50));
    QApplication::processEvents();
    const std::vector<TMenuItem *> entries = menu.Window()->Entries();
    // Hiding the standard items also hides the separator but spares the symbol item, although
    // StandardItemCount includes it. The assert protects the access to entries[0].
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], menu.SymbolItem());
    menu.Window()->hide();
}

TEST(TextPopupMenu, RightClickOnAnAttachedEditOpensTheMenuForIt)
{
    QLineEdit edit(QStringLiteral("Hallo"));
    edit.setReadOnly(true);
    TTextoxPopupMenu menu(nullptr);
    AttachTextPopupMenu(&edit, &menu);
    // Emits the signal Qt sends for a right click under the custom context menu policy, so no
    // mouse event is needed. The point is in the widget's own coordinates.
    emit edit.customContextMenuRequested(QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_EQ(menu.PopupComponent, &edit);
    EXPECT_TRUE(menu.Window()->isVisible());
    EXPECT_FALSE(menu.PasteItem()->Enabled());
    menu.Window()->hide();
}

TEST(TextPopupMenu, ALetterRunsItsCommandOnTheControl)
{
    QLineEdit edit(QStringLiteral("Hallo Welt"));
    // Skips the six characters of "Hallo " and selects "Welt", so copying the whole text would be
    // noticed.
    edit.setSelection(6, 4);
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    TTextoxPopupMenu menu(nullptr);
    menu.PopupFor(&edit, QPoint(50, 50));
    QApplication::processEvents();
    // "k" is the only entry starting with that letter: "Kopieren" runs at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QApplication::sendEvent(menu.Window(), &press);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Welt"));
    // The command itself closes the window, so this test needs no hide call at its end.
    EXPECT_FALSE(menu.Window()->isVisible());
}

} // namespace
