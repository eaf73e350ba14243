/*
 * Runs the print preview dialog over a real three-page document and checks what it shows and how
 * it closes. The fixture writes the document into an editor, hands it to the print object and
 * formats it; each test then gives that print object to a form of its own. Tests that open the
 * dialog register their actions before exec(), which returns only once the dialog has closed. The
 * zoom and page-setup tests never show the form and read its page images directly. Calls of the
 * page-paint hook gather in one list, which tells preview painting from printing.
 */
#include "platform/editorpack/TfrmRVPreview.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace platform;

// A document of three sections, each beginning a page, with different lengths of text so the
// pages look different.
class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        // Sections of 4, 8 and 12 lines. Only the first line of sections 2 and 3 asks for a page
        // break, as section 1 begins the first page anyway, which gives the three pages checked
        // below.
        for (int s = 1; s <= 3; ++s)
            for (int k = 0; k < 4 * s; ++k) {
                w.addText(QStringLiteral("Abschnitt %1 Zeile %2").arg(s).arg(k), 0, 0, true);
                if (k == 0 && s > 1)
                    w.setPageBreakBefore(true);
            }
        print.AssignSource(&editor);
        print.OnPagePaint =
            [this](TRVPrint &, int pageNo, QPainter &, bool preview, const QRect &, const QRect &) {
                painted.push_back({pageNo, preview});
            };
        ASSERT_EQ(print.FormatPages(), 3);
    }

    template<typename T>
    static T *child(TfrmRVPreview &form, const char *name)
    {
        return form.findChild<T *>(QLatin1String(name));
    }

    // Declared before print, which is given its address, so that it is destroyed after it.
    RichEditor editor;
    TRVPrint print;
    std::vector<std::pair<int, bool>> painted;
};

TEST_F(PreviewFixture, ShowsEveryPageAndPrintingClosesWithOk)
{
    TfrmRVPreview form;
    form.SetPrint(&print);
    form.SetPrintEnabled(true);
    form.FirstPage();
    std::vector<QImage> shown;
    int currentWhenShown = 0;
    testsupport::whenShown<TfrmRVPreview>([&](TfrmRVPreview &f) {
        for (int p = 1; p <= f.PageCount(); ++p)
            shown.push_back(f.PageImage(p));
        currentWhenShown = f.CurrentPage();
        child<QPushButton>(f, "btnPrint")->click();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);

    ASSERT_EQ(shown.size(), 3u);
    for (const QImage &page : shown) {
        ASSERT_FALSE(page.isNull());
        // portrait paper, with something drawn on the white
        EXPECT_GT(page.height(), page.width());
        QImage blank(page.size(), page.format());
        blank.fill(Qt::white);
        EXPECT_NE(page, blank) << "the page carries its text";
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_EQ(currentWhenShown, 1);
    EXPECT_TRUE(form.PageImage(4).isNull());
    // each page went through the page-paint hook as a preview page
    for (int p = 1; p <= 3; ++p)
        EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(p, true)), painted.end())
            << p;
    // Even after the click on the print button no page was painted for paper: the dialog reports
    // Accepted and leaves the printing to its caller.
    EXPECT_TRUE(
        std::none_of(painted.begin(), painted.end(), [](const auto &c) { return !c.second; }));
}

struct CloseCase
{
    const char *name;
    bool printEnabled;
    std::function<void(TfrmRVPreview &)> act;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PreviewCloseTest : public PreviewFixture, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(PreviewCloseTest, ClosingWithoutPrintingGivesCancel)
{
    TfrmRVPreview form;
    form.SetPrint(&print);
    form.SetPrintEnabled(GetParam().printEnabled);
    const CloseCase &c = GetParam();
    testsupport::whenShown<TfrmRVPreview>([&c](TfrmRVPreview &f) { c.act(f); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

void pressEscape(TfrmRVPreview &form)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    PreviewCloseTest,
    ::testing::Values(CloseCase{"escape", true, pressEscape},
                      CloseCase{"close button",
                                true,
                                [](TfrmRVPreview &f) {
                                    f.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
                                }},
                      // a caller without a print command: the button does nothing
                      CloseCase{"print button disabled",
                                false,
                                [](TfrmRVPreview &f) {
                                    auto *button
                                        = f.findChild<QPushButton *>(QStringLiteral("btnPrint"));
                                    EXPECT_FALSE(button->isEnabled());
                                    // click() does nothing on a disabled button, so the dialog is
                                    // still open afterwards and Escape has to end it.
                                    button->click();
                                    pressEscape(f);
                                }}),
    testsupport::namedBy(&CloseCase::name));

TEST_F(PreviewFixture, ZoomScalesThePages)
{
    TfrmRVPreview form;
    form.SetPrint(&print);
    auto *zoom = child<QComboBox>(form, "cmbZoom");
    zoom->setCurrentIndex(zoom->findData(100));
    const QImage full = form.PageImage(2);
    zoom->setCurrentIndex(zoom->findData(50));
    const QImage half = form.PageImage(2);
    EXPECT_EQ(form.ZoomPercent(), 50);
    // Sizes are whole pixels, so doubling the half can miss the full one: a width of 795 may halve
    // to 397 or 398 and come back as 794 or 796.
    EXPECT_NEAR(half.width() * 2, full.width(), 2);
    EXPECT_NEAR(half.height() * 2, full.height(), 2);
}

// "whole page" fits the page into the view the dialog has once it is laid out, not into the
// size of the view before the dialog was shown
TEST_F(PreviewFixture, WholePageFitsTheShownView)
{
    TfrmRVPreview form;
    form.SetPrint(&print);
    form.resize(700, 600);
    QSize view;
    QSize page;
    testsupport::whenShown<TfrmRVPreview>([&](TfrmRVPreview &f) {
        // Lets pending layout and resize events run, so that the viewport has its final size
        // before it is measured.
        QApplication::processEvents();
        view = f.findChild<QScrollArea *>()->viewport()->size();
        page = f.PageImage(1).size();
        f.reject();
    });
    form.exec();
    // An empty page would pass both upper bounds below. A default QSize counts as empty too, so
    // this also catches an action that never ran.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_LE(page.height(), view.height());
    EXPECT_LE(page.width(), view.width());
    EXPECT_GT(page.height(), view.height() * 3 / 4) << "the page fills the height";
}

// The page-setup button shows only when the caller gives a setup to run; its changes to the
// paper show at once.
TEST_F(PreviewFixture, PageSetupButtonRunsTheSetupAndFormatsAgain)
{
    TfrmRVPreview form;
    form.SetPrint(&print);
    // The form is never shown here, so isVisible() would be false either way; isHidden() tells
    // whether the button itself is hidden.
    EXPECT_TRUE(child<QPushButton>(form, "btnPageSetup")->isHidden());
    int runs = 0;
    form.SetPageSetup([this, &runs] {
        ++runs;
        print.Orientation = QPageLayout::Landscape;
    });
    auto *button = child<QPushButton>(form, "btnPageSetup");
    EXPECT_FALSE(button->isHidden());
    button->click();
    EXPECT_EQ(runs, 1);
    // Landscape pages hold fewer lines, so the count need not be 3 any more; it has to match what
    // the print object formatted.
    ASSERT_GE(form.PageCount(), 1);
    EXPECT_EQ(form.PageCount(), print.PagesCount());
    const QImage first = form.PageImage(1);
    EXPECT_GT(first.width(), first.height()) << "landscape after the setup";
}

} // namespace
