/*
 * Drives the column selection form against a live grid and checks that ticks, widths, order and
 * options reach the grid at once, without a confirming step. The fixture binds a four-column grid
 * to a small table and redirects the program folder, so that saved layouts land in a temporary
 * folder. Tests that build the form themselves assign its Grid before showing or running it, then
 * act on its controls and compare the list with the grid's columns. Modal runs are driven by a
 * zero timer, because the call that opens the form blocks until it closes.
 */
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/DBGridColumn.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/ModalResult.h"

#include "GridFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// The result grid of the main form, with the program folder in a temporary folder.
class ColumnSelector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied into a string at once, since the pointer from getenv() may no longer
        // hold after the setenv() call that follows.
        if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
            m_old = old;
        ::setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
        grid.setObjectName("UPSGRID");
        grid.LayoutName = "Test";
        grid.resize(500, 200);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        grid.show();
    }
    // Tells a variable that was unset from one that was empty, so later tests in the process find
    // the environment as it was.
    void TearDown() override
    {
        if (m_old)
            ::setenv("TARVO_PROGRAM_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("TARVO_PROGRAM_DIR");
    }

    std::vector<std::string> listed(TFColSelectFrm &form) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form.Lb->count(); ++i)
            names.push_back(form.Lb->item(i)->text().toStdString());
        return names;
    }
    // Setting the state from code makes the list emit itemChanged, just as a click on the box
    // does.
    static void check(TFColSelectFrm &form, int row, bool on)
    {
        form.Lb->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    std::vector<std::string> gridOrder()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            names.push_back(grid.Columns().Items(i)->FieldName());
        return names;
    }

    testsupport::TempDir dir;
    // The order of these members matters: the source points to the table and the grid to the
    // source, and destruction runs in reverse, so the grid goes first.
    std::unique_ptr<platform::MemTable> table = gridtest::makeResultTable(5);
    TDataSource source{table.get()};
    TI_DBGrid grid;

private:
    // Stays empty when the variable was not set before the test.
    std::optional<std::string> m_old;
};

} // namespace

TEST_F(ColumnSelector, ListsTheColumnsWithoutBoldCodesAndHiddenTags)
{
    grid.Columns().Items(1)->Title().setCaption("/bFirma/b");
    // A tag of -1 takes a column out of the list altogether, while the invisible column 2 stays
    // listed without a tick. Three of the four columns remain.
    grid.Columns().Items(3)->setTag(-1);
    grid.Columns().Items(2)->setVisible(false);
    TFColSelectFrm form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Spalten ausw\xC3\xA4hlen"));
    form.Grid = &grid;
    form.show();
    EXPECT_EQ(listed(form), std::vector<std::string>({"Nummer", "Firma", "Betrag"}));
    EXPECT_EQ(form.Lb->item(2)->checkState(), Qt::Unchecked);
    const int width = grid.Columns().Items(0)->Width();
    EXPECT_EQ(form.lbpixel->text(), QString::number(width) + " Punkte");
    EXPECT_EQ(form.wc->value(), width);
    // For a hidden column the form shows a word in place of the width and locks the width control.
    form.SelectItem(2);
    EXPECT_EQ(form.lbpixel->text(), "Versteckt");
    EXPECT_FALSE(form.wc->isEnabled());
    EXPECT_TRUE(form.chcolsl->isChecked() == bool(grid.Options() & dgColLines));
}

TEST_F(ColumnSelector, TwoColumnsStayVisible)
{
    TFColSelectFrm form;
    form.Grid = &grid;
    form.show();
    check(form, 0, false);
    check(form, 1, false);
    EXPECT_FALSE(grid.Columns().Items(0)->Visible());
    EXPECT_FALSE(grid.Columns().Items(1)->Visible());
    // Two of four columns are already off, so the form refuses this one and puts the tick back.
    check(form, 2, false);
    EXPECT_EQ(form.Lb->item(2)->checkState(), Qt::Checked) << "the third last is kept";
    EXPECT_TRUE(grid.Columns().Items(2)->Visible());
    EXPECT_TRUE(grid.Columns().Items(3)->Visible());
    EXPECT_EQ(grid.VisibleColumns().size(), 2u) << "the grid shows the change at once";
}

TEST_F(ColumnSelector, EscapeKeepsWhatWasApplied)
{
    TFColSelectFrm form;
    form.Grid = &grid;
    // Fires once exec() runs its event loop; code placed after exec() would not run until the form
    // had closed.
    QTimer::singleShot(0, &form, [&] {
        check(form, 3, false);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.Lb, &esc);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_FALSE(TFColSelectFrm::Accepting());
    // The result is mrCancel, yet the column stays hidden: cancelling takes back nothing that was
    // already applied.
    EXPECT_FALSE(grid.Columns().Items(3)->Visible());
}

TEST_F(ColumnSelector, WidthsOrderAndOptionsActAtOnce)
{
    TFColSelectFrm form;
    form.Grid = &grid;
    form.show();
    form.SelectItem(1);
    form.wc->setValue(120);
    EXPECT_EQ(grid.Columns().Items(1)->Width(), 120);
    EXPECT_EQ(form.lbpixel->text(), "120 Punkte");
    // One click adds a single pixel to the selected column, 120 to 121.
    form.finc->click();
    EXPECT_EQ(grid.Columns().Items(1)->Width(), 121);

    form.ftop->click();
    EXPECT_EQ(gridOrder(),
              std::vector<std::string>({"ADRESSFIRMA", "ID_ORDER", "BETRAG", "ADRESSORT"}));
    EXPECT_EQ(listed(form), std::vector<std::string>({"Firma", "Nummer", "Betrag", "Ort"}));
    EXPECT_EQ(form.Lb->currentRow(), 0);
    // Each click moves the column by one place, not to the end: two clicks take it from index 0 to
    // 2, with ADRESSORT still behind it.
    form.fbottom->click();
    form.fbottom->click();
    EXPECT_EQ(gridOrder(),
              std::vector<std::string>({"ID_ORDER", "BETRAG", "ADRESSFIRMA", "ADRESSORT"}));
    EXPECT_EQ(form.ItemColumn(2)->FieldName(), "ADRESSFIRMA");
    EXPECT_EQ(form.ItemColumn(1)->FieldName(), "BETRAG");

    const bool lines = grid.Options() & dgColLines;
    form.chcolsl->setChecked(!lines);
    EXPECT_EQ(bool(grid.Options() & dgColLines), !lines);
    // Acts on the selected row, which followed the moved column to index 2.
    form.ald->setCurrentIndex(1);
    EXPECT_EQ(form.ItemColumn(2)->Alignment(), taRightJustify);
}

TEST_F(ColumnSelector, SavingWritesBothFilesAndTheGridReadsThemBack)
{
    TFColSelectFrm form;
    form.Grid = &grid;
    form.show();
    check(form, 2, false);
    form.SelectItem(1);
    form.wc->setValue(150);
    form.FlatSpeedButton1->click();
    // Saving ends with the same result as Escape, so the result code does not tell whether a
    // layout was written.
    EXPECT_EQ(form.result(), mrCancel);

    const std::string col = ColumnsFileName(grid, false);
    const std::string cox = ColumnsSettingsFileName(col);
    QFile colFile(QString::fromStdString(col));
    ASSERT_TRUE(colFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(colFile.readAll().startsWith("TPF0"));
    QFile coxFile(QString::fromStdString(cox));
    ASSERT_TRUE(coxFile.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, hence the trimmed()
    // below.
    const QList<QByteArray> lines = coxFile.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].trimmed(), (grid.Options() & dgColLines) ? "1" : "0");

    // another grid of the same name and layout shows the saved columns
    TI_DBGrid other;
    // Object name and layout name both enter the file name, so both must match for this grid to
    // find the saved files.
    other.setObjectName("UPSGRID");
    other.LayoutName = "Test";
    other.resize(500, 200);
    gridtest::addResultColumns(other);
    other.setDataSource(&source);
    other.Columns().LoadUserLayout(true);
    EXPECT_FALSE(other.Columns().Items(2)->Visible());
    EXPECT_EQ(other.Columns().Items(1)->Width(), 150);
}

TEST_F(ColumnSelector, OpenedByClassNameWithoutLayoutButtons)
{
    // The selector is opened by class name, so the class has to be registered before the call
    // below.
    RegisterColSelectFrm();
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFColSelectFrm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Grid, &grid);
        EXPECT_TRUE(form->FlatSpeedButton1->isHidden());
        EXPECT_TRUE(form->FlatSpeedButton2->isHidden());
        EXPECT_TRUE(form->fpx->isHidden());
        // Proves that the callback got past its assertion; without it the test could pass with the
        // form never opened.
        checked = true;
        form->B_OK->click();
    });
    ShowColumnSelector(grid, std::string(), true);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ui.messages.empty());
    // The recorder is a local object, so it is taken out of the registry before it is destroyed.
    core::registerUiServices(nullptr);
}
