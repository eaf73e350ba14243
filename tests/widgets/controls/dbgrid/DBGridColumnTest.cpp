/*
 * Checks how a grid column decides between its own values and those it takes from the grid or the
 * field. A column marks what was set on it in AssignedValues; where a bit is missing, the value is
 * looked up at the grid or the field on reading. The tests change one side and read the other,
 * then cover default widths, copying, resetting and rebuilding the collection through a callback.
 * Most of them bind a small table first, because captions and widths depend on the fields.
 */
#include "GridFixture.h"

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Members are destroyed in reverse order, so the grid goes before the source and the source before
// the table. Keep the declaration order, since the source is built from the table's pointer and
// the grid is given the source's address.
struct Bound
{
    std::unique_ptr<platform::MemTable> table = gridtest::makeResultTable(3);
    TDataSource source{table.get()};
    TI_DBGrid grid;
    Bound()
    {
        grid.resize(600, 200);
        grid.setDataSource(&source);
    }
};

} // namespace

TEST(DBGridColumn, UnassignedColumnsFollowTheGridFont)
{
    Bound b;
    gridtest::addResultColumns(b.grid);
    TColumn *column = b.grid.Columns()[1];
    platform::Font font = b.grid.Font();
    font.setName("Arial");
    font.setSize(12);
    b.grid.setFont(font);
    EXPECT_EQ(column->Font().Name(), "Arial");
    EXPECT_EQ(column->Font().Size(), 12);
    EXPECT_FALSE(column->AssignedValues() & apFont);
    // Changing the column's own font assigns it; the grid's font no longer reaches it.
    column->Font().setStyle(platform::fsBold);
    // Font() hands out the column's own font object, and a change made through it is enough to set
    // the bit. The font is assigned as a whole: only the style was touched, yet the name stays
    // Arial when the grid turns to Verdana.
    EXPECT_TRUE(column->AssignedValues() & apFont);
    font.setName("Verdana");
    b.grid.setFont(font);
    EXPECT_EQ(column->Font().Name(), "Arial");
}

TEST(DBGridColumn, AssignedTitleFontKeepsItsNameButFollowsTheTitleSize)
{
    Bound b;
    gridtest::addResultColumns(b.grid);
    TColumn *column = b.grid.Columns()[0];
    // The test needs a column whose title font is already assigned. Without that bit the name
    // would follow the grid too, and the check for Tahoma would mean nothing.
    ASSERT_TRUE(column->AssignedValues() & apTitleFont);
    platform::Font title = b.grid.TitleFont();
    title.setName("Verdana");
    title.setSize(14);
    b.grid.setTitleFont(title);
    EXPECT_EQ(column->Title().Font().Name(), "Tahoma");
    // The size is the one part of an assigned title font that still comes from the grid, while
    // name and color stay the column's own.
    EXPECT_EQ(column->Title().Font().Size(), 14);
    EXPECT_EQ(platform::ColorToRGB(column->Title().Font().Color()), 0xFFFFFFu);
}

TEST(DBGridColumn, HiddenWidthDependsOnColumnLines)
{
    Bound b;
    gridtest::addResultColumns(b.grid);
    TColumn *column = b.grid.Columns()[2];
    column->setVisible(false);
    b.grid.setOptions(b.grid.Options() | dgColLines);
    // A hidden column reports -1 while the grid draws column lines and 0 when it does not, so its
    // width must be read again after the options change.
    EXPECT_EQ(column->Width(), -1);
    b.grid.setOptions(b.grid.Options() & ~dgColLines);
    EXPECT_EQ(column->Width(), 0);

    TColumn *fresh = b.grid.Columns().Add();
    fresh->setFieldName("ADRESSORT");
    // 0 and -1 are the widths a hidden column reports. Setting them does not count as an
    // assignment, so a width read from a hidden column and written back leaves the default in
    // force.
    fresh->SetWidth(0);
    fresh->SetWidth(-1);
    EXPECT_FALSE(fresh->AssignedValues() & apWidth);
    fresh->SetWidth(77);
    EXPECT_TRUE(fresh->AssignedValues() & apWidth);
    EXPECT_EQ(fresh->Width(), 77);
}

TEST(DBGridColumn, DefaultWidths)
{
    TColumn lone(nullptr);
    // With no collection, and so no grid or field, the default width is a fixed 64. A column whose
    // field does not exist falls back to the same number, and its caption to the field name.
    EXPECT_EQ(lone.DefaultWidth(), 64);

    Bound b;
    TColumn *missing = b.grid.Columns().Add();
    missing->setFieldName("GIBTESNICHT");
    EXPECT_EQ(missing->Field(), nullptr);
    EXPECT_EQ(missing->DefaultWidth(), 64);
    EXPECT_EQ(missing->Title().Caption(), "GIBTESNICHT");

    TColumn *indexed = b.grid.Columns().Add();
    indexed->setFieldName("BETRAG");
    indexed->Title().setCaption("Ein langer Titel");
    b.grid.setOptions(b.grid.Options() | dgTitles | dgTitleClicked);
    // Titles are switched on before the first measurement, so the only difference between the two
    // widths is the index flag, which must add at least 11 pixels.
    const int plain = indexed->DefaultWidth();
    indexed->setIndexed(true);
    EXPECT_GE(indexed->DefaultWidth(), plain + 11);
}

TEST(DBGridColumn, AssignCopiesButKeepsFocusWidth)
{
    Bound b;
    TColumn *source = b.grid.Columns().Add();
    source->setFieldName("ADRESSFIRMA");
    source->setColor(platform::clYellow);
    source->SetWidth(123);
    source->SetFocusWidth(5);
    source->setTag(9);
    source->Title().setCaption("Firma");
    TColumn *target = b.grid.Columns().Add();
    // Source and target get different focus widths, 5 and 42, so the last check can tell a kept
    // value from a copied one.
    target->SetFocusWidth(42);
    target->Assign(*source);
    EXPECT_EQ(target->FieldName(), "ADRESSFIRMA");
    EXPECT_EQ(target->Color(), platform::clYellow);
    EXPECT_EQ(target->Width(), 123);
    EXPECT_EQ(target->Tag(), 9);
    EXPECT_EQ(target->Title().Caption(), "Firma");
    EXPECT_EQ(target->FocusWidth(), 42);
}

TEST(DBGridColumn, RestoreDefaultsKeepsTheFreeProperties)
{
    Bound b;
    TColumn *c = b.grid.Columns().Add();
    c->setFieldName("ADRESSORT");
    c->setColor(platform::clRed);
    c->setVisible(false);
    c->setIndexed(true);
    c->setItemIndex(3);
    c->setDisplayFormat("%s!");
    c->setTag(7);
    c->setResize(false);
    c->setComment("Kommentar");
    c->setWordBreak(true);
    c->RestoreDefaults();
    // Only properties with a bit in AssignedValues are reset, and the color then reads as the
    // grid's again. The others have no inherited value to return to and must survive.
    EXPECT_EQ(c->AssignedValues(), 0);
    EXPECT_EQ(c->Color(), b.grid.Color());
    EXPECT_FALSE(c->Visible());
    EXPECT_TRUE(c->Indexed());
    EXPECT_EQ(c->ItemIndex(), 3);
    EXPECT_EQ(c->DisplayFormat(), "%s!");
    EXPECT_EQ(c->Tag(), 7);
    EXPECT_FALSE(c->Resize());
    EXPECT_EQ(c->Comment(), "Kommentar");
    EXPECT_TRUE(c->WordBreak());
}

TEST(DBGridColumn, DefaultColumnTitleCaptionGoesToTheField)
{
    Bound b;
    // In the Default state the collection holds one column for each of the four fields. A caption
    // set there is written to the field's display label and read back from it, so the column
    // itself stays unassigned.
    ASSERT_EQ(b.grid.Columns().State(), TDBGridColumnsState::Default);
    ASSERT_EQ(b.grid.Columns().Count(), 4);
    TColumn *c = b.grid.Columns()[1];
    c->Title().setCaption("Kunde");
    EXPECT_EQ(b.table->fieldByName("ADRESSFIRMA").displayLabel(), "Kunde");
    EXPECT_FALSE(c->AssignedValues() & apTitleCaption);
    EXPECT_EQ(c->Title().Caption(), "Kunde");
}

TEST(DBGridColumn, RebuildColumnsAsksTheCallback)
{
    Bound b;
    // The callback is asked field by field and its answer decides the column. An empty caption
    // leaves out ID_ORDER, "hide" leaves out BETRAG, and "-55" gives ADRESSORT a width of 55, so
    // two of four fields remain.
    b.grid.Columns().OnRebuildColumn
        = [](platform::DataSetField &field, TCallBackRebuildColRC &rc) {
              if (field.fieldName() == "ID_ORDER")
                  return; // no caption yet: no column
              rc.Caption = "T:" + field.fieldName();
              if (field.fieldName() == "BETRAG")
                  rc.WidthText = "hide";
              else if (field.fieldName() == "ADRESSORT")
                  rc.WidthText = "-55";
          };
    b.grid.Columns().RebuildColumns();
    ASSERT_EQ(b.grid.Columns().Count(), 2);
    EXPECT_EQ(b.grid.Columns()[0]->FieldName(), "ADRESSFIRMA");
    EXPECT_EQ(b.grid.Columns()[0]->Title().Caption(), "T:ADRESSFIRMA");
    EXPECT_EQ(b.grid.Columns()[1]->FieldName(), "ADRESSORT");
    EXPECT_EQ(b.grid.Columns()[1]->Width(), 55);
    EXPECT_EQ(b.grid.Columns().State(), TDBGridColumnsState::Customized);
}
