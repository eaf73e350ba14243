// The saved output layouts of the list print/export dialog: the list, its file, and the file
// shared by several workstations.
#include "GridPrinterFixture.h"

#include "controls/dbgrid/ColSelectFrm.h"
#include "platform/files/Process.h"
#include "platform/tables/MemTableCsv.h"
#include "support/DialogDriver.h"
#include "support/LogCapture.h"
#include "support/NonRegularFiles.h"
#include "ui/FlatButton.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using gridprintertest::GridPrinterTest;
using testsupport::whenShown;

// The fields of the layouts file as it is stored.
std::vector<platform::FieldDef> layoutsFileFields()
{
    return {{"Grid", platform::FieldKind::String, 100},
            {"User", platform::FieldKind::String, 50},
            {"ID", platform::FieldKind::AutoInc, 0},
            {"Colums", platform::FieldKind::Blob, 0},
            {"Lines", platform::FieldKind::Memo, 0}};
}

// Starts the module of another workstation saving layouts (layout_station); with `ready` it
// returns once that one's dialog is open and waits for the file "go" of the program folder.
int startLayoutStation(const std::string &prefix,
                       int count,
                       const std::string &ready = {},
                       const std::string &go = {})
{
    std::vector<std::string> args{
        testsupport::testProgramDir() + "layout_station", prefix, std::to_string(count)};
    if (!ready.empty()) {
        args.push_back(ready);
        args.push_back(go);
    }
    return platform::spawnProcess(args);
}

TEST_F(GridPrinterTest, LayoutsAreSavedMovedRenamedDeletedAndReloaded)
{
    const auto closeSelector
        = [] { whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); }); };
    const std::vector<std::string> opening = columnOrder();
    {
        auto form = openForm();
        EXPECT_EQ(form->LayoutGridKey(), "UPSGRIDListe");
        EXPECT_TRUE(layoutNames(*form).empty());

        ui.inputAnswer = "Breit";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(ui.inputDefaults.back(), "Standard"); // the proposal of an empty list
        grid.Columns().Items(2)->setVisible(false);
        ui.inputAnswer = "Schmal";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Breit", "Schmal"}));

        // "Schmal" moves up; the first one cannot move further.
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal", "Breit"}));
        EXPECT_EQ(form->Layouts().fieldByName("User").asString(), "Schmal");
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal", "Breit"}));

        // Renamed through "Bearbeiten".
        ui.inputAnswer = "Schmal 2";
        closeSelector();
        form->fedit->Click();
        EXPECT_EQ(ui.inputDefaults.back(), "Schmal"); // the current name is proposed
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal 2", "Breit"}));

        // Picking "Breit" puts its columns on the grid.
        form->Layouts().last();
        EXPECT_EQ(columnOrder(), opening);
        form->Layouts().first();
        EXPECT_EQ(columnOrder(), (std::vector<std::string>{"ID_ORDER", "NAME", "INFO3-"}));

        // An empty answer writes nothing.
        ui.inputAnswer = "";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(layoutNames(*form).size(), 2u);
        form->close();
    }
    // Closing gave the grid its opening columns back.
    EXPECT_EQ(columnOrder(), opening);
    EXPECT_EQ(grid.LayoutName, "Liste");
    EXPECT_FALSE(std::filesystem::exists(shipping::TempLayoutPath() + ".COL"));

    // Another grid's layouts share the file but not the list.
    {
        widgets::TI_DBGrid other;
        other.setObjectName(QStringLiteral("ANDERES"));
        other.setDataSource(&source);
        shipping::TGridPrinterRequest request;
        request.caption = "x";
        request.dataSet = rows.get();
        request.grid = &other;
        request.flags = shipping::gpShowDialog;
        shipping::TFGridPrinterClass form;
        form.Setup(request, {});
        form.show();
        EXPECT_TRUE(layoutNames(form).empty());
        form.close();
        other.setDataSource(nullptr);
    }

    // After a restart the list is read back in its order; deleting is saved too.
    auto form = openForm();
    EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal 2", "Breit"}));
    form->fdel->Click();
    form->close();
    form = openForm();
    EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Breit"}));
    form->close();
}

TEST_F(GridPrinterTest, KeepLayoutFlagLeavesThePickedLayoutOnTheGrid)
{
    {
        auto form = openForm();
        grid.Columns().Items(0)->setVisible(false);
        ui.inputAnswer = "Ohne Nummer";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();
    }
    EXPECT_TRUE(grid.Columns().Items(0)->Visible());
    auto form = openForm(shipping::gpShowDialog | shipping::gpKeepLayout);
    form->close();
    EXPECT_FALSE(grid.Columns().Items(0)->Visible());
}

TEST_F(GridPrinterTest, LayoutWithoutColumnsGivesTheOpeningLayoutBack)
{
    const std::vector<std::string> opening = columnOrder();
    auto form = openForm();
    grid.Columns().Items(1)->setVisible(false);
    platform::MemTable &km = form->Layouts();
    km.append();
    km.fieldByName("Grid").setAsString(form->LayoutGridKey());
    km.fieldByName("User").setAsString("Leer");
    km.post();
    km.first();
    EXPECT_EQ(columnOrder(), opening);
    form->close();
}

TEST_F(GridPrinterTest, DamagedLayoutRecordsCostOnlyThemselves)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    // The layouts file as the dialog writes it: two grids, four layouts.
    platform::MemTable km(layoutsFileFields());
    km.open();
    for (auto [gridKey, user] : {std::pair{"UPSGRIDListe", "Eins"},
                                 {"UPSGRIDListe", "Zwei"},
                                 {"UPSGRIDListe", "Drei"},
                                 {"ANDERES", "Fremd"}}) {
        km.append();
        km.fieldByName("Grid").setAsString(gridKey);
        km.fieldByName("User").setAsString(user);
        km.post();
    }
    const std::string good = km.saveToCsv(platform::MemTableCsvFormat{});
    ASSERT_NE(good.find("\"Zwei\",\"2\""), std::string::npos);
    const std::pair<const char *, const char *> damages[] = {
        {"a value its field cannot take", "\"Zwei\",\"zwei\""},
        {"an ID beyond 64 bits", "\"Zwei\",\"99999999999999999999\""},
    };
    for (auto [what, damaged] : damages) {
        SCOPED_TRACE(what);
        std::string text = good;
        text.replace(text.find("\"Zwei\",\"2\""), std::strlen("\"Zwei\",\"2\""), damaged);
        testsupport::writeFileBytes(file, text);

        auto form = openForm();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Eins", "Drei"}));
        form->fdown->Click();
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Eins", "Drei"}));
        ui.inputAnswer = "Neu";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();

        platform::MemTable back(layoutsFileFields());
        back.open();
        back.loadFromFile(file, platform::MemTableCsvFormat{});
        std::vector<std::string> saved;
        for (back.first(); !back.eof(); back.next())
            saved.push_back(back.fieldByName("User").asString());
        EXPECT_EQ(saved, (std::vector<std::string>{"Eins", "Drei", "Fremd", "Neu"}));
    }

    // A file that cannot be read at all is never written over from the empty list.
    const std::string unreadable = "\"@@FILE VERSION@@\",\"3.10\",\r\n\"Grid,\r\n";
    testsupport::writeFileBytes(file, unreadable);
    auto form = openForm();
    EXPECT_TRUE(layoutNames(*form).empty());
    ui.inputAnswer = "Neu";
    whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
    form->fnew->Click();
    EXPECT_EQ(layoutNames(*form), std::vector<std::string>{"Neu"});
    form->close();
    EXPECT_EQ(testsupport::readFileBytes(file), unreadable);
}

TEST_F(GridPrinterTest, UnreadableLayoutsFileIsToldOnceWhenTheListIsShownAndStaysAsItIs)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    const auto told = [this] {
        return std::count_if(ui.messages.begin(), ui.messages.end(), [](const std::string &m) {
            return m.find("Die gespeicherten Layouts konnten nicht gelesen werden")
                   != std::string::npos;
        });
    };
    const std::pair<const char *, std::string> damages[] = {
        {"a broken header", "\"@@FILE VERSION@@\",\"3.10\",\r\n\"Grid,\r\n"},
        {"a record cut off inside its quotes",
         "\"@@FILE VERSION@@\",\"3.10\",\r\n\"UPSGRIDListe\",\"Eins"},
    };
    for (const auto &[what, bytes] : damages) {
        SCOPED_TRACE(what);
        testsupport::writeFileBytes(file, bytes);
        ui.messages.clear();
        auto form = openForm();
        QApplication::processEvents();
        ASSERT_EQ(told(), 1);
        const std::string message
            = *std::find_if(ui.messages.begin(), ui.messages.end(), [](const std::string &m) {
                  return m.find("Die gespeicherten Layouts") != std::string::npos;
              });
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find("Neue Layouts werden nicht gespeichert"), std::string::npos)
            << message;

        // Layouts made, moved and deleted afterwards bring no second message.
        for (const char *name : {"Neu", "Zweit"}) {
            ui.inputAnswer = name;
            whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
            form->fnew->Click();
        }
        form->fup->Click();
        form->fdel->Click();
        QApplication::processEvents();
        EXPECT_EQ(told(), 1);
        form->close();
        EXPECT_EQ(testsupport::readFileBytes(file), bytes);
    }

    // Without the list on the dialog nobody can make a layout: nothing to tell.
    ui.messages.clear();
    auto hidden = openForm(shipping::gpShowDialog | shipping::gpHideLayouts);
    QApplication::processEvents();
    EXPECT_EQ(told(), 0);
    hidden->close();
}

// A pipe or a device under the layouts file's name (a share serving one): the dialog opens at
// once with no layouts and the log names the file; the user hears once that new layouts are not
// kept, and the entry is still the pipe or the link when the dialog is closed.
TEST_F(GridPrinterTest, LayoutsFileThatIsAPipeOrADeviceOpensTheDialogEmptyAndIsKept)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    for (const testsupport::NonRegularFile &c : testsupport::kNonRegularFiles) {
        SCOPED_TRACE(c.what);
        ::unlink(file.c_str());
        ASSERT_EQ(c.make(file.c_str()), 0);
        const testsupport::EntryIdentity before = testsupport::entryIdentity(file);
        ASSERT_TRUE(before.exists());
        ui.messages.clear();
        testsupport::LogCapture log;
        auto form = openForm();
        QApplication::processEvents();
        EXPECT_TRUE(layoutNames(*form).empty());
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Settings file", file, "not read"}))
            << log.dump();
        EXPECT_EQ(std::count_if(ui.messages.begin(),
                                ui.messages.end(),
                                [](const std::string &m) {
                                    return m.find("Die gespeicherten Layouts konnten nicht "
                                                  "gelesen werden")
                                           != std::string::npos;
                                }),
                  1);
        ui.inputAnswer = "Neu";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();
        EXPECT_EQ(testsupport::entryIdentity(file), before);
    }
}

TEST_F(GridPrinterTest, LayoutsThatCannotBeWrittenAreReportedToTheUser)
{
    // The list was read (no file yet), then something takes the file's place: the new layout
    // would be gone when the dialog closes, so the user is told once it cannot be stored.
    const std::string file = dir.file("USERGRIDOUT.TXT");
    auto form = openForm();
    std::filesystem::create_directory(file);
    ui.inputAnswer = "Neu";
    whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
    const std::size_t before = ui.messages.size();
    form->fnew->Click();
    EXPECT_EQ(layoutNames(*form), std::vector<std::string>{"Neu"});
    // The click's messages hold the name question and then the failed save.
    const auto reports = std::count_if(ui.messages.begin() + static_cast<std::ptrdiff_t>(before),
                                       ui.messages.end(),
                                       [](const std::string &m) {
                                           return m.find("Die Layouts konnten nicht gespeichert "
                                                         "werden")
                                                  != std::string::npos;
                                       });
    EXPECT_GE(reports, 1);
    form->close();
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// Two workstations save 100 layouts each into the shared "USERGRIDOUT.TXT" at the same time:
// all 200 are there afterwards, each once.
TEST_F(GridPrinterTest, TwoStationsSavingLayoutsAtOnceKeepEveryLayout)
{
    constexpr int Layouts = 100;
    const std::string go = dir.file("go");
    std::vector<int> stations;
    for (const char *prefix : {"A", "B"}) {
        const std::string ready = dir.file(std::string("ready") + prefix);
        stations.push_back(startLayoutStation(prefix, Layouts, ready, go));
        ASSERT_GT(stations.back(), 0);
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); }));
    }
    testsupport::writeFileBytes(go, "");
    for (const int pid : stations)
        EXPECT_EQ(platform::waitProcessExit(pid), 0);

    auto form = openForm();
    std::vector<std::string> names = layoutNames(*form);
    form->close();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const char *prefix : {"A", "B"})
        for (int i = 0; i < Layouts; ++i)
            expected.push_back(prefix + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names.size(), expected.size());
    EXPECT_TRUE(names == expected);
}

// A dialog stays open while another workstation saves a layout; whatever the open dialog then
// saves (a new layout, a new name, a deletion, a move), the other's layout stays in the file,
// and the dialog's list shows the file as it is.
TEST_F(GridPrinterTest, ADialogLeftOpenKeepsTheLayoutAnotherStationSaved)
{
    const auto closeSelector
        = [] { whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); }); };
    const std::string file = dir.file("USERGRIDOUT.TXT");
    {
        auto form = openForm();
        for (const char *name : {"X", "Y"}) {
            ui.inputAnswer = name;
            closeSelector();
            form->fnew->Click();
        }
        form->close();
    }
    const std::string twoLayouts = testsupport::readFileBytes(file);
    const struct
    {
        const char *what;
        std::function<void(shipping::TFGridPrinterClass &)> act;
        std::vector<std::string> expected;
    } cases[] = {
        {"a new layout",
         [&](auto &form) {
             ui.inputAnswer = "Neu";
             closeSelector();
             form.fnew->Click();
         },
         {"X", "Y", "Fremd", "Neu"}},
        {"a new name",
         [&](auto &form) {
             form.Layouts().last();
             ui.inputAnswer = "Y2";
             closeSelector();
             form.fedit->Click();
         },
         {"X", "Y2", "Fremd"}},
        {"a deletion",
         [](auto &form) {
             form.Layouts().first();
             form.fdel->Click();
         },
         {"Y", "Fremd"}},
        {"a move up",
         [](auto &form) {
             form.Layouts().last();
             form.fup->Click();
         },
         {"Y", "X", "Fremd"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFileBytes(file, twoLayouts);
        auto form = openForm();
        ASSERT_EQ(layoutNames(*form), (std::vector<std::string>{"X", "Y"}));
        const int station = startLayoutStation("Fremd", 1);
        ASSERT_GT(station, 0);
        ASSERT_EQ(platform::waitProcessExit(station), 0);
        c.act(*form);
        EXPECT_EQ(layoutNames(*form), c.expected);
        form->close();
        // The name questions have no text; anything else told the user of a failure.
        for (const std::string &message : ui.messages)
            EXPECT_EQ(message, "");
        auto reopened = openForm();
        EXPECT_EQ(layoutNames(*reopened), c.expected);
        reopened->close();
    }
}

} // namespace
