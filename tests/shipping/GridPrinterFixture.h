/*
 * Puts three order rows into a grid and gives each test two ways to reach the print/export code
 * over them. show() makes the whole call and returns its result, while openForm() hands back a
 * dialog that stays open for the test to work on. Both start from moduleRequest(), so they share
 * the rows, the grid and the text layout. SetUp() changes process-wide settings and the shared
 * spooler, and TearDown() puts them back before the members are destroyed.
 */
#pragma once

#include "SpoolFixture.h"
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/tables/MemTable.h"
#include "settings/Settings.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridPrinter.h"
#include "shipping/GridTextLayout.h"
#include "shipping/PrinterList.h"
#include "support/SuiteTable.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace gridprintertest {

using testsupport::Cell;

// Fixed answers keep the tests independent of the printers installed on the machine.
class OnePrinter final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {"Laser 1"}; }
    std::vector<std::string> BinNames(const std::string &) override { return {"Schacht 1"}; }
};

// A program folder, the result rows of the module in a grid, and the process's spooler on
// the folder (freed after each test, so the next one opens its own).
class GridPrinterTest : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        // These settings belong to the process, so they are copied before the first change and
        // written back in TearDown().
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        settings::Settings().UserPrinterDef.PdfBackupDir = dir.path() + "PDF/";
        settings::Settings().UserPrinterDef.ListCopies = 1;
        settings::Settings().UserPrinterDef.UsePrinterDialog = false;
        widgets::RegisterColSelectFrm();
        testsupport::SuiteTable table("KM");
        table.text("ID_ORDER", 10).text("NAME", 40).memo("INFO3");
        // The name holds a single Windows-1252 byte for the umlaut and the memo holds a line
        // break. The two rows below set no INFO3.
        table.row({{"ID_ORDER", "1001"},
                   {"NAME", "M\xFCller"},
                   {"INFO3", Cell::bytes("Tor 1\r\nRampe")}});
        table.row({{"ID_ORDER", "1002"}, {"NAME", "Schulz"}});
        table.row({{"ID_ORDER", "1003"}, {"NAME", "Zander"}});
        rows = table.memTable();
        rows->first();
        source.setDataSet(rows.get());
        // Object name and layout name together form the key of the saved layouts, here
        // "UPSGRIDListe".
        grid.setObjectName(QStringLiteral("UPSGRID"));
        grid.LayoutName = "Liste";
        grid.setDataSource(&source);
        for (auto [field, title, width] : {std::tuple{"ID_ORDER", "Nummer", 60},
                                           {"NAME", "/bFirma", 120},
                                           {"INFO3", "Info", 90}}) {
            widgets::TColumn *column = grid.Columns().Add();
            column->setFieldName(field);
            column->Title().setCaption(title);
            column->SetWidth(width);
        }
        provider = std::make_unique<shipping::TSimpleGridTextLayoutMethode>(
            rows.get(), shipping::GridKindOrders);
        shipping::ExtSpooler().setPrinterListForTests(&printers);
    }
    void TearDown() override
    {
        // No event loop runs between tests, so objects waiting for deleteLater() are destroyed
        // here, while the grid and the rows still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The spooler was given the address of the printers member and must be gone before that
        // member is.
        shipping::FreeExtSpooler();
        grid.setDataSource(nullptr);
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        SpoolFixture::TearDown();
    }

    // The request of the module's "*&Ausgeben" over the grid.
    shipping::TGridPrinterRequest moduleRequest()
    {
        shipping::TGridPrinterRequest request;
        request.caption = "Paketlisten";
        request.printName = "Paketlisten-";
        request.dataSet = rows.get();
        request.grid = &grid;
        request.textLayout = provider.get();
        return request;
    }

    // With gpShowDialog and rows present, the answer to the dialog has to be queued through
    // whenShown before this call.
    shipping::TReportGridResult show(std::uint16_t flags, const std::string &csv = {})
    {
        shipping::TGridPrinterRequest request = moduleRequest();
        request.headerText = "Paketlisten, erstellt\r\nVon:1 Bis:9";
        request.flags = flags;
        request.csvFileName = csv.empty() ? std::string("LPK001.INI") : csv;
        shipping::TReportGridResult result;
        shipping::ShowGridPrinter(request, result);
        return result;
    }

    // A dialog over the grid as the caller sets it up, shown (not modal).
    std::unique_ptr<shipping::TFGridPrinterClass> openForm(std::uint16_t flags
                                                           = shipping::gpShowDialog)
    {
        shipping::TGridPrinterRequest request = moduleRequest();
        request.headerText = "Kopf";
        request.flags = flags;
        request.csvFileName = "LPK001.INI";
        auto form = std::make_unique<shipping::TFGridPrinterClass>();
        form->Setup(request, shipping::TReportGridResult{});
        form->show();
        return form;
    }

    // A hidden column gets a trailing "-", so one comparison covers both order and visibility.
    std::vector<std::string> columnOrder()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            widgets::TColumn *c = grid.Columns().Items(i);
            names.push_back(c->FieldName() + (c->Visible() ? "" : "-"));
        }
        return names;
    }

    // Moving the cursor of this table puts another layout on the grid, so the walk ends on the row
    // where it began.
    std::vector<std::string> layoutNames(shipping::TFGridPrinterClass &form)
    {
        std::vector<std::string> names;
        platform::MemTable &km = form.Layouts();
        const platform::Bookmark back = km.bookmark();
        for (km.first(); !km.eof(); km.next())
            names.push_back(km.fieldByName("User").asString());
        km.gotoBookmark(back);
        return names;
    }

    // Members are destroyed in reverse order, so the text layout, the grid and the source go
    // before the rows they were given.
    std::unique_ptr<platform::MemTable> rows;
    widgets::TDataSource source;
    widgets::TI_DBGrid grid;
    std::unique_ptr<shipping::TSimpleGridTextLayoutMethode> provider;
    shipping::TXPrinters printers{std::make_shared<OnePrinter>()};

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

} // namespace gridprintertest
