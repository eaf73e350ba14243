/*
 * Tests the menu model without painting: how colours, fonts, effects, banners and backgrounds pass
 * from a menu to its items, and how captions split into lines. Most look settings of an item carry
 * a flag saying that the value comes from the parent. Setting the value directly clears the flag,
 * and later changes from above then stop at that item, while its own sub-items take the value from
 * it. Further tests cover the standard look, colour schemes read from a file, the filter shared by
 * the main menus of a form and the list of living popup menus.
 */
#include "core/ColorScheme.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"
#include "ui/menus/MenuRouting.h"
#include "ui/menus/OxMenus.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// The parent takes over the item. The returned pointer is only for access and ends with the
// parent.
ToxMenuItem *addItem(TMenuItem *parent, const std::string &caption)
{
    auto item = std::make_unique<ToxMenuItem>();
    item->setCaption(caption);
    return static_cast<ToxMenuItem *>(parent->Add(std::move(item)));
}

// A popup menu with "A" > ("A1" > "A11", "A2") and "B".
struct Tree
{
    // The order of the members matters: they are initialised as declared, the menu needs the form,
    // and each item needs its parent to exist already.
    QWidget form;
    ToxPopupMenu *menu = new ToxPopupMenu(&form);
    ToxMenuItem *a = addItem(menu->Items(), "A");
    ToxMenuItem *a1 = addItem(a, "A1");
    ToxMenuItem *a11 = addItem(a1, "A11");
    ToxMenuItem *a2 = addItem(a, "A2");
    ToxMenuItem *b = addItem(menu->Items(), "B");
};

// Has a meta-object of its own, so its class name differs from that of ToxPopupMenu. The colour
// scheme test uses it to show that the popup keys also reach derived classes. Since it is declared
// in a source file, the generated .moc file has to be included at the end.
class PopupOfFormClass final : public ToxPopupMenu
{
    Q_OBJECT
public:
    using ToxPopupMenu::ToxPopupMenu;
};

} // namespace

struct ColorCase
{
    const char *name;
    // which item gets an explicit SubMenuColor before the menu's colour changes
    int shielded; // 0 none, 1 a, 2 a1
    // The SubMenuColor expected for each item of the tree after the menu's colour has changed.
    platform::TColor a, a1, a11, a2, b;
};

class MenuColorPropagation : public testing::TestWithParam<ColorCase>
{
};

TEST_P(MenuColorPropagation, ReachesOnlyItemsWithParentFlag)
{
    const ColorCase &c = GetParam();
    Tree t;
    // The explicit colour has to be set before the menu's colour changes; it is the cleared parent
    // flag that holds the later change off.
    if (c.shielded == 1)
        t.a->setSubMenuColor(0x111111);
    if (c.shielded == 2)
        t.a1->setSubMenuColor(0x222222);
    t.menu->setColor(0x00FFFF);
    EXPECT_EQ(t.a->SubMenuColor(), c.a);
    EXPECT_EQ(t.a1->SubMenuColor(), c.a1);
    EXPECT_EQ(t.a11->SubMenuColor(), c.a11);
    EXPECT_EQ(t.a2->SubMenuColor(), c.a2);
    EXPECT_EQ(t.b->SubMenuColor(), c.b);
}

// In the last case a1 has 0x222222 of its own and a11 follows it, while a, a2 and b take the
// menu's 0xFFFF. In the middle case the colour of a covers a1, a11 and a2, and only b follows the
// menu.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    MenuColorPropagation,
    testing::Values(
        ColorCase{"no explicit colour", 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        ColorCase{
            "top item set shields its subtree", 1, 0x111111, 0x111111, 0x111111, 0x111111, 0xFFFF},
        ColorCase{
            "inner item set shields below it", 2, 0xFFFF, 0x222222, 0x222222, 0xFFFF, 0xFFFF}),
    testsupport::namedBy(&ColorCase::name));

TEST(MenuModel, ColorChangeVisitsItemsDepthFirst)
{
    Tree t;
    // Each item's colour is taken from its parent at the time it is visited: a sub-item
    // visited before its parent would still see the old colour.
    t.menu->setColor(0x0000FF);
    EXPECT_EQ(t.a11->SubMenuColor(), 0x0000FF);
    t.menu->setColor(0x00FF00);
    EXPECT_EQ(t.a11->SubMenuColor(), 0x00FF00);
    // Receiving a colour from above must not count as setting one, or the second change would no
    // longer arrive.
    EXPECT_TRUE(t.a11->ParentSubMenuColor());
}

TEST(MenuModel, ParentFontTakesParentsSubMenuFontOrTheMenusFont)
{
    Tree t;
    platform::Font menuFont;
    menuFont.setName("Arial");
    menuFont.setHeight(-15);
    t.menu->setFont(menuFont);
    platform::Font sub;
    sub.setName("Courier New");
    sub.setHeight(-20);
    // This is the font for the entries below a. It does not touch the font of a itself, and it
    // clears the flag that ties it to the menu.
    t.a->setSubMenuFont(sub);
    EXPECT_FALSE(t.a->ParentSubMenuFont());

    platform::Font own;
    own.setName("Verdana");
    // Both items first get a font of their own, so that switching the parent flag back on has
    // something to replace.
    t.a1->setFont(own);
    t.b->setFont(own);
    EXPECT_FALSE(t.a1->ParentFont());
    EXPECT_EQ(t.a1->Font().Name(), "Verdana");

    // Switching the flag on copies the font at once: a1 gets the sub-menu font of a, Courier New
    // at -20. Further down, b sits at the top level and gets the menu's Arial at -15.
    t.a1->setParentFont(true);
    EXPECT_TRUE(t.a1->ParentFont());
    EXPECT_EQ(t.a1->Font().Name(), "Courier New");
    EXPECT_EQ(t.a1->Font().Height(), -20);

    t.b->setParentFont(true);
    EXPECT_EQ(t.b->Font().Name(), "Arial");
    EXPECT_EQ(t.b->Font().Height(), -15);
}

TEST(MenuModel, ParentFont3DTakesTheParentsEffect)
{
    Tree t;
    t.a->setSubMenuFont3D(ox3Shadow);
    EXPECT_EQ(t.a1->Font3D(), ox3Shadow);
    t.a1->setFont3D(ox3Raised);
    EXPECT_FALSE(t.a1->ParentFont3D());
    t.menu->setFont3D(ox3Inset);
    EXPECT_EQ(t.a1->Font3D(), ox3Raised);
    // Back on the parent's effect, a1 takes the shadow set on a and not the menu's inset, because
    // a no longer follows the menu here.
    t.a1->setParentFont3D(true);
    EXPECT_EQ(t.a1->Font3D(), ox3Shadow);
    EXPECT_EQ(t.b->Font3D(), ox3Inset);
}

TEST(MenuModel, BannerAndBackgroundAreCopiedDownUnlessSetOnTheItem)
{
    Tree t;
    t.menu->Banner().setColor(0x123456);
    t.menu->Background().setGradient(0x654321);
    EXPECT_EQ(t.a11->SubMenuBanner().Color(), 0x123456);
    EXPECT_EQ(t.a11->SubMenuBackground().Gradient(), 0x654321);
    // Changing one part of the banner detaches the whole banner. That is why a1 keeps the colour
    // 0x123456 when the menu's banner turns to 0xABCDEF, while a still follows. The new caption is
    // passed on to a11.
    t.a1->SubMenuBanner().setCaption("Eigenes");
    EXPECT_FALSE(t.a1->ParentSubMenuBanner());
    t.menu->Banner().setColor(0xABCDEF);
    EXPECT_EQ(t.a->SubMenuBanner().Color(), 0xABCDEF);
    EXPECT_EQ(t.a1->SubMenuBanner().Color(), 0x123456);
    EXPECT_EQ(t.a11->SubMenuBanner().Caption(), "Eigenes");
}

struct LinesCase
{
    const char *name;
    const char *caption;
    int count;
    const char *added;
    const char *after;
};

class MenuCaptionLines : public testing::TestWithParam<LinesCase>
{
};

// The lines are a view of the caption, split at "||", so adding a line changes the caption itself.
TEST_P(MenuCaptionLines, CountAndAppend)
{
    const LinesCase &c = GetParam();
    ToxMenuItem item;
    item.setCaption(c.caption);
    EXPECT_EQ(item.Lines().Count(), c.count);
    item.Lines().Add(c.added);
    EXPECT_EQ(item.Caption(), c.after);
}

// An empty caption counts as no lines, not as one empty line; adding "x" therefore gives "x" and
// not "||x".
INSTANTIATE_TEST_SUITE_P(Cases,
                         MenuCaptionLines,
                         testing::Values(LinesCase{"two lines", "a||b", 2, "c", "a||b||c"},
                                         LinesCase{"one line", "a", 1, "b", "a||b"},
                                         LinesCase{"empty caption", "", 0, "x", "x"}),
                         testsupport::namedBy(&LinesCase::name));

TEST(MenuModel, LinesEditInPlaceAndStayWithin255Characters)
{
    ToxMenuItem item;
    item.setCaption("a||b||c");
    EXPECT_EQ(item.Lines().Strings(1), "b");
    item.Lines().Put(1, "B");
    item.Lines().Delete(0);
    EXPECT_EQ(item.Caption(), "B||c");
    // 300 characters, the separator and the old "B||c" make 306, which is cut to 255.
    item.Lines().Insert(0, std::string(300, 'x'));
    EXPECT_EQ(item.Caption().size(), 255u);
    item.Lines().Clear();
    EXPECT_EQ(item.Caption(), "");
    EXPECT_THROW(item.Lines().Strings(0), std::out_of_range);
}

TEST(MenuModel, StandardLookHasTheTablesValues)
{
    QWidget form;
    ToxPopupMenu popup(&form);
    ApplyStandardMenuLook(popup, "Text bearbeiten");
    EXPECT_FALSE(popup.OwnerDraw());
    EXPECT_EQ(popup.Font().Name(), "Tahoma");
    EXPECT_EQ(popup.Font().Height(), -11);
    EXPECT_EQ(popup.Font().Charset(), 0);
    EXPECT_EQ(popup.Font().Color(), platform::clWindowText);
    EXPECT_EQ(popup.Font().Style(), 0u);
    EXPECT_EQ(popup.Options(), oxmCustomFont | oxmBanner | oxmBackground | oxmMultiLine);
    EXPECT_EQ(popup.Color(), 0x00FFFF);
    EXPECT_EQ(popup.Style(), oxmWin95);
    EXPECT_EQ(popup.Banner().Font().Name(), "Tahoma");
    EXPECT_EQ(popup.Banner().Font().Color(), platform::clWhite);
    EXPECT_EQ(popup.Banner().Font().Height(), -11);
    EXPECT_EQ(popup.Banner().Color(), 0x808080);
    EXPECT_EQ(popup.Banner().Gradient(), 0xFFFFFF);
    EXPECT_EQ(popup.Banner().Font3D(), ox3Normal);
    EXPECT_TRUE(popup.Banner().Vertical());
    EXPECT_EQ(popup.Banner().Style(), oxmSolid);
    EXPECT_EQ(popup.Banner().Width(), 17);
    EXPECT_EQ(popup.Caption(), "Text bearbeiten");
    EXPECT_EQ(popup.Background().Style(), oxmHorzGradient);
    EXPECT_EQ(popup.Background().Gradient(), 0xFFFBF0);
    EXPECT_EQ(popup.SelectionStyle(), oxmNormSel);

    ToxMenu main(&form);
    // The optional arguments replace the defaults checked above: the colour 0x0080FF for 0x00FFFF,
    // true for the Win97 style and 9 for the font size.
    ApplyStandardMenuLook(main, "Plugin", 0x0080FF, true, 9);
    EXPECT_EQ(main.Style(), oxmWin97);
    EXPECT_EQ(main.Color(), 0x0080FF);
    EXPECT_EQ(main.Font().Size(), 9);
    EXPECT_EQ(main.Banner().Font().Name(), "Arial");
}

TEST(MenuModel, DefaultsOfANewMenuAndItem)
{
    ToxPopupMenu popup(nullptr);
    EXPECT_EQ(popup.Style(), oxmWin95);
    EXPECT_EQ(popup.Options(), unsigned(oxmMultiLine));
    EXPECT_EQ(popup.Color(), platform::clMenu);
    EXPECT_EQ(popup.Banner().Width(), 17);
    EXPECT_FALSE(popup.Banner().Vertical());
    EXPECT_EQ(popup.Banner().Font().Name(), "Arial");
    EXPECT_EQ(popup.Banner().Font().Size(), 8);
    EXPECT_EQ(popup.Background().Gradient(), 0xFFFFFF);
    ToxMenuItem item;
    EXPECT_TRUE(item.ParentFont() && item.ParentFont3D() && item.ParentSubMenuFont()
                && item.ParentSubMenuFont3D() && item.ParentSubMenuBanner()
                && item.ParentSubMenuBackground() && item.ParentSubMenuColor());
    // An item without a parent has nothing to take a colour from and shows the system's menu
    // colour.
    EXPECT_EQ(item.SubMenuColor(), platform::clMenu);
}

TEST(MenuModel, LookChangesMarkThePopupModified)
{
    ToxPopupMenu popup(nullptr);
    // Clears the flag before each change, since otherwise the first change would make the later
    // checks pass. The text names the failing change.
    const auto check = [&](const std::function<void()> &change, const char *what) {
        popup.Data().setModified(false);
        change();
        EXPECT_TRUE(popup.Data().Modified) << what;
    };
    check([&] { popup.setStyle(oxmWin97); }, "style");
    check([&] { popup.setOptions(oxmBanner); }, "options");
    check([&] { popup.setColor(0x123); }, "colour");
    // The font, the banner and the background are changed through their own objects, which have to
    // report back to the popup.
    check([&] { popup.Font().setHeight(-20); }, "font");
    check([&] { popup.Banner().setWidth(30); }, "banner");
    check([&] { popup.Background().setStyle(oxmVertGradient); }, "background");
}

struct SchemeCase
{
    const char *name;
    int kind; // 0 popup, 1 derived popup, 2 main menu
    const char *scheme;
    platform::TColor color;
    platform::TColor gradient;
};

class MenuColorScheme : public testing::TestWithParam<SchemeCase>
{
};

TEST_P(MenuColorScheme, SetsColorAndBackgroundGradientFromTheFile)
{
    const SchemeCase &c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("s.SKM"), c.scheme);
    QWidget form;
    // The object names of form and menu build the key "FMain.pop|Color" that the last case uses.
    form.setObjectName("FMain");
    TCustomOxMenu *menu = nullptr;
    if (c.kind == 0)
        menu = new ToxPopupMenu(&form);
    else if (c.kind == 1)
        menu = new PopupOfFormClass(&form);
    else
        menu = new ToxMenu(&form);
    menu->setObjectName("pop");
    core::ApplyColorScheme(&form, core::ColorScheme::fromFile(dir.file("s.SKM")), dir.path());
    EXPECT_EQ(menu->Color(), c.color);
    EXPECT_EQ(menu->Background().Gradient(), c.gradient);
}

// Colours are stored as 0xBBGGRR, so clRed is 0x0000FF and clNavy 0x800000. A main menu reads the
// MENU_ keys and ignores MENUPOP_Color. A key for a single component wins over the class key, and
// without a FirstColor the gradient keeps its default 0xFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    MenuColorScheme,
    testing::Values(SchemeCase{"popup menu",
                               0,
                               "MENUPOP_Color=clRed\r\nMENUPOP_FirstColor=$00123456\r\n",
                               0x0000FF,
                               0x123456},
                    SchemeCase{"derived popup menu",
                               1,
                               "MENUPOP_Color=clLime\r\nMENUPOP_FirstColor=clBlue\r\n",
                               0x00FF00,
                               0xFF0000},
                    SchemeCase{
                        "main menu",
                        2,
                        "MENU_Color=clAqua\r\nMENU_FirstColor=clSilver\r\nMENUPOP_Color=clRed\r\n",
                        0xFFFF00,
                        0xC0C0C0},
                    SchemeCase{"component key",
                               0,
                               "MENUPOP_Color=clRed\r\nFMain.pop|Color=clNavy\r\n",
                               0x800000,
                               0xFFFFFF}),
    testsupport::namedBy(&SchemeCase::name));

TEST(MenuModel, TwoMainMenusOfAFormShareOneFilterThatGoesWithTheSecond)
{
    QWidget form;
    auto *first = new ToxMenu(&form);
    auto *second = new ToxMenu(&form);
    TMenuFormSubclass *subclass = TMenuFormSubclass::Find(&form);
    ASSERT_NE(subclass, nullptr);
    EXPECT_EQ(first->FormSubclass(), subclass);
    EXPECT_EQ(second->FormSubclass(), subclass);
    EXPECT_EQ(subclass->RefCount(), 2);
    // The filter counts its users: deleting the first menu takes the count from 2 to 1 and leaves
    // the filter in place, and deleting the second removes it from the form.
    delete first;
    EXPECT_EQ(TMenuFormSubclass::Find(&form), subclass);
    EXPECT_EQ(subclass->RefCount(), 1);
    delete second;
    EXPECT_EQ(TMenuFormSubclass::Find(&form), nullptr);
}

TEST(MenuModel, PopupMenusAreListedWhileTheyLive)
{
    // Counted relative to this number, as other popup menus may already be alive. New menus are
    // appended, so the first one lands at index before.
    const std::size_t before = LivePopupMenus().size();
    {
        ToxPopupMenu one(nullptr);
        ToxPopupMenu two(nullptr);
        ASSERT_EQ(LivePopupMenus().size(), before + 2);
        EXPECT_EQ(LivePopupMenus()[before], &one);
    }
    EXPECT_EQ(LivePopupMenus().size(), before);
}

TEST(MenuModel, GradientColorRejectsIndexesOutsideTheTable)
{
    TGradient gradient;
    gradient.setStartColor(0xFFFFFF);
    gradient.setEndColor(0x000000);
    EXPECT_EQ(gradient.GetColor(0), 0xFFFFFF);
    EXPECT_NO_THROW(gradient.GetColor(gradient.Count() - 1));
    EXPECT_THROW(gradient.GetColor(gradient.Count()), std::out_of_range);
    EXPECT_THROW(gradient.GetColor(-1), std::out_of_range);
    // EXPECT_THROW cannot look at the message, so the same call is made again here. Should nothing
    // be thrown, this block passes silently and the check above fails instead.
    try {
        gradient.GetColor(gradient.Count());
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "Index out of range");
    }
}

#include "MenuModelTest.moc"
