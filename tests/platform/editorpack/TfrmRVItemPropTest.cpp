/*
 * Runs the item property dialog against a real editor and checks what reaches the document. The
 * fixture builds a document of four items in a fixed order, and its helpers find the picture, the
 * line and the table by index in that order. Each parameterised case pairs a function that edits
 * the dialog with one that makes the same change to a snapshot, so the document can be compared
 * with the snapshot after OK and again after undo. Within a test the calls run in the order
 * SetItem(), exec(), ApplyToEditor(), because the dialog first has to load the item under the
 * caret. The last test covers refusal, Escape and a read-only editor.
 */
#include "platform/editorpack/TfrmRVItemProp.h"

#include "platform/editorpack/TColorCombo.h"
#include "platform/richtext/RichEditor.h"

#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTextTable>

#include <functional>

namespace {

using namespace platform;

// Hands out one shared object on each call. Look compares its background by pointer, so the
// graphic given to the dialog and the one written into the expected Look have to be the same
// instance.
std::shared_ptr<const Graphic> png()
{
    static const auto graphic = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    return graphic;
}

// Everything the form may change: a picture, a line and a table.
struct Look
{
    PictureInfo picture;
    LineInfo line;
    TableProperties table;
    // A shared_ptr compares by address, not by content: an equal but separately loaded image would
    // count as a difference.
    std::shared_ptr<const Graphic> background;
    bool operator==(const Look &) const = default;
};

// Selects where caretAt() puts the caret and so which item SetItem() finds. Text is the choice
// that the dialog has to refuse.
enum class Target : std::uint8_t { Picture, Line, Table, Text };

struct ItemPropCase
{
    const char *name;
    Target target;
    // Runs while the dialog is open, just before it is accepted.
    std::function<void(TfrmRVItemProp &)> fill;
    // Makes in the expected Look the change that fill should cause in the document. Whatever it
    // leaves alone is thereby required to stay as it was.
    std::function<void(Look &)> change;
};

// Items: "Text", a picture, a line and a 2 x 2 table.
class TfrmRVItemPropTest : public ::testing::TestWithParam<ItemPropCase>
{
protected:
    void SetUp() override
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        w.addText("Text", 0, 0, true);
        PictureInfo picture;
        picture.Graphic.graphic = Graphic::fromImage(QImage(4, 4, QImage::Format_RGB32));
        w.addPicture(picture, 0, false);
        w.addLine(LineInfo{clBlue, 3, LineStyle::Dashed}, 0);
        TableProperties table;
        // Starts negative, so the table case that expects 300 has to change the sign as well as
        // the number.
        table.BestWidth = -50;
        w.addTable(2, 2, table, 0);
        // Drops the undo steps made while building the document. Without this the canUndo() checks
        // would see those steps instead of the dialog's.
        editor.clearUndo();
    }

    std::vector<RichItem> items() { return editor.richDocument().items(); }

    // Takes a snapshot of the current properties. It asks the document for its items anew on each
    // call, so it can be used before the dialog, after applying and after undo.
    Look look()
    {
        const auto all = items();
        QTextTable *t = all[3].Table;
        return {all[1].Picture,
                all[2].Line,
                editor.richDocument().tableProperties(t),
                editor.richDocument().tableBackground(t)};
    }

    // Moves the editor's caret to the item that SetItem() is to pick up. The picture is approached
    // from behind and the line from its own position, so both ways of standing at an item are
    // exercised.
    void caretAt(Target target)
    {
        QTextCursor c = editor.textCursor();
        const auto all = items();
        switch (target) {
        case Target::Picture:
            c.setPosition(all[1].Position + 1);
            break; // just after it
        case Target::Line:
            c.setPosition(all[2].Position);
            break;
        case Target::Table:
            // Rows and columns count from zero, so this is the last cell of the 2 x 2 table. The
            // table must be found from a caret inside a cell.
            c = all[3].Table->cellAt(1, 1).firstCursorPosition();
            break;
        case Target::Text:
            // Inside the word "Text", after its first letter and away from the other items.
            c.setPosition(1);
            break;
        }
        editor.setTextCursor(c);
    }

    RichEditor editor;
};

// OK applies exactly the edited properties to the item as one undo step.
TEST_P(TfrmRVItemPropTest, OkAppliesTheEditedPropertiesAsOneUndoStep)
{
    const ItemPropCase &c = GetParam();
    const Look before = look();
    caretAt(c.target);
    TfrmRVItemProp form;
    ASSERT_TRUE(form.SetItem(editor));
    // Has to be registered before exec(), which blocks until the dialog closes. The callback then
    // edits the open dialog and accepts it.
    testsupport::whenShown<TfrmRVItemProp>([&c](TfrmRVItemProp &shown) {
        c.fill(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    ASSERT_TRUE(form.ApplyToEditor(editor));
    // Starting from the old state and applying just the case's change also catches side effects: a
    // property the case does not mention must still have its old value.
    Look expected = before;
    c.change(expected);
    EXPECT_EQ(look(), expected);
    EXPECT_TRUE(editor.modified());
    editor.undo();
    EXPECT_EQ(look(), before);
    // One undo has brought back the old look, and nothing may be left to undo. A dialog that wrote
    // width, colour and padding as separate steps would fail here.
    EXPECT_FALSE(editor.canUndo());
}

// Combo boxes are set by index, so the cases also pin down the order of their entries: index 2 of
// the vertical alignment stands for AbsTop. The last case edits nothing and checks that a table
// survives the trip through the dialog unaltered.
INSTANTIATE_TEST_SUITE_P(Cases,
                         TfrmRVItemPropTest,
                         ::testing::Values(ItemPropCase{"picture size and alignment",
                                                        Target::Picture,
                                                        [](TfrmRVItemProp &f) {
                                                            f.sePictureWidth->setValue(30);
                                                            f.sePictureHeight->setValue(20);
                                                            f.cmbVAlign->setCurrentIndex(2);
                                                        },
                                                        [](Look &l) {
                                                            l.picture.Width = 30;
                                                            l.picture.Height = 20;
                                                            l.picture.VAlign
                                                                = PictureVAlign::AbsTop;
                                                        }},
                                           ItemPropCase{"picture replaced keeps its size",
                                                        Target::Picture,
                                                        [](TfrmRVItemProp &f) {
                                                            f.seSpacing->setValue(4);
                                                            // The expected Look changes the spacing and the
                                                            // graphic but neither width nor height, so a new
                                                            // picture must not bring its own size along.
                                                            f.SetNewPicture(png());
                                                        },
                                                        [](Look &l) {
                                                            l.picture.Spacing = 4;
                                                            l.picture.Graphic.graphic = png();
                                                        }},
                                           ItemPropCase{"line width and colour",
                                                        Target::Line,
                                                        [](TfrmRVItemProp &f) {
                                                            f.seLineWidth->setValue(6);
                                                            f.cmbLineColor->SetColor(clRed);
                                                        },
                                                        [](Look &l) {
                                                            l.line.Width = 6;
                                                            l.line.Color = clRed;
                                                        }},
                                           ItemPropCase{"table width borders colour and background",
                                                        Target::Table,
                                                        [](TfrmRVItemProp &f) {
                                                            // With this kind selected the typed 300 is stored as
                                                            // plain 300, whereas the table started at -50.
                                                            f.cmbTableWidthKind->setCurrentIndex(2);
                                                            f.seTableWidth->setValue(300);
                                                            f.seBorderWidth->setValue(4);
                                                            f.cmbTableColor->SetColor(clYellow);
                                                            f.seCellPadding->setValue(6);
                                                            f.SetNewTableBackground(png());
                                                        },
                                                        [](Look &l) {
                                                            l.table.BestWidth = 300;
                                                            l.table.BorderWidth = 4;
                                                            l.table.Color = clYellow;
                                                            l.table.CellPadding = 6;
                                                            l.background = png();
                                                        }},
                                           ItemPropCase{"unchanged table stays as it was",
                                                        Target::Table,
                                                        [](TfrmRVItemProp &) {},
                                                        [](Look &) {}}),
                         testsupport::namedBy(&ItemPropCase::name));

// TEST_F works on this parameterised fixture as long as the body does not call GetParam(), which
// has no value here.
TEST_F(TfrmRVItemPropTest, RefusesTextAndEscChangesNothing)
{
    caretAt(Target::Text);
    TfrmRVItemProp form;
    EXPECT_FALSE(form.SetItem(editor));
    // After a refused SetItem() the form holds no item, so applying has to report failure too.
    EXPECT_FALSE(form.ApplyToEditor(editor));

    caretAt(Target::Line);
    ASSERT_TRUE(form.SetItem(editor));
    const Look before = look();
    testsupport::whenShown<TfrmRVItemProp>([](TfrmRVItemProp &shown) {
        // Differs from the line's width of 3, so that a change slipping through Escape would show
        // up in look().
        shown.seLineWidth->setValue(9);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers the event before it returns, which is why the event may live on the
        // stack.
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(look(), before);
    EXPECT_FALSE(editor.canUndo());

    // a read-only editor is left alone
    ASSERT_TRUE(form.SetItem(editor));
    // Set directly on the form without showing it, so there is a pending edit that ApplyToEditor()
    // could write.
    form.seLineWidth->setValue(9);
    // Switched on after SetItem() has succeeded, so the refusal must come from ApplyToEditor()
    // itself.
    editor.setReadOnly(true);
    EXPECT_FALSE(form.ApplyToEditor(editor));
    EXPECT_EQ(look(), before);
}

} // namespace
