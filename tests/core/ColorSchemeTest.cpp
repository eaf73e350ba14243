// The colour-scheme applier on a small form of stand-in controls that declare the scheme's
// properties, as the suite's controls do.
#include "core/ColorScheme.h"
#include "platform/paint/CanvasColors.h"

#include "support/TempDir.h"

#include <QColor>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace schemetest {

// The applier reaches these members through the property names, and the class name itself is
// matched against keys such as TFlatButton_Color. Gray is the designed colour that tests expect
// wherever a scheme line has no effect.
class TFlatButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color MEMBER color)
    Q_PROPERTY(QColor ColorDown MEMBER colorDown)
    Q_PROPERTY(int Round MEMBER round)
    Q_PROPERTY(int Margin MEMBER margin)
public:
    using QWidget::QWidget;
    QColor color{Qt::gray};
    QColor colorDown{Qt::gray};
    int round = 0;
    int margin = 3;
};

// A control whose colour is a BGR integer, with bevels as enumeration ordinals.
class TPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Color MEMBER color)
    Q_PROPERTY(int BevelOuter MEMBER bevelOuter)
    Q_PROPERTY(int BevelInner MEMBER bevelInner)
public:
    using QWidget::QWidget;
    // This value, 0x123456, and the bevels 2 and 1 serve as designed values: they differ from the
    // values the schemes set, so an unwanted write shows up.
    int color = 0x123456;
    int bevelOuter = 2;
    int bevelInner = 1;
};

class TsCheckBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color MEMBER color)
public:
    using QWidget::QWidget;
    QColor color{Qt::gray};
};

// No scheme key names this object. Its Gradient is reached through the Background property of the
// menu that owns it.
class ToxMenuBack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor Gradient MEMBER gradient)
public:
    using QObject::QObject;
    QColor gradient{Qt::gray};
};

class ToxPopupMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor Color MEMBER color)
    Q_PROPERTY(schemetest::ToxMenuBack *Background READ background)
public:
    // The background is a child of the menu, so Qt deletes it together with the menu.
    explicit ToxPopupMenu(QObject *parent)
        : QObject(parent)
        , back(new ToxMenuBack(this))
    {}
    ToxMenuBack *background() const { return back; }
    QColor color{Qt::gray};
    ToxMenuBack *back;
};

// A popup menu of a derived class still takes the popup-menu keys.
class TFormPopupMenu : public ToxPopupMenu
{
    Q_OBJECT
public:
    using ToxPopupMenu::ToxPopupMenu;
};

class TScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
};

} // namespace schemetest

namespace {

using namespace schemetest;

// The main form FMain001: panel "pnl" holding the flat buttons "fgo" and "fstop", a check
// box "chk", a popup menu "pop", a scroll box "box" and a plain widget "lbl".
struct MainForm
{
    // The order of creation matters: DebugOutputListsTheComponentsMet expects the names depth
    // first in exactly this order, with the panel's buttons straight after the panel. Adding,
    // renaming or reordering a control here changes that expected list.
    MainForm()
    {
        form.setObjectName(QStringLiteral("FMain001"));
        panel = new TPanel(&form);
        panel->setObjectName(QStringLiteral("pnl"));
        go = new TFlatButton(panel);
        go->setObjectName(QStringLiteral("fgo"));
        stop = new TFlatButton(panel);
        stop->setObjectName(QStringLiteral("fstop"));
        check = new TsCheckBox(&form);
        check->setObjectName(QStringLiteral("chk"));
        popup = new TFormPopupMenu(&form);
        popup->setObjectName(QStringLiteral("pop"));
        box = new TScrollBox(&form);
        box->setObjectName(QStringLiteral("box"));
        plain = new QWidget(&form);
        plain->setObjectName(QStringLiteral("lbl"));
    }

    // Parses the text and applies it to the whole form in one step. The default debug folder is a
    // path that should not exist, so only tests about the debug output pass a real one.
    void apply(std::string_view scheme, const std::string &debugFolder = "/nonexistent/")
    {
        core::ApplyColorScheme(&form, core::ColorScheme::fromText(scheme), debugFolder);
    }

    // The form owns the controls below, directly or through the panel, and deletes them when it is
    // destroyed. The pointers are therefore plain references and must not be deleted.
    QWidget form;
    TPanel *panel;
    TFlatButton *go;
    TFlatButton *stop;
    TsCheckBox *check;
    TFormPopupMenu *popup;
    TScrollBox *box;
    QWidget *plain;
};

TEST(ColorSchemeTest, ComponentKeyBeatsClassKeyInEitherOrder)
{
    // Both line orders must give the same result: fgo takes its own key, while fstop, which has
    // none, takes the class key. A fresh form for each scheme keeps colours from carrying over.
    for (const char *scheme : {"TFlatButton_Color=clRed\r\nFMain001.fgo|Color=clBlue\r\n",
                               "FMain001.fgo|Color=clBlue\r\nTFlatButton_Color=clRed\r\n"}) {
        MainForm f;
        f.apply(scheme);
        EXPECT_EQ(f.go->color, QColor(0, 0, 255)) << scheme;
        EXPECT_EQ(f.stop->color, QColor(255, 0, 0)) << scheme;
    }
}

// The lowest byte is red, so $000000FF becomes QColor(255, 0, 0) in a QColor property.
TEST(ColorSchemeTest, HexColourIsBgrOrder)
{
    MainForm f;
    f.apply("TFlatButton_ColorDown=$000000FF\nTPanel_Color=$000000FF\n");
    EXPECT_EQ(f.go->colorDown, QColor(255, 0, 0));
    // An integer colour property takes the value as the suite stores it.
    EXPECT_EQ(f.panel->color, 0x0000FF);
}

TEST(ColorSchemeTest, ColourValuesByNameNumberOrNothing)
{
    // Decimal 16711680 is $FF0000, whose only set byte is the blue one. $12345678 is readable hex,
    // but its top byte lies outside the three colour bytes and the designed colour stays.
    struct Case
    {
        const char *value;
        QColor expected; // invalid: the designed colour stays
    } cases[] = {
        {"clBtnFace", platform::toQColor(platform::clBtnFace)},
        {"CLLIME", QColor(0, 255, 0)},
        {"16711680", QColor(0, 0, 255)},
        {"clNone", QColor()},
        {"$12345678", QColor()},
        {"redish", QColor()},
        {"", QColor()},
    };
    for (const Case &c : cases) {
        MainForm f;
        f.apply(std::string("TFlatButton_Color=") + c.value);
        EXPECT_EQ(f.go->color, c.expected.isValid() ? c.expected : QColor(Qt::gray)) << c.value;
    }
}

// fstop shows which of the two class lines won, as no component key hides the result there. fgo
// shows that form, component and property names are all matched without regard to case.
TEST(ColorSchemeTest, FirstLineOfAKeyWinsAndCaseDoesNotMatter)
{
    MainForm f;
    f.apply("tflatbutton_color=clLime\nTFLATBUTTON_COLOR=clRed\nfmain001.FGO|color=clYellow\n");
    EXPECT_EQ(f.stop->color, QColor(0, 255, 0));
    EXPECT_EQ(f.go->color, QColor(255, 255, 0));
}

// A component key without a usable value does not block the class key. For the bevel, -1 counts as
// no value, so the result is the class key's 0 and not the designed 2.
TEST(ColorSchemeTest, UnparsableComponentValueFallsBackToClassKey)
{
    MainForm f;
    f.apply("FMain001.fgo|Color=reddish\nTFlatButton_Color=clRed\n"
            "FMain001.pnl|BevelOuter=-1\nTPanel_BevelOuter=0\n");
    EXPECT_EQ(f.go->color, QColor(255, 0, 0));
    EXPECT_EQ(f.panel->bevelOuter, 0);
}

// The value -1 means "leave as designed", $1 is read as hex, and 99999999999 does not fit a 32-bit
// int. BevelInner is checked as well, to show that the key touches only its own property.
TEST(ColorSchemeTest, IntegerValuesMinusOneOrTextChangeNothing)
{
    struct Case
    {
        const char *line;
        int bevelOuter;
    } cases[] = {{"TPanel_BevelOuter=0", 0},
                 {"TPanel_BevelOuter=-1", 2},
                 {"TPanel_BevelOuter=abc", 2},
                 {"TPanel_BevelOuter=$1", 1},
                 {"TPanel_BevelOuter=99999999999", 2}};
    for (const Case &c : cases) {
        MainForm f;
        f.apply(c.line);
        EXPECT_EQ(f.panel->bevelOuter, c.bevelOuter) << c.line;
        EXPECT_EQ(f.panel->bevelInner, 1) << c.line;
    }
}

// Form_Color acts as the class key of the form, and FMain001|Color, with no component part, is the
// form's own key and beats it. The colour goes into the palette's Window role, and automatic
// background filling has to be on for a child-style widget to paint it.
TEST(ColorSchemeTest, FormColourClassKeyAndFormKey)
{
    {
        MainForm f;
        f.apply("Form_Color=$00FFFFFF\n");
        EXPECT_EQ(f.form.palette().color(QPalette::Window), QColor(255, 255, 255));
        EXPECT_TRUE(f.form.autoFillBackground());
    }
    {
        MainForm f;
        f.apply("Form_Color=$00FFFFFF\nFMain001|Color=clYellow\n");
        EXPECT_EQ(f.form.palette().color(QPalette::Window), QColor(255, 255, 0));
    }
}

// The Color line for chk proves that keys do reach the check box, so its ignored Visible is a
// matter of the class. isHidden is asked because the form is never shown, and isVisible would be
// false for both controls.
TEST(ColorSchemeTest, VisibleOnlyWhereTheClassRowHasIt)
{
    MainForm f;
    f.apply("FMain001.fgo|Visible=0\nFMain001.chk|Visible=0\nFMain001.chk|Color=clRed\n");
    EXPECT_TRUE(f.go->isHidden());
    EXPECT_FALSE(f.check->isHidden());
    EXPECT_EQ(f.check->color, QColor(255, 0, 0));
}

// In Qt, setProperty with an undeclared name silently adds a dynamic property. The empty name
// lists show that this does not happen, either for a missing property of a known class or for a
// plain QWidget.
TEST(ColorSchemeTest, UnknownPropertyLeavesTheComponentAlone)
{
    MainForm f;
    f.apply("TFlatButton_ColorShadow=clRed\nTFlatButton_ROUND=4\nFMain001.lbl|Color=clRed\n");
    EXPECT_TRUE(f.go->dynamicPropertyNames().isEmpty());
    EXPECT_FALSE(f.go->property("ColorShadow").isValid());
    EXPECT_EQ(f.go->round, 4);
    EXPECT_TRUE(f.plain->dynamicPropertyNames().isEmpty());
}

// MENUPOP_Color sets the menu's own Color and FirstColor ends up in the Gradient of its background
// object. The MENU_Color line must not replace the red.
TEST(ColorSchemeTest, PopupMenuOfDerivedClassTakesColourAndGradient)
{
    MainForm f;
    f.apply("MENUPOP_Color=clRed\nFMain001.pop|FirstColor=clBlue\nMENU_Color=clLime\n");
    EXPECT_EQ(f.popup->color, QColor(255, 0, 0));
    EXPECT_EQ(f.popup->back->gradient, QColor(0, 0, 255));
}

// TScrollBox declares no Color property, so the colour is looked for in the palette of the scroll
// area's viewport.
TEST(ColorSchemeTest, ScrollBoxBackgroundIsSetDirectly)
{
    MainForm f;
    f.apply("TScrollBox_Color=clYellow\n");
    EXPECT_EQ(f.box->viewport()->palette().color(QPalette::Window), QColor(255, 255, 0));
}

TEST(ColorSchemeTest, MissingOrGarbageFileChangesNothing)
{
    testsupport::TempDir dir;
    // The explicit length of 21 is needed because the data starts with a zero byte, at which a
    // plain C string would end.
    testsupport::writeFileBytes(dir.file("garbage.SKM"),
                                std::string("\x00\xFF\xFE=\x01\r\r\n==\n|Color=\n\x80\x81", 21));
    // The third path is the folder itself, which exists but cannot be read as a file.
    for (const std::string &path : {dir.file("missing.SKM"), dir.file("garbage.SKM"), dir.path()}) {
        MainForm f;
        const QPalette before = f.form.palette();
        core::ApplyColorScheme(&f.form, core::ColorScheme::fromFile(path), dir.path());
        EXPECT_EQ(f.go->color, QColor(Qt::gray)) << path;
        EXPECT_EQ(f.panel->color, 0x123456);
        EXPECT_EQ(f.panel->bevelOuter, 2);
        EXPECT_EQ(f.form.palette(), before);
        EXPECT_FALSE(f.form.autoFillBackground());
    }
    EXPECT_TRUE(core::ColorScheme::fromFile(dir.file("missing.SKM")).empty());
}

TEST(ColorSchemeTest, DebugOutputListsTheComponentsMet)
{
    testsupport::TempDir dir;
    MainForm f;
    // The test does not create DEBUGSKIN itself. Colours must still be applied while the list is
    // written.
    f.apply("DEBUGOUTPUT\r\nTFlatButton_Color=clRed\r\n", dir.path() + "DEBUGSKIN/");
    EXPECT_EQ(testsupport::readFileBytes(dir.file("DEBUGSKIN/FMain001-DEBUG.DAT")),
              "FMain001.\r\npnl\r\nfgo\r\nfstop\r\nchk\r\npop\r\nbox\r\nlbl\r\n");
    EXPECT_EQ(f.go->color, QColor(255, 0, 0));
}

TEST(ColorSchemeTest, DebugOutputOnlyForTheExactFirstLine)
{
    // Wrong case, a later line and a leading blank each keep the list from being written, yet the
    // colour line beside them still works.
    for (const char *scheme : {"debugoutput\nTFlatButton_Color=clRed\n",
                               "TFlatButton_Color=clRed\nDEBUGOUTPUT\n",
                               " DEBUGOUTPUT\nTFlatButton_Color=clRed\n"}) {
        testsupport::TempDir dir;
        MainForm f;
        f.apply(scheme, dir.path() + "DEBUGSKIN/");
        EXPECT_FALSE(std::filesystem::exists(dir.file("DEBUGSKIN/FMain001-DEBUG.DAT"))) << scheme;
        EXPECT_EQ(f.go->color, QColor(255, 0, 0));
    }
}

} // namespace

#include "ColorSchemeTest.moc"
