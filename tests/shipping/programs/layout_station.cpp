// Test peer: the module on another workstation sharing the program folder (TARVO_PROGRAM_DIR)
// saves output layouts in the list print/export dialog over the result grid ("UPSGRID" with
// the layout key "Liste"), each through "Neu" as the user does.
// Usage: layout_station <name prefix> <count> [<ready file> <go file>]
// Opens the dialog; with the two files it creates <ready file> and waits until <go file>
// exists; then saves the layouts <prefix>0 .. <prefix><count - 1> (a single one is named
// <prefix>) and closes the dialog. Exit code 0 when every layout was saved and nothing was
// reported to the user, 3 otherwise.
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/UiServices.h"
#include "platform/tables/MemTable.h"
#include "shipping/GridPrinter.h"
#include "support/DialogDriver.h"
#include "support/RecordingUi.h"
#include "ui/FlatButton.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 5)
        return 2;
    QApplication app(argc, argv);
    const std::string prefix = argv[1];
    const int count = std::atoi(argv[2]);
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    widgets::RegisterColSelectFrm();

    platform::MemTable rows(
        {{"ID_ORDER", platform::FieldKind::String, 10}, {"NAME", platform::FieldKind::String, 40}});
    rows.open();
    rows.append();
    rows.fieldByName("ID_ORDER").setAsString("1001");
    rows.fieldByName("NAME").setAsString("M\xFCller");
    rows.post();
    widgets::TDataSource source(&rows);
    widgets::TI_DBGrid grid;
    grid.setObjectName(QStringLiteral("UPSGRID"));
    grid.LayoutName = "Liste";
    grid.setDataSource(&source);
    for (const char *field : {"ID_ORDER", "NAME"}) {
        widgets::TColumn *column = grid.Columns().Add();
        column->setFieldName(field);
        column->Title().setCaption(field);
        column->SetWidth(80);
    }

    shipping::TGridPrinterRequest request;
    request.caption = "Paketlisten";
    request.dataSet = &rows;
    request.grid = &grid;
    request.flags = shipping::gpShowDialog;
    request.csvFileName = "LPK001.INI";
    int result = 0;
    {
        shipping::TFGridPrinterClass form;
        form.Setup(request, shipping::TReportGridResult{});
        form.show();
        if (argc == 5) {
            if (FILE *f = std::fopen(argv[3], "w"))
                std::fclose(f);
            while (::access(argv[4], F_OK) != 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        for (int i = 0; i < count; ++i) {
            ui.inputAnswer = count == 1 ? prefix : prefix + std::to_string(i);
            testsupport::whenShown<widgets::TFColSelectFrm>(
                [](widgets::TFColSelectFrm &selector) { selector.done(1); });
            form.fnew->Click();
        }
        form.close();
        // The name questions have no text; anything else told the user of a failure.
        for (const std::string &message : ui.messages) {
            if (message.empty())
                continue;
            std::fprintf(stderr, "layout_station: %s\n", message.c_str());
            result = 3;
        }
    }
    grid.setDataSource(nullptr);
    core::registerUiServices(nullptr);
    return result;
}
