// The main form under Xvfb with openbox during a search long enough for the progress bar to
// be painted: the search edits and "Finden" stay where they were before the click.
#include "controls/edits/ChoiceEdit.h"
#include "core/UiServices.h"
#include "shipping/ExtSpooler.h"
#include "shipping/MainForm.h"
#include "shipping/OrderFixture.h"
#include "shipping/OutputPrograms.h"
#include "shipping/ShippingTestSupport.h"
#include "ui/FlatButton.h"

#include "settings/SetupFixture.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include "DesktopSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace desktopsupport;
using shipping::TFMain001;
using testsupport::TempDir;

// Where the controls are on the screen ("x,y wxh"), by object name.
using Places = std::map<std::string, std::string>;

Places placesOf(const std::vector<QWidget *> &widgets)
{
    Places places;
    for (QWidget *w : widgets) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        places[w->objectName().toStdString()]
            = std::to_string(at.x()) + "," + std::to_string(at.y()) + " "
              + std::to_string(w->width()) + "x" + std::to_string(w->height());
    }
    return places;
}

// Notes where the controls are each time the progress bar is painted while it is shown.
class PlacesWhileTheBarPaints final : public QObject
{
public:
    PlacesWhileTheBarPaints(QProgressBar *bar, std::vector<QWidget *> watched)
        : m_bar(bar)
        , m_watched(std::move(watched))
    {
        bar->installEventFilter(this);
    }

    std::vector<Places> seen;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_bar && event->type() == QEvent::Paint && m_bar->isVisible())
            seen.push_back(placesOf(m_watched));
        return false;
    }

private:
    QProgressBar *m_bar;
    std::vector<QWidget *> m_watched;
};

} // namespace

TEST(DesktopSearch, TheEditsAndFindenHoldStillWhileTheBarShows)
{
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    TempDir db;
    TempDir programDir;
    testsupport::ProgramDirScope programScope(programDir.path());
    // The spool tables are there before the form starts: it would otherwise build them.
    shipping::setProcessScopeForTests(programDir.path());
    shipping::setThisProgramPathForTests(programDir.file("paketlisten"));
    shippingtest::createSpoolDatabase(programDir.path());

    settingstest::emptySetupTable()
        .row({{"Ident", 1}, {"StringItem", "Testfirma"}})
        .create(db.path());
    shippingtest::AddressesTable().row({{"NName", "Kunde"}, {"ADR_43_", "D"}}).create(db.path());
    // Enough invoices of the range that the search paints its bar several times.
    auto orders = shippingtest::OrdersTable();
    for (int n = 1; n <= 30000; ++n)
        orders.row({{"ID_ORDER", n},
                    {"DATE", n % 2 ? "03.11.2026" : "03.12.2026"},
                    {"STATUS", 2},
                    {"POT", 1},
                    {"AdressID", 1}});
    orders.create(db.path());

    {
        shippingtest::CommandLineScope args({db.path(), "1", "12413"});
        auto form = shipping::CreateModuleForm<TFMain001>();
        bool started = false;
        QObject::connect(
            form.get(), &TFMain001::startHandled, form.get(), [&started] { started = true; });
        form->show();
        ASSERT_TRUE(waitFor([&] { return started; }, 20000));
        ASSERT_TRUE(waitFor(
            [&] { return form->windowHandle() && form->windowHandle()->isExposed(); }, 20000));
        settle(300); // the window manager's placement settles

        const std::vector<QWidget *> watched = {form->dcfirstnum, form->dclastnum, form->fgo};
        const Places before = placesOf(watched);
        PlacesWhileTheBarPaints during(form->PG, watched);
        form->dcfirstnum->setText(QStringLiteral("01.11.2026"));
        form->dclastnum->setText(QStringLiteral("01.12.2026"));
        int done = 0;
        QObject::connect(form.get(), &TFMain001::searchDone, form.get(), [&done] { ++done; });
        form->fgo->Click();
        ASSERT_TRUE(waitFor([&] { return done > 0; }, 120000));
        EXPECT_EQ(form->KM().recordCount(), 15000);

        ASSERT_FALSE(during.seen.empty()) << "the bar was never painted during the search";
        for (const Places &places : during.seen)
            for (const auto &[name, place] : before)
                EXPECT_EQ(places.at(name), place) << name << " moved while the bar showed";
        EXPECT_EQ(placesOf(watched), before) << "the controls moved after the search";
        form->close();
    }
    shipping::FreeExtSpooler();
    shipping::setThisProgramPathForTests({});
    shipping::setProcessScopeForTests({});
    core::registerUiServices(nullptr);
}
