#pragma once

#include "controls/dbgrid/RubberHandler.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/grid/VclGridWidget.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDrag;
class QTimer;

namespace platform {
class DataSetField;
class MemTable;
} // namespace platform

namespace widgets {
class TFlatButton;
class TI_DBGrid;
class TIDragDrop;
class IRecordDragDrop;
} // namespace widgets

namespace office {

class TOrdersRevsions;

// The row marking of a document list, which also drags the marked files out of the window.
class THereRubberHandler final : public widgets::TRubberHandler
{
    Q_OBJECT

public:
    THereRubberHandler(TOrdersRevsions &form, widgets::TI_DBGrid &grid);

    void MouseDown(widgets::TI_CustomDBGrid &grid,
                   Qt::MouseButton button,
                   Qt::KeyboardModifiers shift,
                   int x,
                   int y) override;

    // The first file of the current (or last) drag.
    const std::string &DragFile() const { return m_dragFile; }

private:
    TOrdersRevsions &m_form;
    std::string m_dragFile;
};

// The window "Revisionen": stored files of a document, newest first with their number and
// date. The marked files (or the current one) are opened, copied as files, printed through
// the batch printing, dragged out, or their folder is opened. Frees itself when closed.
class TOrdersRevsions : public QWidget
{
    Q_OBJECT

public:
    explicit TOrdersRevsions(QWidget *owner = nullptr);
    ~TOrdersRevsions() override;

    // Fills the list from full file paths; Folder is the one "Explorer" opens.
    virtual void LoadList(const std::vector<std::string> &files, const std::string &folder);
    // Called after "Kopieren"; nothing here.
    virtual void InsertSelected();
    // Drags the files out (copy only); returns after the drop.
    virtual void StartDrag(const std::vector<std::string> &files);

    // The files of the marked records in marking order (records without a file skipped), or
    // the current record's file without marks; each with its display text.
    void MarkedFiles(std::vector<std::string> &files, std::vector<std::string> &printers);

    void fviewClick();
    void fcopyClick();
    void FPrintClick();
    void FExplorerClick();
    // Starts the caption flash (three times, every 500 ms).
    void StartFlash();

    widgets::IRecordDragDrop &RecordDragDrop();
    const std::string &Folder() const { return m_folder; }
    // The text under the cursor of the last drag out.
    const std::string &DragImageText() const { return m_dragImageText; }
    int FlashCount() const { return m_flashCount; }

    widgets::TFlatButton *fview = nullptr;
    widgets::TFlatButton *FPrint = nullptr;
    widgets::TFlatButton *fcopy = nullptr;
    widgets::TFlatButton *FExplorer = nullptr;
    widgets::TFlatButton *fclose = nullptr;
    QWidget *ptop1 = nullptr;
    widgets::TI_DBGrid *Grid = nullptr;
    std::unique_ptr<platform::MemTable> KM;
    widgets::TDataSource DataSource1;
    QTimer *Timer1 = nullptr;
    THereRubberHandler *Handler = nullptr;

    static constexpr const char *PlacementKey = "TOrdersRevsions";

protected:
    // Fills "Caption" (and "Printer") newest first; `numbered` gives "<n>." and "Revision am".
    void NumberRecords(bool numbered);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::string m_folder;

private:
    void DrawSlideText(platform::Canvas &canvas,
                       platform::DataSetField *field,
                       const platform::Rect &rect,
                       const std::string &text,
                       widgets::GridDrawState state,
                       bool isTopText,
                       const platform::Rect &orgRect);
    void TimerTick();

    std::vector<std::string> m_upperFields;
    std::unique_ptr<widgets::TIDragDrop> m_dragDrop;
    std::string m_dragImageText;
    int m_flashCount = 0;
};

// The revision windows open now, oldest first.
std::vector<TOrdersRevsions *> OpenRevisionWindows();

// The creation time of a listed file. Seam: a test sets the stamps, which it cannot give real
// files (the birth time is set by the file system); nullptr restores the file's own.
double RevisionFileStamp(const std::string &path);
void setRevisionStampSourceForTests(std::function<double(const std::string &)> source);

// The stamp as the lists show it: "d.mmmm(yy)-hh.nn.ss" with German month names.
std::string RevisionStampText(double stamp);

} // namespace office
