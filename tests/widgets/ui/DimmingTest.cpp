#include "ui/Dimming.h"

#include "ui/ModalResult.h"
#include "ui/ProgressWindow.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace widgets;

namespace {

// A visible main form and a decided availability; restores detection afterwards.
class DimmingTest : public ::testing::Test
{
protected:
    QMainWindow main;

    void SetUp() override
    {
        main.setGeometry(50, 60, 400, 300);
        main.show();
        OverrideDimmingAvailability(true);
    }
    void TearDown() override
    {
        while (DimmingDepth() > 0)
            EndDimming();
        OverrideDimmingAvailability(std::nullopt);
    }

    // Runs a dialog through ShowModalDimmed; Inspect sees the state while it is open.
    int showDimmed(int colorKind, std::function<void()> inspect)
    {
        QDialog dialog;
        QTimer::singleShot(0, [&] {
            inspect();
            dialog.done(mrOk);
        });
        return ShowModalDimmed(&dialog, colorKind);
    }

    int layersOverMain() const
    {
        int n = 0;
        for (TDimmedForm *f : main.findChildren<TDimmedForm *>())
            if (f->isVisible())
                ++n;
        return n;
    }
};

} // namespace

TEST_F(DimmingTest, NestedBeginsKeepOneLayerUntilTheLastEnd)
{
    BeginDimming(dimBlack);
    TDimmedForm *layer = CurrentDimForm();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->Alpha(), 130);
    EXPECT_EQ(layer->geometry(), main.frameGeometry());
    EXPECT_TRUE(layer->HP->isVisible());

    BeginDimming(dimRed);
    EXPECT_EQ(CurrentDimForm(), layer);
    EXPECT_EQ(DimmingDepth(), 2);

    EndDimming();
    EXPECT_EQ(CurrentDimForm(), layer);
    EXPECT_EQ(layersOverMain(), 1);

    EndDimming();
    EXPECT_EQ(CurrentDimForm(), nullptr);
    EXPECT_EQ(layersOverMain(), 0);

    EndDimming(); // unmatched: the count stays at 0
    EXPECT_EQ(DimmingDepth(), 0);
}

TEST_F(DimmingTest, ColourKindsPaintTheLayer)
{
    BeginDimming(dimFace);
    EXPECT_FALSE(CurrentDimForm()->HP->isVisible());
    EndDimming();
    BeginDimming(dimRed);
    EXPECT_EQ(CurrentDimForm()->HP->palette().color(QPalette::Window), QColor(Qt::red));
    EndDimming();
}

TEST_F(DimmingTest, UnavailableDimmingNeitherCountsNorShowsALayer)
{
    OverrideDimmingAvailability(false);
    EXPECT_TRUE(DimmingUnavailable());
    BeginDimming(dimBlack);
    EXPECT_EQ(DimmingDepth(), 0);
    EXPECT_EQ(CurrentDimForm(), nullptr);

    int layersWhileOpen = -1;
    EXPECT_EQ(showDimmed(dimBlack, [&] { layersWhileOpen = layersOverMain(); }), mrOk);
    EXPECT_EQ(layersWhileOpen, 0);
}

TEST_F(DimmingTest, ShowModalDimmedLaysATemporaryLayer)
{
    int layersWhileOpen = -1;
    EXPECT_EQ(showDimmed(dimBlack, [&] { layersWhileOpen = layersOverMain(); }), mrOk);
    EXPECT_EQ(layersWhileOpen, 1);
    EXPECT_EQ(layersOverMain(), 0);
    EXPECT_TRUE(main.findChildren<TDimmedForm *>().isEmpty());
}

TEST_F(DimmingTest, ShowModalDimmedInsideBeginShowsNoSecondLayer)
{
    BeginDimming(dimBlack);
    int layersWhileOpen = -1;
    showDimmed(dimBlack, [&] { layersWhileOpen = layersOverMain(); });
    EXPECT_EQ(layersWhileOpen, 1);
    EndDimming();
}

TEST_F(DimmingTest, HiddenMainFormGivesAPlainModalShow)
{
    main.hide();
    int layersWhileOpen = -1;
    showDimmed(dimBlack, [&] { layersWhileOpen = int(main.findChildren<TDimmedForm *>().size()); });
    EXPECT_EQ(layersWhileOpen, 0);
}

TEST(ProgressWindow, ShowUpdateAndHide)
{
    EXPECT_EQ(ProgressWindow(), nullptr);
    UpdateProgress("ohne Fenster", 5); // nothing to update
    EXPECT_EQ(ProgressWindow(), nullptr);

    ShowProgress("<b>Lade</b>", 0, 0, 0);
    TFPercenter *w = ProgressWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fortschritt.."));
    EXPECT_EQ(w->FlatProgressBar->minimum(), 1);
    EXPECT_EQ(w->FlatProgressBar->maximum(), 1);
    EXPECT_EQ(w->FlatProgressBar->value(), 1);

    ShowProgress("Seite 1", 1, 10, 3);
    EXPECT_EQ(ProgressWindow(), w); // reused
    EXPECT_EQ(w->FlatProgressBar->value(), 3);

    UpdateProgress("", 7);
    EXPECT_EQ(w->HTMLabel1->text(), QStringLiteral("Seite 1"));
    EXPECT_EQ(w->FlatProgressBar->value(), 7);
    UpdateProgress("Seite 2", -4);
    EXPECT_EQ(w->HTMLabel1->text(), QStringLiteral("Seite 2"));
    EXPECT_EQ(w->FlatProgressBar->value(), 1);

    EXPECT_EQ(HideProgress(), 0);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(HideProgress(), 0);
}
