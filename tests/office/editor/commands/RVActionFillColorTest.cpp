/*
 * Runs the fill colour command and the document colour command on a real rich editor and checks
 * which styles, cells and flags they change. A fill test that expects a dialog builds a
 * FillEditor, makes a selection, queues a reaction with answer() and only then executes the
 * command, because execution returns after the dialog has closed. The reaction copies the dialog's
 * opening state into a Shown and then cancels or picks a target. Targets are told apart by tag: 1
 * the table, 2 the cells, 3 the paragraph, 4 the text.
 */
#include "support/DialogDriver.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionFillColor.h"
#include "platform/editorpack/TfrmRVFillColor.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTable.h"

#include <QTextTable>

#include <gtest/gtest.h>

using namespace office;
using platform::ItemWriter;
using platform::RichEditor;
using platform::TColor;

namespace {

// An editor with the command environment around it. The members are built before InitRVActions()
// runs, and DoneRVActions() runs before they are destroyed, so the panel and the editor exist for
// the whole time between the two calls.
struct FillEditor
{
    TRVAControlPanel panel;
    RichEditor editor;
    // Null until addTable() has run; cellColor() must not be called before that. The document owns
    // the table.
    QTextTable *table = nullptr;

    FillEditor() { InitRVActions(); }
    ~FillEditor() { DoneRVActions(); }

    // Returns the number of the new style, which the tests hand to addText() as its paragraph
    // style argument.
    int paraStyle(TColor color, platform::RVRect offsets = {})
    {
        platform::ParaStyle p;
        p.Background.Color = color;
        p.Background.BorderOffsets = offsets;
        return editor.styles().addParaStyle(p);
    }
    // The counterpart of paraStyle() for characters: the number it returns goes into the text
    // style argument of addText().
    int textStyle(TColor back)
    {
        platform::TextStyle t;
        t.BackColor = back;
        return editor.styles().addTextStyle(t);
    }
    // A 2x2 table of white cells in an aqua table, and a paragraph after it.
    void addTable()
    {
        // A default DocumentPart makes the writer append to the main text, while the {table, r, c}
        // parts below write inside one cell.
        ItemWriter w(editor.richDocument(), platform::DocumentPart{});
        platform::TableProperties properties;
        properties.Color = platform::clAqua;
        table = w.addTable(2, 2, properties, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                ItemWriter(editor.richDocument(), platform::DocumentPart{table, r, c})
                    .addText("z", 0, 0, true);
                // Reads the properties, changes the colour and writes them back, so that whatever
                // else the cell holds is kept.
                platform::CellProperties cell = editor.richDocument().cellProperties(table, r, c);
                cell.Color = platform::clWhite;
                editor.richDocument().setCellProperties(table, r, c, cell);
            }
        ItemWriter(editor.richDocument(), platform::DocumentPart{}).addText("nach", 0, 0, true);
    }
    TColor cellColor(int r, int c)
    {
        return editor.richDocument().cellProperties(table, r, c).Color;
    }
};

// What the dialog showed when it opened. The defaults differ from an answered dialog: shown stays
// false and tag stays -1, which is no target, if no dialog ever came up.
struct Shown
{
    bool shown = false;
    int tag = -1;
    bool colorGiven = false;
    TColor color = platform::clNone;
    platform::TRVBooleanRect sides;
    platform::TRVRect padding;
};

// Records how the dialog opens, then chooses `choose` (a tag; 0 cancels) with `color`.
void answer(Shown &seen, int choose = 0, TColor color = platform::clNone, QObject *context = qApp)
{
    // Must be queued before the command runs. The callback holds seen by reference, so it has to
    // outlive the dialog, whereas the choice and the colour are copied.
    testsupport::whenShown<platform::TfrmRVFillColor>(
        [&seen, choose, color](platform::TfrmRVFillColor &form) {
            // The state is copied before SelectTarget() and SetColor() can alter it, so seen
            // describes the opening and not the answer.
            seen.shown = true;
            seen.tag = form.ChosenTag();
            seen.colorGiven = form.ColorChosen();
            seen.color = form.ChosenColor();
            seen.sides = form.PaddingSides();
            seen.padding = form.Padding();
            if (choose == 0) {
                form.reject();
                return;
            }
            form.SelectTarget(choose);
            form.SetColor(color);
            form.accept();
        },
        context);
}

} // namespace

TEST(RVActionFillColorTest, TheDialogOpensOnTheTargetOfTheSelectionWithItsColour)
{
    enum class Where { Caret, SelectedText, CellBlock, WholeTable };
    struct Case
    {
        const char *name;
        Where where;
        int tag;
        TColor color;
    };
    // The word "gelb" has yellow text in a lime paragraph, so the colour proves which of the two
    // was read: a bare caret gives the paragraph's lime, selected text gives its own yellow. White
    // cells inside an aqua table separate block and table in the same way.
    const Case cases[] = {
        {"caret in plain text", Where::Caret, 3, platform::clLime},
        {"text in one style", Where::SelectedText, 4, platform::clYellow},
        {"block of white cells", Where::CellBlock, 2, platform::clWhite},
        {"the table as an item", Where::WholeTable, 1, platform::clAqua},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillEditor e;
        const int para = e.paraStyle(platform::clLime);
        const int yellow = e.textStyle(platform::clYellow);
        ItemWriter(e.editor.richDocument(), platform::DocumentPart{})
            .addText("gelb", yellow, para, true);
        e.addTable();
        switch (c.where) {
        case Where::Caret:
            e.editor.caretToStart();
            break;
        case Where::SelectedText: {
            QTextCursor cursor = e.editor.textCursor();
            cursor.setPosition(0);
            // Positions 0 to 4 span exactly the four letters of "gelb", so only one text style is
            // selected.
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            e.editor.setTextCursor(cursor);
            break;
        }
        case Where::CellBlock:
            platform::RichTable(e.editor, e.table).selectRows(0, 2);
            break;
        case Where::WholeTable:
            platform::RichTable(e.editor, e.table).selectWhole();
            break;
        }
        TrvActionFillColor fill;
        fill.setControl(&e.editor);
        Shown seen;
        // With no choice given the dialog is cancelled, and the command is still expected to
        // return true.
        answer(seen);
        ASSERT_TRUE(fill.ExecuteWith(&e.editor));
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.tag, c.tag);
        EXPECT_TRUE(seen.colorGiven);
        EXPECT_EQ(seen.color, c.color);
    }
}

TEST(RVActionFillColorTest, RedOnTheCellEntryColoursExactlyTheSelectedCellsInOneUndoStep)
{
    FillEditor e;
    ItemWriter(e.editor.richDocument(), platform::DocumentPart{}).addText("vor", 0, 0, true);
    e.addTable();
    // Drops the steps that built the document, so the single undoStep() below can only concern the
    // fill.
    e.editor.clearUndo();
    // Takes the right-hand column: cells (0, 1) and (1, 1) should turn red while column 0 stays
    // white.
    platform::RichTable(e.editor, e.table).selectColumns(1, 1);
    TrvActionFillColor fill;
    fill.setControl(&e.editor);
    Shown seen;
    answer(seen, 2, platform::clRed);
    ASSERT_TRUE(fill.ExecuteWith(&e.editor));
    EXPECT_EQ(seen.tag, 2);
    EXPECT_EQ(e.cellColor(0, 0), platform::clWhite);
    EXPECT_EQ(e.cellColor(1, 0), platform::clWhite);
    EXPECT_EQ(e.cellColor(0, 1), platform::clRed);
    EXPECT_EQ(e.cellColor(1, 1), platform::clRed);
    // One step has to restore both cells; a fill recorded cell by cell would leave one of them
    // red.
    e.editor.undoStep();
    EXPECT_EQ(e.cellColor(0, 1), platform::clWhite);
    EXPECT_EQ(e.cellColor(1, 1), platform::clWhite);
}

TEST(RVActionFillColorTest, WithNothingAllowedTheCommandOnlyBeeps)
{
    FillEditor e;
    ItemWriter(e.editor.richDocument(), platform::DocumentPart{}).addText("Text", 0, 0, true);
    e.editor.selectEverything();
    TrvActionFillColor fill;
    fill.setControl(&e.editor);
    // Clears the whole set of permitted targets, so even selected text leaves the command nothing
    // to offer.
    fill.AllowApplyingTo = 0;
    QObject watch;
    Shown seen;
    answer(seen, 0, platform::clNone, &watch);
    ASSERT_TRUE(fill.ExecuteWith(&e.editor)); // returns: no dialog waits
    // Lets pending events run first, so a dialog that was merely delayed would still be noticed.
    QApplication::processEvents();
    EXPECT_FALSE(seen.shown);
    // Still the single text style, so the command added none on the way out.
    EXPECT_EQ(e.editor.styles().TextStyles.size(), 1U);
}

TEST(RVActionFillColorTest, PaddingSidesStayUniformWhereTheParagraphsAgree)
{
    struct Case
    {
        const char *name;
        TColor secondColor;
        platform::TRVBooleanRect sides;
    };
    // The offsets are the same in both cases, {4, 1, 3, 2} against {4, 9, 3, 8}; only the second
    // colour varies. With one colour all four sides are expected to be set. With two colours only
    // the first and third are, where 4 meets 4 and 3 meets 3.
    const Case cases[] = {
        {"one colour", platform::clYellow, {true, true, true, true}},
        {"two colours", platform::clRed, {true, false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillEditor e;
        const int a = e.paraStyle(platform::clYellow, {4, 1, 3, 2});
        const int b = e.paraStyle(c.secondColor, {4, 9, 3, 8});
        ItemWriter w(e.editor.richDocument(), platform::DocumentPart{});
        w.addText("Eins", 0, a, true);
        w.addText("Zwei", 0, b, true);
        e.editor.selectEverything();
        TrvActionFillColor fill;
        fill.setControl(&e.editor);
        // Selected text opens the dialog on tag 4 in the first test; permitting the paragraph
        // alone brings it to 3 here.
        fill.AllowApplyingTo = rvafcaParagraph;
        Shown seen;
        answer(seen);
        ASSERT_TRUE(fill.ExecuteWith(&e.editor));
        EXPECT_EQ(seen.tag, 3);
        EXPECT_EQ(seen.sides, c.sides);
        // The padding numbers are those of the first paragraph in both cases, even for sides that
        // are not set.
        EXPECT_EQ(seen.padding, (platform::TRVRect{4, 1, 3, 2}));
        // A colour is preset only if the selected paragraphs share it.
        EXPECT_EQ(seen.colorGiven, c.secondColor == platform::clYellow);
    }
}

TEST(RVActionFillColorTest, TheParagraphAndTextEntriesGoThroughTheirCommands)
{
    for (const int tag : {3, 4}) {
        SCOPED_TRACE(tag);
        FillEditor e;
        const int para = e.paraStyle(platform::clNone, {2, 2, 2, 2});
        ItemWriter(e.editor.richDocument(), platform::DocumentPart{})
            .addText("Absatz", 0, para, true);
        e.editor.selectEverything();
        TrvActionFillColor fill;
        fill.setControl(&e.editor);
        Shown seen;
        answer(seen, tag, platform::clFuchsia);
        ASSERT_TRUE(fill.ExecuteWith(&e.editor));
        // The styles are looked up through the item's numbers after the run, so the check holds
        // whether the command edited a style or assigned another one.
        const platform::RichItem item = e.editor.richDocument().items().at(0);
        const platform::ParaStyle &p
            = e.editor.styles().ParaStyles.at(static_cast<std::size_t>(item.ParaNo));
        const platform::TextStyle &t
            = e.editor.styles().TextStyles.at(static_cast<std::size_t>(item.StyleNo));
        // The target that was not chosen must keep clNone, so a fill that reached both would fail
        // here.
        EXPECT_EQ(p.Background.Color, tag == 3 ? platform::clFuchsia : platform::clNone);
        EXPECT_EQ(t.BackColor, tag == 4 ? platform::clFuchsia : platform::clNone);
        if (tag == 3) {
            // The uniform padding went along: the indents make room for it.
            EXPECT_EQ(p.Background.BorderOffsets, (platform::RVRect{2, 2, 2, 2}));
            EXPECT_EQ(p.LeftIndent, 2);
        }
    }
}

TEST(RVActionFillColorTest, TheDocumentColourIsTheEditorsBackground)
{
    for (const bool savesBack : {false, true}) {
        SCOPED_TRACE(savesBack);
        FillEditor e;
        e.editor.RVFOptions = savesBack ? platform::rvfoSaveBack : 0U;
        TrvActionColor color;
        EXPECT_EQ(color.Color(), platform::clWindow);
        EXPECT_EQ(color.GetCurrentColor(e.editor), platform::clWindow);
        // No dialog is queued in this test: the colour comes from setColor() below.
        color.UserInterface = rvacNone;
        color.setColor(platform::clNavy);
        color.setControl(&e.editor);
        e.editor.setModified(false);
        ASSERT_TRUE(color.ExecuteWith(&e.editor));
        EXPECT_EQ(e.editor.backgroundColor(), platform::clNavy);
        EXPECT_EQ(color.GetCurrentColor(e.editor), platform::clNavy);
        // The colour changes in both rounds, but it counts as a modification only if the
        // background is saved with the document.
        EXPECT_EQ(e.editor.modified(), savesBack);
    }
}

TEST(RVActionFillColorTest,
     OnAReadOnlyEditorItIsDisabledAndChangesNeitherTheDocumentNorItsModifiedFlag)
{
    for (const int tag : {1, 2, 3, 4}) {
        SCOPED_TRACE(tag);
        FillEditor e;
        ItemWriter(e.editor.richDocument(), platform::DocumentPart{}).addText("vor", 0, 0, true);
        e.addTable();
        switch (tag) {
        case 1:
            platform::RichTable(e.editor, e.table).selectWhole();
            break;
        case 2:
            platform::RichTable(e.editor, e.table).selectRows(0, 2);
            break;
        default:
            e.editor.selectEverything();
            break;
        }
        // Building the document may set the flag, so it is reset before the editor is locked and
        // the snapshot is taken.
        e.editor.setModified(false);
        e.editor.setReadOnly(true);
        const std::string before = platform::SaveNative(e.editor.richDocument());
        TrvActionFillColor fill;
        fill.setControl(&e.editor);
        Shown seen;
        // A dialog shown by mistake is answered; the watch ends with the case.
        QObject watch;
        // The watch is declared after seen and therefore destroyed first, so the callback cannot
        // outlive the object it writes to.
        answer(seen, tag, platform::clRed, &watch);
        // Disabled there: no dialog offers a target it could not fill.
        fill.UpdateWith(&e.editor);
        EXPECT_FALSE(fill.isEnabled());
        EXPECT_FALSE(fill.ExecuteWith(&e.editor));
        // The second way into the command reports no result, so the snapshot and the flags below
        // have to show that it did nothing.
        fill.ExecuteTarget(&e.editor);
        EXPECT_FALSE(seen.shown);
        EXPECT_EQ(platform::SaveNative(e.editor.richDocument()), before);
        EXPECT_FALSE(e.editor.modified());
    }
}
