/*
 * Checks the module that holds one action object for each editor command: names, classes,
 * captions, hints, shortcuts and pictures, and the lookup of a command by its class. The tests
 * mostly walk ActionList1 and compare each action with the tables behind it, so a command that is
 * missing, registered twice or without a text is caught without being listed here.
 */
#include "editor/commands/RVActionModule.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionTable.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/RvaMessages.h"

#include <gtest/gtest.h>

#include <set>

using namespace office;

TEST(RVActionModuleTest, EveryCommandShowsTheCaptionOfItsMessageAndTheHintOfTheNext)
{
    InitRVActions();
    {
        // The module lives in an inner block so that it is destroyed before DoneRVActions ends the
        // command layer.
        TrvActionsResource module;
        module.Localize();
        ASSERT_EQ(module.ActionList1->ActionCount(), static_cast<int>(RVCommandTable().size()));
        std::set<std::string> names;
        std::set<std::string> classes;
        for (int i = 0; i < module.ActionList1->ActionCount(); ++i) {
            auto *action = qobject_cast<TrvCustomAction *>(module.ActionList1->Actions(i));
            ASSERT_NE(action, nullptr);
            const std::string name = action->objectName().toStdString();
            SCOPED_TRACE(name);
            EXPECT_TRUE(names.insert(name).second) << "named twice";
            // typeid on the dereferenced pointer yields the class of the actual object, not
            // TrvCustomAction. insert reports false for a value already in the set, which reveals
            // a class registered twice.
            EXPECT_TRUE(classes.insert(typeid(*action).name()).second) << "class twice";
            // "rvAction...1": the module's names.
            EXPECT_TRUE(name.starts_with("rvAction") && name.ends_with("1"));
            EXPECT_EQ(module.Action(name), action);
            // Captions and hints are paired by number: a command with message n takes n as caption
            // and n + 1 as hint. Both must have text.
            ASSERT_GT(action->MessageNumber, 0);
            EXPECT_EQ(action->Caption(), platform::RvaText(action->MessageNumber));
            EXPECT_EQ(action->Hint(), platform::RvaText(action->MessageNumber + 1));
            EXPECT_FALSE(action->Caption().empty());
            EXPECT_FALSE(action->Hint().empty());
        }
        EXPECT_EQ(module.Action("rvActionNone1"), nullptr);
    }
    DoneRVActions();
}

TEST(RVActionModuleTest, TheModuleGivesItsCommandsTheirShortcutsAndPictures)
{
    TrvActionsResource module;
    struct Case
    {
        const char *name;
        QKeySequence shortcut;
    };
    // The strikeout command stands for those without a shortcut: an empty key sequence is expected
    // there.
    const Case cases[] = {
        {"rvActionFontBold1", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"rvActionFontItalic1", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"rvActionFontUnderline1", QKeySequence(Qt::CTRL | Qt::Key_U)},
        {"rvActionTableSelectTable1", QKeySequence(Qt::ALT | Qt::Key_Clear)},
        {"rvActionInsertPicture1", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"rvActionItemProperties1", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"rvActionInsertPageBreak1", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"rvActionFontStrikeout1", QKeySequence()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(module.Action(c.name), nullptr);
        EXPECT_EQ(module.Action(c.name)->shortcut(), c.shortcut);
    }
    // One picture per kind, in all three lists; a disabled picture is another, paler one.
    EXPECT_EQ(module.ilNormal16.Count(), module.ilDisabled16.Count());
    EXPECT_EQ(module.ilNormal16.Count(), module.ilHot16.Count());
    std::set<int> used;
    for (int i = 0; i < module.ActionList1->ActionCount(); ++i) {
        const platform::TBasicAction *action = module.ActionList1->Actions(i);
        // A negative index means that the command has no picture. Such commands are left out of
        // the set, so they do not disturb the count below.
        if (action->ImageIndex < 0)
            continue;
        used.insert(action->ImageIndex);
        EXPECT_FALSE(action->icon().isNull());
    }
    // Commands may share a picture, as the set counts an index once. Equal sizes therefore mean
    // that there are as many different indices in use as stored pictures.
    EXPECT_EQ(static_cast<int>(used.size()), module.ilNormal16.Count());
    for (int i = 0; i < module.ilNormal16.Count(); ++i) {
        const QImage &normal = module.ilNormal16.Image(i);
        const QImage &disabled = module.ilDisabled16.Image(i);
        // The loops below read fixed coordinates from 0 to 15, so a picture of another size has to
        // end the test first.
        ASSERT_EQ(normal.size(), QSize(16, 16));
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(normal.pixel(x, y)) > 0) {
                    // Pixels that are fully transparent in the normal picture are skipped. For the
                    // others the disabled picture must be more transparent and grey, that is, have
                    // equal red, green and blue. More than 10 of the 256 pixels must be drawn.
                    ++ink;
                    EXPECT_LT(qAlpha(disabled.pixel(x, y)), qAlpha(normal.pixel(x, y)));
                    const QRgb d = disabled.pixel(x, y);
                    EXPECT_EQ(qRed(d), qGreen(d));
                    EXPECT_EQ(qGreen(d), qBlue(d));
                }
        EXPECT_GT(ink, 10) << "picture " << i << " is (nearly) empty";
    }
}

TEST(RVActionModuleTest, CommandsAreFoundByTheirExactClass)
{
    TrvActionsResource module;
    platform::TActionList *list = module.ActionList1;
    EXPECT_EQ(FindActionOfClass<TrvActionFontBold>(list), module.Action("rvActionFontBold1"));
    EXPECT_EQ(FindActionOfClass<TrvActionTableInsertRowsAbove>(list),
              module.Action("rvActionTableInsertRowsAbove1"));
    // A base class is no exact match, though every bold command derives from it.
    EXPECT_EQ(FindActionOfClass<TrvActionFontStyle>(list), nullptr);
    EXPECT_EQ(FindActionOfClass<TrvActionFontEx>(list), module.Action("rvActionFontEx1"));
    EXPECT_EQ(FindActionOfClass<TrvActionFonts>(list), module.Action("rvActionFonts1"));
    // Of two of the same class, the last in list order.
    TrvActionFontBold second;
    list->add(&second);
    EXPECT_EQ(FindActionOfClass<TrvActionFontBold>(list), &second);
    EXPECT_EQ(FindActionOfClass<TrvActionFontBold>(nullptr), nullptr);
}
