/*
 * Checks how menus answer typed keys, first as plain functions and then on live windows. The table
 * tests pass captions and a key to PopupMenuChar or ProcessMenuChar and unpack the 32-bit result
 * into a code and an entry index. The later tests build real menus, send key events to their
 * windows and look at the recorded clicks, the active entry and whether the window is still
 * visible. Other tests cover hints and help, entry geometry, accessible names, popup alignment and
 * the style that is not owner drawn. Qt events are processed after showing a menu and after a key,
 * before the state is read.
 */
#include "ui/menus/MenuRouting.h"
#include "support/CaseNames.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/MenuPaint.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// The result packs the code into the upper 16 bits and the index into the lower 16, so 0x00020001
// means code 2 and index 1.
int codeOf(std::uint32_t result)
{
    return static_cast<int>(result >> 16);
}
int indexOf(std::uint32_t result)
{
    return static_cast<int>(result & 0xFFFF);
}

} // namespace

// One call of PopupMenuChar: texts holds the entries by position, and hilite is the index of the
// current entry, or -1 when none is current.
struct PopupCharCase
{
    const char *name;
    std::vector<std::string> texts;
    int hilite;
    char key;
    int code;
    int index;
};

class PopupMenuCharTable : public testing::TestWithParam<PopupCharCase>
{
};

TEST_P(PopupMenuCharTable, Result)
{
    const PopupCharCase &c = GetParam();
    const std::uint32_t r = PopupMenuChar(c.texts, c.hilite, c.key);
    EXPECT_EQ(codeOf(r), c.code);
    // An ignored key picks no entry, so the index in such a row is only a filler and is not
    // compared.
    if (c.code != MNC_IGNORE) {
        EXPECT_EQ(indexOf(r), c.index);
    }
}

// A single match executes, several matches only select. The search starts behind hilite and wraps:
// with "Oben" and "Offen", -1 gives 0, 0 gives 1 and 1 gives 0 again. An empty text stands for a
// disabled entry; it keeps its position but takes no part, so "Oben" then counts as the only
// match. The umlaut row pairs the single bytes C4 and E4, the upper and lower case of one letter
// in Latin-1, so folding case for ASCII alone would fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    PopupMenuCharTable,
    testing::Values(
        PopupCharCase{
            "first o selects the first", {"Oben", "Offen", "Sichern"}, -1, 'o', MNC_SELECT, 0},
        PopupCharCase{
            "second o selects the next", {"Oben", "Offen", "Sichern"}, 0, 'o', MNC_SELECT, 1},
        PopupCharCase{
            "o after the last wraps", {"Oben", "Offen", "Sichern"}, 1, 'O', MNC_SELECT, 0},
        PopupCharCase{"s executes at once", {"Oben", "Offen", "Sichern"}, 0, 's', MNC_EXECUTE, 2},
        PopupCharCase{"disabled never matches", {"Oben", "", "Sichern"}, -1, 'o', MNC_EXECUTE, 0},
        PopupCharCase{"stripped tags match",
                      {StripHtmlTags("<b>Sichern</b>"), "Oben"},
                      -1,
                      's',
                      MNC_EXECUTE,
                      0},
        PopupCharCase{"access key mark is no letter",
                      {MenuCharText("&Kopieren"), MenuCharText("Einf&&gen")},
                      -1,
                      'k',
                      MNC_EXECUTE,
                      0},
        PopupCharCase{"umlaut without case", {"\xC4ndern", "Oben"}, -1, '\xE4', MNC_EXECUTE, 0},
        PopupCharCase{"no match ignores", {"Oben", "Offen"}, -1, 'x', MNC_IGNORE, 0}),
    testsupport::namedBy(&PopupCharCase::name));

// Unlike the popup rows there is no separate highlight index here; each entry carries its own
// state in the optional flags behind its text.
struct MainCharCase
{
    const char *name;
    std::vector<MenuCharEntry> entries;
    char key;
    int code;
    int index;
};

class ProcessMenuCharTable : public testing::TestWithParam<MainCharCase>
{
};

TEST_P(ProcessMenuCharTable, Result)
{
    const MainCharCase &c = GetParam();
    const std::uint32_t r = ProcessMenuChar(c.entries, c.key);
    EXPECT_EQ(codeOf(r), c.code);
    // Only selecting and executing name an entry, so the index is left unchecked for MNC_CLOSE as
    // well as MNC_IGNORE.
    if (c.code == MNC_SELECT || c.code == MNC_EXECUTE) {
        EXPECT_EQ(indexOf(r), c.index);
    }
}

// Access keys are weighed before first letters: 's' runs entry 2, "&Schließen", although "Sichern"
// and "Speichern &unter" also begin with that letter. First letters count only if no entry has the
// key as access key. A disabled one is enough to prevent the fallback, which is why 'd' closes the
// menu instead of running "Drucken". A doubled ampersand is a literal character, so 'b' finds just
// "&Bild" at index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ProcessMenuCharTable,
    testing::Values(
        MainCharCase{"one access key executes", {{"&Datei"}, {"&Suchen"}}, 's', MNC_EXECUTE, 1},
        MainCharCase{"access key before first letter",
                     {{"Sichern"}, {"Speichern &unter"}, {"&Schlie\xDF\x65n"}},
                     's',
                     MNC_EXECUTE,
                     2},
        MainCharCase{
            "two access keys select the first", {{"&Oben"}, {"&Offen"}}, 'o', MNC_SELECT, 0},
        MainCharCase{"two access keys then the next",
                     {{"&Oben", true, true}, {"&Offen"}, {"&Ort"}},
                     'o',
                     MNC_SELECT,
                     1},
        MainCharCase{
            "only disabled access key closes", {{"&Datei", false}, {"Drucken"}}, 'd', MNC_CLOSE, 0},
        MainCharCase{"disabled and enabled access key",
                     {{"&Datei", false}, {"&Drucken"}},
                     'd',
                     MNC_EXECUTE,
                     1},
        MainCharCase{"no access key falls back to first letters",
                     {{"Oben"}, {"Sichern"}},
                     's',
                     MNC_EXECUTE,
                     1},
        MainCharCase{
            "disabled first letter closes", {{"Oben", false}, {"Offen"}}, 'o', MNC_CLOSE, 0},
        MainCharCase{
            "double ampersand is no access key", {{"A&&B"}, {"&Bild"}}, 'b', MNC_EXECUTE, 1},
        MainCharCase{"nothing matches", {{"&Oben"}}, 'x', MNC_IGNORE, 0}),
    testsupport::namedBy(&MainCharCase::name));

namespace {

// The help hook and the application hint outlive a single test, and a hook may refer to a test's
// local variables. Resetting both here keeps them from reaching the next test, also when an ASSERT
// leaves the test early. Declare it before the popup, so that it is destroyed after the popup has
// been hidden.
struct HookScope
{
    ~HookScope()
    {
        SetMenuHelpHook({});
        SetApplicationHint(std::string());
    }
};

// A popup menu shown offscreen with "Oben", "Offen", "Sichern", a disabled "Schließen"
// and a bold "<b>Tabelle</b>".
struct ShownPopup
{
    ShownPopup()
    {
        ApplyStandardMenuLook(menu, "Text bearbeiten");
        // The letter e is written as \x65 because a hex escape takes in every hex digit that
        // follows; "\xDFen" would read the e as part of the number.
        for (const char *caption :
             {"Oben", "Offen", "Sichern", "Schlie\xDF\x65n", "<b>Tabelle</b>"}) {
            auto item = std::make_unique<ToxMenuItem>();
            item->setCaption(caption);
            // Add takes over the item, so the handler is attached through the pointer it returns.
            TMenuItem *raw = menu.Items()->Add(std::move(item));
            // The handler keeps this, so a ShownPopup must stay where it was built and not be
            // copied or moved. It records the raw caption, markup included.
            raw->OnClick = [this](TMenuItem *sender) { clicked.push_back(sender->Caption()); };
        }
        // Positions follow the caption list: 3 is "Schließen", 2 is "Sichern" and 1 is "Offen".
        // The tests below rely on these numbers.
        menu.Items()->Items(3)->setEnabled(false);
        menu.Items()->Items(2)->Hint = "Speichert den Text";
        menu.Items()->Items(1)->HelpContext = 4711;
        menu.Popup(100, 100);
        QApplication::processEvents();
    }
    ~ShownPopup() { menu.Window()->hide(); }

    // Sends the press straight to the menu window, so the test does not depend on keyboard focus.
    // Letters need text; navigation keys such as Down leave it empty.
    void type(int key, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(menu.Window(), &press);
        QApplication::processEvents();
    }
    // Translates Qt's active action back into an item position, or -1 if it belongs to no item.
    int active()
    {
        QAction *action = menu.Window()->activeAction();
        for (int i = 0; i < menu.Items()->Count(); ++i)
            if (menu.Items()->Items(i)->Action == action)
                return i;
        return -1;
    }

    ToxPopupMenu menu{nullptr};
    std::vector<std::string> clicked;
};

} // namespace

TEST(MenuRouting, PopupLettersSelectThenExecuteOnARealMenu)
{
    ShownPopup p;
    ASSERT_TRUE(p.menu.Window()->isVisible());
    // The disabled entry yields an empty text and the bold one loses its tags, the same form that
    // the popup table uses as input.
    EXPECT_EQ(p.menu.CaptionTexts(),
              (std::vector<std::string>{"Oben", "Offen", "Sichern", "", "Tabelle"}));
    // Two entries begin with o, so each press only moves the selection and nothing is clicked. The
    // t below has one match and therefore runs it and closes the menu.
    p.type(Qt::Key_O, "o");
    EXPECT_EQ(p.active(), 0);
    p.type(Qt::Key_O, "o");
    EXPECT_EQ(p.active(), 1);
    EXPECT_TRUE(p.clicked.empty());
    p.type(Qt::Key_T, "t"); // the bold caption matches on its text
    EXPECT_EQ(p.clicked, std::vector<std::string>{"<b>Tabelle</b>"});
    EXPECT_FALSE(p.menu.Window()->isVisible());
}

// "Sichern" and "Schließen" share their first letter. Since the second is disabled, one match
// remains and a single press executes instead of selecting.
TEST(MenuRouting, DisabledEntryNeverMatchesAndSExecutesSichern)
{
    ShownPopup p;
    p.type(Qt::Key_S, "s");
    EXPECT_EQ(p.clicked, std::vector<std::string>{"Sichern"});
}

TEST(MenuRouting, DeletingAnEntryWhileShownLeavesTheMenuUsable)
{
    ShownPopup p;
    // Down makes entry 0 the active one, so the deletion hits exactly the entry that the window is
    // pointing at. The repaint then has to cope without it, and "Sichern" must still answer after
    // moving from index 2 to 1.
    p.type(Qt::Key_Down);
    p.menu.Items()->Delete(0);
    p.menu.Window()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(p.menu.Window()->Entries().size(), 4u);
    p.type(Qt::Key_S, "s");
    EXPECT_EQ(p.clicked, std::vector<std::string>{"Sichern"});
}

TEST(MenuRouting, HintFollowsTheHoveredEntryAndF1GoesToTheHelpHook)
{
    HookScope scope;
    std::vector<int> contexts;
    SetMenuHelpHook([&](int context) { contexts.push_back(context); });
    ShownPopup p;
    // Nothing is active at first, so three presses lead to entries 0, 1 and 2.
    p.type(Qt::Key_Down);
    p.type(Qt::Key_Down);
    p.type(Qt::Key_Down);
    ASSERT_EQ(p.active(), 2);
    EXPECT_EQ(ApplicationHint(), "Speichert den Text");
    // Entry 1 has no hint, so the previous text must be cleared and not just left standing. It
    // does have the help context 4711, which F1 passes to the hook.
    p.type(Qt::Key_Up);
    EXPECT_EQ(ApplicationHint(), "");
    p.type(Qt::Key_F1);
    EXPECT_EQ(contexts, std::vector<int>{4711});
    EXPECT_TRUE(p.menu.Window()->isVisible());

    SetMenuHelpHook([](int) {}); // as the program installs it
    p.type(Qt::Key_F1);
    EXPECT_TRUE(p.menu.Window()->isVisible());
    // With a hook that does nothing, F1 must neither close the menu nor open a dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MenuRouting, EntriesAreMeasuredByTheMenuAndStartAtItsEdge)
{
    ShownPopup p;
    TMenuWindow *window = p.menu.Window();
    int y = 0;
    for (int i = 0; i < p.menu.Items()->Count(); ++i) {
        TMenuItem *item = p.menu.Items()->Items(i);
        // MeasureMenuItem takes no item argument; the entry to measure is set in the menu data
        // beforehand.
        p.menu.Data().CurrentItem = item;
        TMeasureItemStruct m;
        platform::Canvas canvas;
        MeasureMenuItem(p.menu.Data(), canvas, m);
        const platform::Rect r = window->EntryRect(item);
        EXPECT_EQ(r.Left, 0) << i;
        EXPECT_EQ(r.Top, y) << i;
        EXPECT_EQ(r.Height(), m.itemHeight) << i;
        // A lower bound is enough for the width, while the height must match exactly because each
        // top edge is the sum of the heights above it.
        EXPECT_GE(r.Width(), m.itemWidth + CheckMarkWidth()) << i;
        y += r.Height();
    }
    // The window is exactly as high as its entries together, which leaves no room for a frame or
    // margin above or below.
    EXPECT_EQ(window->height(), y);
}

TEST(MenuRouting, EntriesHaveAccessibleNamesWithoutAmpersandAndTags)
{
    ToxPopupMenu menu(nullptr);
    for (const char *caption : {"&Kopieren", "<b>Fett</b>"}) {
        auto item = std::make_unique<ToxMenuItem>();
        item->setCaption(caption);
        menu.Items()->Add(std::move(item));
    }
    menu.Popup(50, 50);
    QApplication::processEvents();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu.Window());
    ASSERT_NE(iface, nullptr);
    // Checked with ASSERT because the lines below dereference children 0 and 1. More children are
    // allowed.
    ASSERT_GE(iface->childCount(), 2);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Kopieren"));
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name), QStringLiteral("Fett"));
    EXPECT_EQ(iface->child(0)->role(), QAccessible::MenuItem);
    menu.Window()->hide();
}

TEST(MenuRouting, PopupAlignmentAndOnPopup)
{
    ToxPopupMenu menu(nullptr);
    auto item = std::make_unique<ToxMenuItem>();
    item->setCaption("Eins");
    menu.Items()->Add(std::move(item));
    int popups = 0;
    menu.OnPopup = [&](ToxPopupMenu *) { ++popups; };
    menu.Alignment = ToxPopupMenu::paRight;
    menu.Popup(400, 100);
    QApplication::processEvents();
    EXPECT_EQ(popups, 1);
    // QRect::right() is the last column inside the rectangle, one less than left plus width. A
    // popup aligned right at x = 400 thus ends in column 399.
    EXPECT_EQ(menu.Window()->geometry().right() + 1, 400);
    EXPECT_FALSE(menu.Data().Modified);
    menu.Window()->hide();
}

// The keys are sent one after the other to the same open menu; clicked lists the raw captions
// expected afterwards, ampersands included.
struct DropDownCase
{
    const char *name;
    std::vector<QString> keys;
    std::vector<std::string> clicked;
    bool stillOpen;
};

class MainMenuDropDownKeys : public testing::TestWithParam<DropDownCase>
{
};

TEST_P(MainMenuDropDownKeys, OnARealMenu)
{
    const DropDownCase &c = GetParam();
    QMainWindow form;
    ToxMenu menu(&form);
    ApplyStandardMenuLook(menu, "Editor");
    auto file = std::make_unique<ToxMenuItem>();
    file->setCaption("&Datei");
    TMenuItem *fileItem = menu.Items()->Add(std::move(file));
    std::vector<std::string> clicked;
    for (const char *caption :
         {"&Neu", "&Offen", "&Ort", "Speichern &unter", "&Speichern", "&Drucken", "Beenden"}) {
        auto item = std::make_unique<ToxMenuItem>();
        item->setCaption(caption);
        TMenuItem *raw = fileItem->Add(std::move(item));
        raw->OnClick = [&](TMenuItem *sender) { clicked.push_back(sender->Caption()); };
    }
    // Index 5 is "&Drucken", the only entry with d as access key, so that key has just a disabled
    // target.
    fileItem->Items(5)->setEnabled(false);
    QApplication::processEvents(); // the entries follow the added items
    ASSERT_EQ(form.menuBar()->actions().size(), 1);
    EXPECT_EQ(form.menuBar()->actions()[0]->text(), QStringLiteral("&Datei"));
    TMenuWindow *dropDown = fileItem->SubMenu;
    ASSERT_NE(dropDown, nullptr);
    // Opens the submenu directly, without going through the menu bar.
    dropDown->popup(QPoint(10, 30));
    QApplication::processEvents();
    for (const QString &key : c.keys) {
        // The key code is the same for all letters and only the text differs, so these cases pass
        // only if routing goes by the text of the event.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, key);
        QApplication::sendEvent(dropDown, &press);
        QApplication::processEvents();
    }
    EXPECT_EQ(clicked, c.clicked);
    EXPECT_EQ(dropDown->isVisible(), c.stillOpen);
    if (c.stillOpen) {
        ASSERT_NE(dropDown->activeAction(), nullptr);
        // Index 2 fits the one row that stays open: the first o selects "&Offen" at 1, the second
        // "&Ort" at 2. Another row with stillOpen set would need its own expected index.
        EXPECT_EQ(dropDown->activeAction(), fileItem->Items(2)->Action);
    }
    dropDown->hide();
}

// The key s executes at once because "Speichern &unter" has u as its access key, and b reaches
// "Beenden" by its first letter since no entry marks a b.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    MainMenuDropDownKeys,
    testing::Values(DropDownCase{"access key executes", {"s"}, {"&Speichern"}, false},
                    DropDownCase{
                        "two access keys select the first then the next", {"o", "o"}, {}, true},
                    DropDownCase{"only disabled access key closes", {"d"}, {}, false},
                    DropDownCase{"first letter without access key", {"b"}, {"Beenden"}, false}),
    testsupport::namedBy(&DropDownCase::name));

TEST(MenuRouting, NormalStyleLeavesTheEntriesToQt)
{
    ToxPopupMenu menu(nullptr);
    ApplyStandardMenuLook(menu, "Text");
    auto item = std::make_unique<ToxMenuItem>();
    item->setCaption("Eins");
    menu.Items()->Add(std::move(item));
    // Set after the standard look, so that the normal style is tested against a menu that already
    // has that look applied.
    menu.setStyle(oxmNormal);
    EXPECT_FALSE(menu.ItemsOwnerDrawn());
    menu.Popup(50, 50);
    QApplication::processEvents();
    const QImage image = menu.Window()->grab().toImage();
    // Qt's frame and face, not the banner and the yellow background
    EXPECT_NE(image.pixel(5, image.height() / 2) | 0xFF000000u, qRgb(0x80, 0x80, 0x80));
    // Setting the top byte makes the pixel opaque like the value from qRgb, so that a difference
    // in alpha alone cannot make the comparison pass.
    EXPECT_NE(image.pixel(image.width() - 3, image.height() / 2) | 0xFF000000u, qRgb(255, 255, 0));
    menu.Window()->hide();
}
