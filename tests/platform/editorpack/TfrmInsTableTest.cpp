/*
 * Runs the insert-table dialog with preset rows, columns and width, and reads the outcome from its
 * getters after exec. The width travels as one signed number: negative is per cent, positive is
 * pixels and zero is automatic. Radio buttons choose the kind, and each kind with a number has its
 * own spin box.
 */
#include "platform/editorpack/TfrmInsTable.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

using platform::TfrmInsTable;

struct WidthCase
{
    const char *name;
    int givenWidth;
    // what the user does to the width part; null leaves it as given
    std::function<void(TfrmInsTable &)> fill;
    // Uses the same signed form as givenWidth: -80 stands for 80 per cent and 350 for 350 pixels.
    int expectedWidth;
};

class TfrmInsTableWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(TfrmInsTableWidthTest, OkGivesTheSizeAndWidthTheUserChose)
{
    const WidthCase &c = GetParam();
    TfrmInsTable form;
    form.Init(3, 4, c.givenWidth);
    // Capturing the case by reference is fine because exec returns before the test function ends.
    testsupport::whenShown<TfrmInsTable>([&c](TfrmInsTable &shown) {
        shown.findChild<QSpinBox *>(QStringLiteral("seRows"))->setValue(5);
        shown.findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(6);
        // Calling an empty std::function throws, so rows with a null fill must be skipped here.
        if (c.fill)
            c.fill(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.RowCount(), 5);
    EXPECT_EQ(form.ColCount(), 6);
    EXPECT_EQ(form.BestWidth(), c.expectedWidth);
    // No row ticks the box, so it must report false even after OK.
    EXPECT_FALSE(form.Remember());
}

// Finds a child by both type and object name; a mismatch in either gives null. The callers use the
// result directly, so names must match the form's.
template<typename T>
T *child(TfrmInsTable &form, const char *name)
{
    return form.findChild<T *>(QLatin1String(name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TfrmInsTableWidthTest,
    ::testing::Values(WidthCase{"percent kept as given", -80, nullptr, -80},
                      WidthCase{"pixels kept as given", 350, nullptr, 350},
                      WidthCase{"automatic kept as given", 0, nullptr, 0},
                      WidthCase{"percent changed to pixels",
                                -100,
                                [](TfrmInsTable &f) {
                                    // The radio button decides which number counts. Without this
                                    // click the form would stay on per cent and the 420 would not
                                    // be the width reported.
                                    child<QRadioButton>(f, "rbPixels")->click();
                                    child<QSpinBox>(f, "sePixels")->setValue(420);
                                },
                                420},
                      WidthCase{"pixels changed to automatic",
                                200,
                                [](TfrmInsTable &f) { child<QRadioButton>(f, "rbAuto")->click(); },
                                0},
                      WidthCase{"automatic changed to percent",
                                0,
                                [](TfrmInsTable &f) {
                                    // The box shows a plain 60, and BestWidth adds the sign that
                                    // marks per cent, giving -60.
                                    child<QRadioButton>(f, "rbPercent")->click();
                                    child<QSpinBox>(f, "sePercent")->setValue(60);
                                },
                                -60}),
    testsupport::namedBy(&WidthCase::name));

TEST(TfrmInsTableTest, OnlyTheChosenKindOfWidthIsEditable)
{
    TfrmInsTable form;
    // A negative width preselects per cent, so only that box may be enabled until another kind is
    // clicked.
    form.Init(2, 2, -100);
    EXPECT_TRUE(child<QSpinBox>(form, "sePercent")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(form, "sePixels")->isEnabled());
    child<QRadioButton>(form, "rbPixels")->click();
    EXPECT_FALSE(child<QSpinBox>(form, "sePercent")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>(form, "sePixels")->isEnabled());
}

TEST(TfrmInsTableTest, RememberIsReportedAndEscRejects)
{
    TfrmInsTable form;
    form.Init(3, 4, -100);
    testsupport::whenShown<TfrmInsTable>([](TfrmInsTable &shown) {
        child<QCheckBox>(shown, "cbRemember")->setChecked(true);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(form.Remember());

    // The form is used again after an accepted run with the box ticked, so Init has to clear the
    // tick.
    form.Init(3, 4, -100);
    EXPECT_FALSE(form.Remember());
    testsupport::whenShown<TfrmInsTable>([](TfrmInsTable &shown) {
        child<QSpinBox>(shown, "seRows")->setValue(9);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

} // namespace
