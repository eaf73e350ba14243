#pragma once

#include "controls/dbgrid/TI_DBGrid.h"
#include "core/UiServices.h"
#include "editor/documents/OrdersRevisions.h"
#include "platform/tables/MemTable.h"
#include "sending/BatchPrinting.h"
#include "ui/RecordDragDrop.h"

#include "support/EnvScope.h"
#include "support/RecordingBatchPrinting.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {

using testsupport::waitFor;

// A program folder and a temporary folder of the test's own, the recording UI and batch
// printing; windows left open are closed at the end.
class EditorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::registerUiServices(&ui);
        office::registerBatchPrinting(&printing);
        // A press waits for no drag unless a test asks for one.
        widgets::TIDragDrop::setDragDetectorForTests([](QWidget *, QPoint) { return false; });
    }
    void TearDown() override
    {
        for (office::TOrdersRevsions *w : office::OpenRevisionWindows())
            delete w;
        office::setRevisionStampSourceForTests(nullptr);
        widgets::TIDragDrop::setDragDetectorForTests(nullptr);
        widgets::TIDragDrop::setDragRunnerForTests(nullptr);
        office::registerBatchPrinting(nullptr);
        core::registerUiServices(nullptr);
    }

    // Writes a file into the test folder and returns its path.
    std::string makeFile(const std::string &name)
    {
        testsupport::writeFileBytes(dir.file(name), "%PDF-1.4\n" + name);
        return dir.file(name);
    }

    // The shown values of one field, top row first.
    static std::vector<std::string> column(office::TOrdersRevsions &w, const char *field)
    {
        std::vector<std::string> values;
        platform::MemTable &km = *w.KM;
        const platform::Bookmark back = km.bookmark();
        for (km.first(); !km.eof(); km.next())
            values.push_back(km.fieldByName(field).asString());
        km.gotoBookmark(back);
        return values;
    }

    // The centre of shown data row `row` (0 = top) in grid column `col`.
    static QPoint rowCentre(office::TOrdersRevsions &w, int row, int col = 2)
    {
        const platform::Rect r = w.Grid->CellRect(col, row + w.Grid->TitleOffset());
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    static void press(office::TOrdersRevsions &w,
                      QPoint pt,
                      Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *vp = w.Grid->viewport();
        QMouseEvent down(QEvent::MouseButtonPress, pt, vp->mapToGlobal(pt), button, button, mods);
        QApplication::sendEvent(vp, &down);
        QMouseEvent up(
            QEvent::MouseButtonRelease, pt, vp->mapToGlobal(pt), button, Qt::NoButton, mods);
        QApplication::sendEvent(vp, &up);
    }
    static void ctrlClick(office::TOrdersRevsions &w, int row)
    {
        press(w, rowCentre(w, row), Qt::LeftButton, Qt::ControlModifier);
    }

    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    testsupport::EnvScope tmp{"TMPDIR", dir.path()};
    testsupport::RecordingUi ui;
    testsupport::RecordingBatchPrinting printing;
};

} // namespace editortest
