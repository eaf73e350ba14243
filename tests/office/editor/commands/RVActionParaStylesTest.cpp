/*
 * Runs the paragraph commands for indents, alignment, direction, spacing, wrapping, colour and
 * tabs, and reads the result from the paragraph style. The helper struct starts the command layer,
 * adds styles and paragraphs and runs a command on its own editor. Commands assign a paragraph a
 * different style number, so the tests look up the current number after each run instead of
 * reading the style they began with. Tests of the paragraph dialog set up its answer before
 * running the command.
 */
#include "support/DialogDriver.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionParaStyles.h"
#include "platform/editorpack/TRvSpinEdit.h"
#include "platform/editorpack/TfrmRVPara.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichTable.h"

#include <QTabWidget>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace office;
using platform::ItemWriter;
using platform::ParaStyle;
using platform::RichEditor;

namespace {

// An editor with the command layer started and margins of 5; paragraphs are built by each
// test.
struct ParaEditor
{
    // The constructor body starts the command layer after panel and editor exist, and the
    // destructor body ends it before either of them is destroyed.
    TRVAControlPanel panel;
    RichEditor editor;

    ParaEditor()
    {
        InitRVActions();
        // The margin of 5 matters for hanging first lines, which may reach no further left than
        // -5.
        editor.setMargins({5, 5, 5, 5});
    }
    ~ParaEditor() { DoneRVActions(); }

    int addStyle(const std::function<void(ParaStyle &)> &change)
    {
        // Starts from a default style, so a test states only what differs. The returned number is
        // the index in ParaStyles; number 0 is there from the start and is what plain paragraphs
        // use.
        ParaStyle style;
        change(style);
        return editor.styles().addParaStyle(style);
    }
    void addParagraph(const QString &text, int paraNo)
    {
        // The zero is the text style and the final true begins a new paragraph, so successive
        // calls produce paragraphs in the order of the calls.
        ItemWriter(editor.richDocument(), platform::DocumentPart{}).addText(text, 0, paraNo, true);
    }
    std::vector<int> paraStyles()
    {
        // Only items that begin a paragraph are counted, which leaves one number per paragraph
        // even if it has several items.
        std::vector<int> numbers;
        for (const platform::RichItem &item : editor.richDocument().items())
            if (item.BeginsParagraph)
                numbers.push_back(item.ParaNo);
        return numbers;
    }
    const ParaStyle &style(int number)
    {
        // at() throws for a number without a style, so a wrong paragraph number fails the test
        // instead of reading past the end.
        return editor.styles().ParaStyles.at(static_cast<std::size_t>(number));
    }
    // Looks up the first paragraph's number anew on every call. A reference obtained before a
    // command should not be used after it, since the command may add styles.
    const ParaStyle &first() { return style(paraStyles().at(0)); }
    template<typename Action>
    void run(Action &action)
    {
        // The control is set so that the command works on this editor without focus. A true result
        // says that the command ran, not that it changed something: protected paragraphs and a
        // cancelled dialog give true as well.
        action.setControl(&editor);
        ASSERT_TRUE(action.ExecuteWith(&editor));
    }
};

} // namespace

TEST(RVActionParaStylesTest, IndentCommandsKeepTheirLimitsTheMarginAndTheBorder)
{
    struct Case
    {
        const char *name;
        bool increase;
        int leftIndent;
        int firstIndent;
        bool bordered;
        int expectLeft;
        int expectFirst;
    };
    // One step is 24. So 190 + 24 = 214 is cut to 200, and 10 - 24 ends at 0. In the hanging case
    // the left indent becomes 24 - 24 = 0, and the first line's -20 is limited to -5 by the editor
    // margin. With a border the left indent stops at the border offset of 5.
    const Case cases[] = {
        {"190 grows to the maximum", true, 190, 0, false, 200, 0},
        {"200 stays", true, 200, 0, false, 200, 0},
        {"230 falls to the maximum", true, 230, 0, false, 200, 0},
        {"10 shrinks to 0", false, 10, 0, false, 0, 0},
        {"hanging line stays inside the margin", false, 24, -20, false, 0, -5},
        {"bordered keeps clear of its border", false, 10, 0, true, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParaEditor e;
        const int para = e.addStyle([&](ParaStyle &p) {
            p.LeftIndent = c.leftIndent;
            p.FirstIndent = c.firstIndent;
            if (c.bordered) {
                p.Border.Style = platform::BorderStyle::Single;
                p.Border.Width = 1;
                p.Border.BorderOffsets = {5, 5, 5, 5};
            }
        });
        e.addParagraph("Absatz", para);
        e.editor.caretToEnd();
        // The pointer has the common base type, so one call to run serves both directions and the
        // virtual methods decide which way the indent moves.
        std::unique_ptr<TrvActionIndent> action;
        if (c.increase)
            action = std::make_unique<TrvActionIndentInc>();
        else
            action = std::make_unique<TrvActionIndentDec>();
        e.run(*action);
        EXPECT_EQ(e.first().LeftIndent, c.expectLeft);
        EXPECT_EQ(e.first().FirstIndent, c.expectFirst);
    }
}

TEST(RVActionParaStylesTest, ARightToLeftIndentChangesTheRightSide)
{
    ParaEditor e;
    const int para = e.addStyle([](ParaStyle &p) {
        p.BiDiMode = platform::TextDirection::RightToLeft;
        // The left indent of 7 is there to be noticed: in a right-to-left paragraph the step of 24
        // goes to the right indent and the 7 must survive.
        p.LeftIndent = 7;
    });
    e.addParagraph("Absatz", para);
    TrvActionIndentInc inc;
    e.run(inc);
    EXPECT_EQ(e.first().RightIndent, 24);
    EXPECT_EQ(e.first().LeftIndent, 7);
}

TEST(RVActionParaStylesTest, AnIndentChangeWithAListIsOneUndoStep)
{
    ParaEditor e;
    platform::ListStyle list;
    // Three levels leave room below level 0, so that the indent command can move the paragraph to
    // level 1 along with its left indent.
    list.Levels.resize(3);
    const int listNo = e.editor.styles().addListStyle(list);
    e.addParagraph("Punkt", 0);
    e.editor.clearUndo();
    // Applying the list is an undo step of its own, made before the indent. It serves as a marker
    // that a single undo must not reach.
    ASSERT_TRUE(platform::RichLists(e.editor).applyListStyle(listNo, 0, 1, false, false));
    TrvActionIndentInc inc;
    e.run(inc);
    EXPECT_EQ(e.first().LeftIndent, 24);
    EXPECT_EQ(e.editor.richDocument().items().at(0).List.Level, 1);
    // One undo must take back both parts, the indent from 24 to 0 and the level from 1 to 0.
    e.editor.undoStep();
    EXPECT_EQ(e.first().LeftIndent, 0);
    EXPECT_EQ(e.editor.richDocument().items().at(0).List.Level, 0);
    // Exactly one step: the list itself, applied before, is still there.
    EXPECT_EQ(e.editor.richDocument().items().at(0).List.ListNo, listNo);
    e.editor.redoStep();
    EXPECT_EQ(e.first().LeftIndent, 24);
    EXPECT_EQ(e.editor.richDocument().items().at(0).List.Level, 1);
}

TEST(RVActionParaStylesTest, RightToLeftSwapsALeftAlignmentOnce)
{
    ParaEditor e;
    e.addParagraph("Absatz", 0);
    TrvActionParaRTL rtl;
    e.run(rtl);
    const int once = e.paraStyles().at(0);
    EXPECT_EQ(e.style(once).Alignment, platform::ParaAlignment::Right);
    EXPECT_EQ(e.style(once).BiDiMode, platform::TextDirection::RightToLeft);
    rtl.UpdateWith(&e.editor);
    EXPECT_TRUE(rtl.isChecked());
    // On the second run the paragraph is already right-to-left. Swapping again would turn the
    // alignment back to the left, so the style number must stay exactly the same.
    e.run(rtl);
    EXPECT_EQ(e.paraStyles().at(0), once);
    EXPECT_EQ(e.style(once).Alignment, platform::ParaAlignment::Right);
}

TEST(RVActionParaStylesTest, TogglesSetTheirValueAndAProtectedParagraphKeepsItsStyle)
{
    // The same commands run twice, first on an ordinary paragraph and then on one whose style is
    // protected. In the protected round only the unchanged style number matters.
    for (const bool guarded : {false, true}) {
        SCOPED_TRACE(guarded);
        ParaEditor e;
        const int para = e.addStyle([&](ParaStyle &p) {
            p.Options = guarded ? platform::rvpaoStyleProtect : 0;
            // Starts with another kind of spacing so that the spacing command has to change the
            // kind as well as the value; 150 has to be read as a percentage.
            p.LineSpacingType = platform::LineSpacingKind::AtLeast;
        });
        e.addParagraph("Absatz", para);
        TrvActionAlignCenter center;
        TrvActionLineSpacing150 spacing;
        TrvActionWordWrap wrap;
        TrvActionParaColor color;
        color.UserInterface = rvacNone;
        color.setColor(platform::clYellow);
        TrvActionIndentInc inc;
        TrvActionParagraph paragraph;
        paragraph.UserInterface = false;
        // Without the dialog the command takes its values from its own fields, and this mask
        // limits it to SpaceAfter. The indent of 24 set just before it therefore has to survive.
        paragraph.ValidProperties = platform::rvppSpaceAfter;
        paragraph.SpaceAfter = 9;
        wrap.setControl(&e.editor);
        wrap.UpdateWith(&e.editor);
        EXPECT_TRUE(wrap.isChecked()); // wrapping is on
        // All commands work on the same paragraph one after another, so the checks below also show
        // that none of them undoes the result of an earlier one.
        e.run(center);
        e.run(spacing);
        e.run(wrap);
        e.run(color);
        e.run(inc);
        e.run(paragraph);
        if (guarded) {
            EXPECT_EQ(e.paraStyles(), std::vector<int>{para});
            continue;
        }
        const ParaStyle &now = e.first();
        EXPECT_EQ(now.Alignment, platform::ParaAlignment::Center);
        EXPECT_EQ(now.LineSpacing, 150);
        EXPECT_EQ(now.LineSpacingType, platform::LineSpacingKind::Percent);
        EXPECT_EQ(now.Options & platform::rvpaoNoWrap, platform::rvpaoNoWrap);
        EXPECT_EQ(now.Background.Color, platform::clYellow);
        EXPECT_EQ(now.LeftIndent, 24);
        EXPECT_EQ(now.SpaceAfter, 9);
        EXPECT_FALSE(now.Standard);
        // The switches follow the paragraph only after an update. Running the wrap command has
        // turned wrapping off, so it is now unchecked while the spacing command is checked.
        spacing.UpdateWith(&e.editor);
        wrap.UpdateWith(&e.editor);
        EXPECT_TRUE(spacing.isChecked());
        EXPECT_FALSE(wrap.isChecked());
    }
}

TEST(RVActionParaStylesTest, WordWrapIsCheckedForACellBlockUnlessNoParagraphWraps)
{
    for (const bool oneWraps : {false, true}) {
        SCOPED_TRACE(oneWraps);
        ParaEditor e;
        const int noWrap = e.addStyle([](ParaStyle &p) { p.Options = platform::rvpaoNoWrap; });
        ItemWriter w(e.editor.richDocument(), platform::DocumentPart{});
        w.addText("vor", 0, 0, true); // outside the block: wraps
        QTextTable *table = w.addTable(2, 2, {}, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // The wrapping cell is in the second row, so looking at the first cell alone would
                // give the wrong answer.
                const bool wraps = oneWraps && r == 1 && c == 0;
                ItemWriter(e.editor.richDocument(), platform::DocumentPart{table, r, c})
                    .addText("x", 0, wraps ? 0 : noWrap, true);
            }
        // Selects both rows as a block of cells. "vor" wraps but lies outside, so with no wrapping
        // cell the switch has to be unchecked in spite of it.
        platform::RichTable(e.editor, table).selectRows(0, 2);
        TrvActionWordWrap wrap;
        wrap.setControl(&e.editor);
        wrap.UpdateWith(&e.editor);
        EXPECT_EQ(wrap.isChecked(), oneWraps);
    }
}

TEST(RVActionParaStylesTest, TheParagraphDialogKeepsMixedIndentsAndTheBorderRoom)
{
    ParaEditor e;
    // Returns a style change for the given left indent; `left` is captured by value because the
    // inner function is used after the outer one has returned.
    const auto bordered = [](int left) {
        return [left](ParaStyle &p) {
            p.LeftIndent = left;
            p.Border.Style = platform::BorderStyle::Single;
            p.Border.BorderOffsets = {5, 5, 5, 5};
        };
    };
    const int a = e.addStyle(bordered(10));
    const int b = e.addStyle(bordered(30));
    e.addParagraph("Eins", a);
    e.addParagraph("Zwei", b);
    e.editor.selectEverything();
    TrvActionParagraph paragraph;
    bool leftEmpty = false;
    testsupport::whenShown<platform::TfrmRVPara>([&](platform::TfrmRVPara &form) {
        // The indents 10 and 30 differ, so the field has no single value to show. It is left
        // untouched, and on accepting each paragraph must keep its own indent. The state is noted
        // here because the form is only available while the dialog is open.
        leftEmpty = form.seLeftIndent->isIndeterminate();
        // The value is applied to both paragraphs, but each has a border offset of 5, so 0 is
        // raised to 5.
        form.seSpaceBefore->SetValue(0); // below the border's room of 5
        form.accept();
    });
    e.run(paragraph);
    EXPECT_TRUE(leftEmpty);
    const std::vector<int> now = e.paraStyles();
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(e.style(now[0]).LeftIndent, 10);
    EXPECT_EQ(e.style(now[1]).LeftIndent, 30);
    EXPECT_EQ(e.style(now[0]).SpaceBefore, 5);
    EXPECT_EQ(e.style(now[1]).SpaceBefore, 5);

    // One paragraph: its left indent set to 0 in the dialog stays clear of the border.
    e.editor.caretToStart();
    testsupport::whenShown<platform::TfrmRVPara>([&](platform::TfrmRVPara &form) {
        EXPECT_FALSE(form.seLeftIndent->isIndeterminate());
        form.seLeftIndent->SetValue(0);
        form.accept();
    });
    e.run(paragraph);
    EXPECT_EQ(e.style(e.paraStyles()[0]).LeftIndent, 5);
}

TEST(RVActionParaStylesTest, TabsChangeThroughTheDialogOnlyWithoutSpacesForTabs)
{
    for (const int spacesInTab : {0, 4}) {
        SCOPED_TRACE(spacesInTab);
        ParaEditor e;
        e.editor.styles().SpacesInTab = spacesInTab;
        const int para = e.addStyle([](ParaStyle &p) {
            p.Tabs = {{40, platform::TabAlign::Left, ""}, {80, platform::TabAlign::Left, ""}};
        });
        e.addParagraph("Tabs", para);
        TrvActionParagraph paragraph;
        bool pageEnabled = false;
        testsupport::whenShown<platform::TfrmRVPara>([&](platform::TfrmRVPara &form) {
            pageEnabled = form.pcPara->isTabEnabled(form.pcPara->indexOf(form.tsTabs));
            // Both changes are made in the form even when its tab page is disabled. With 4 spaces
            // per tab they must be ignored, leaving 40 and 80; with 0 the result is 80 and 120.
            form.DeleteTab(40);
            form.SetTab({120, 1, ""});
            form.accept();
        });
        e.run(paragraph);
        EXPECT_EQ(pageEnabled, spacesInTab == 0);
        std::vector<int> positions;
        for (const platform::RVTabInfo &tab : e.first().Tabs)
            positions.push_back(tab.Position);
        const std::vector<int> expected
            = spacesInTab == 0 ? std::vector<int>{80, 120} : std::vector<int>{40, 80};
        EXPECT_EQ(positions, expected);
    }
}

TEST(RVActionParaStylesTest, ACancelledParagraphDialogAndTheBorderCommandChangeNothing)
{
    ParaEditor e;
    e.addParagraph("Absatz", 0);
    TrvActionParagraph paragraph;
    testsupport::whenShown<platform::TfrmRVPara>([](platform::TfrmRVPara &form) {
        form.seLeftIndent->SetValue(50);
        form.reject();
    });
    e.run(paragraph);
    TrvActionParaBorder border;
    e.run(border);
    // The paragraph still uses style 0, and the style count of 1 shows that the abandoned value of
    // 50 left no unused style behind either.
    EXPECT_EQ(e.paraStyles(), std::vector<int>{0});
    EXPECT_EQ(e.editor.styles().ParaStyles.size(), 1U);
}

TEST(RVActionParaStylesTest, ColourAndPaddingRaiseTheIndentsOnTheChosenSides)
{
    ParaEditor e;
    const int para = e.addStyle([](ParaStyle &p) {
        p.LeftIndent = 20;
        p.Background.BorderOffsets = {1, 1, 1, 1};
    });
    e.addParagraph("Absatz", para);
    TrvActionParaColorAndPadding padded;
    padded.UserInterface = rvacNone;
    padded.setColor(platform::clAqua);
    // The values are left, top, right and bottom, and the flags in the next call choose the sides
    // in the same order, leaving out the right one.
    padded.SetPadding({8, 6, 4, 2});
    padded.SetPaddingSides({true, true, false, true});
    e.run(padded);
    const ParaStyle &now = e.first();
    EXPECT_EQ(now.Background.Color, platform::clAqua);
    // The right side keeps its old offset of 1 because it was not chosen; the other three take the
    // new padding.
    EXPECT_EQ(now.Background.BorderOffsets, (platform::RVRect{8, 6, 1, 2}));
    // An indent is raised only if it is smaller than the padding: 20 already exceeds 8 and stays,
    // while the spaces before and after go from 0 to 6 and 2. The right indent stays 0, as that
    // side was not chosen.
    EXPECT_EQ(now.LeftIndent, 20);
    EXPECT_EQ(now.SpaceBefore, 6);
    EXPECT_EQ(now.RightIndent, 0);
    EXPECT_EQ(now.SpaceAfter, 2);
}
