// The column layout files (".COL" under USERDEFCOLUMNS/) and the layout blobs: any bytes
// applied to a result grid as the grid loads its layout, through the file and through a
// stream; the grid must keep its columns, with widths a grid can show.
#include "FuzzSupport.h"

#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/ColumnsWrapper.h"
#include "controls/dbgrid/DBGridColumns.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/files/Stream.h"
#include "platform/tables/MemTable.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Grid
{
    Grid()
    {
        table.open();
        grid.setObjectName("UPSGRID");
        grid.LayoutName = fuzz::ScratchFolder() + "layout";
        grid.resize(600, 300);
        const char *fields[] = {"ID_ORDER", "ADRESSFIRMA", "BETRAG", "ADRESSORT"};
        for (const char *field : fields)
            grid.Columns().Add()->setFieldName(field);
        grid.setDataSource(&source);
    }
    platform::MemTable table{{{"ID_ORDER", platform::FieldKind::Integer, 0},
                              {"ADRESSFIRMA", platform::FieldKind::String, 100},
                              {"BETRAG", platform::FieldKind::String, 20},
                              {"ADRESSORT", platform::FieldKind::String, 50}}};
    widgets::TDataSource source{&table};
    widgets::TI_DBGrid grid;
};

void check(widgets::TI_DBGrid &grid)
{
    widgets::TDBGridColumns &columns = grid.Columns();
    if (columns.Count() != 4)
        std::abort();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.Items(i)->Width() > widgets::kMaxLayoutColumnWidth)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    static Grid g;
    platform::MemoryStream stream{std::string(fuzz::AsText(data, size))};
    g.grid.Columns().LoadFromStream(stream);
    check(g.grid);
    fuzz::WriteScratchFile("layout.COL", data, size);
    g.grid.Columns().LoadUserLayout(true);
    check(g.grid);
    return 0;
}
