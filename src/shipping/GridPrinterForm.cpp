/*
 * Builds and drives the modal dialog that picks output jobs and named column layouts for a grid.
 * FormShow reads the layouts file into KM, filtered to the caller's grid; a move in KM reaches
 * ApplyLayoutRow through LayoutObserver and changes the columns of that grid directly. Edits go
 * into KM first, then SaveLayouts replays them as a GridLayoutChange on the records the file holds
 * at that moment and reloads KM from the result. Setup has to run before the dialog is shown,
 * because FormShow works on the grid and flags it stores. Closing passes through done, which lets
 * FormCloseQuery store the check boxes and give the grid its opening layout back once.
 */
#include "shipping/GridPrinter.h"

#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileUpdate.h"
#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/MemTableCsv.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"
#include "shipping/RichTextBox.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>

#include <exception>
#include <tuple>
#include <unistd.h>

namespace shipping {

namespace {

// Keys and defaults are matched by index with the boxes arrays in FormShow and FormCloseQuery:
// print, PDF, open PDF, CSV, open CSV. Index 1, for example, is checkPDF, kept under
// "TFGridPrinterClass2" with the default true. Reordering one of the arrays alone would store one
// box's tick under another box's key.
constexpr const char *OptionKeys[5] = {"TFGridPrinterClass1",
                                       "TFGridPrinterClass2",
                                       "TFGridPrinterClass3",
                                       "TFGridPrinterClass4",
                                       "TFGridPrinterClass5"};
constexpr bool OptionDefaults[5] = {false, true, true, false, false};

std::string layoutFile()
{
    return core::ProgramFolder() + GridOutLayoutFile;
}

// KM and the temporary table in SaveLayouts both use this definition, because they load and save
// the same CSV. The spelling "Colums" is part of the stored format and of the lookups by name, so
// it can only change everywhere at once, existing files included.
std::vector<platform::FieldDef> layoutFields()
{
    return {{"Grid", platform::FieldKind::String, 100},
            {"User", platform::FieldKind::String, 50},
            {"ID", platform::FieldKind::AutoInc, 0},
            {"Colums", platform::FieldKind::Blob, 0},
            {"Lines", platform::FieldKind::Memo, 0}};
}

platform::MemTableCsvFormat layoutFormat(const std::string &file)
{
    // The callback leaves this function inside the format, so it holds its own copy of the path.
    platform::MemTableCsvFormat format;
    // One damaged layout costs only itself; the others of every grid stay.
    format.onBadRecord = [file](int record, const std::string &why) {
        qCWarning(lcShipping) << "Layout record" << record << "of"
                              << platform::Cp1252::toQString(file)
                              << "is damaged and left out:" << platform::Cp1252::toQString(why);
    };
    return format;
}

// The layouts file as it is now: waits while another workstation replaces it, and refuses
// (with a log line naming it) a pipe or a device in its place. False for a missing file.
bool readLayoutsFile(const std::string &file, std::string &bytes)
{
    platform::FileInfo info;
    if (platform::statPath(file, info) == platform::FileError::NotFound)
        return false;
    // This is checked before the read, since opening a pipe that has no writer can block, and the
    // dialog would hang with it.
    if (!info.regular) {
        platform::LogRefusedSettingsFile(file, "not a regular file");
        throw platform::DataSetError("Datei '" + file + "' ist keine gew\xF6hnliche Datei");
    }
    // The file can still vanish between the check above and the read; that case also ends as
    // false, not as an error. An existing empty file gives true with empty bytes, so callers test
    // for both.
    bool missing = false;
    platform::FileFailure failure;
    if (!platform::readWholeFile(file, platform::kMaxSettingsFileBytes, bytes, missing, failure))
        throw platform::DataSetError("Datei '" + file + "' kann nicht gelesen werden: "
                                     + platform::fileErrorText(failure.error, failure.osError));
    return !missing;
}

using LayoutValues = std::tuple<std::string, std::string, std::string>; // Grid, User, Colums

LayoutValues readLayout(platform::DataSet &t)
{
    return {t.fieldByName("Grid").asString(),
            t.fieldByName("User").asString(),
            t.fieldByName("Colums").asBytes()};
}

// The ID is deliberately not among the values: writing one record's values into another moves the
// layout while both IDs stay where they are. The record must already be in edit or append state,
// and the caller posts it.
void writeLayout(platform::DataSet &t, const LayoutValues &v)
{
    t.fieldByName("Grid").setAsString(std::get<0>(v));
    t.fieldByName("User").setAsString(std::get<1>(v));
    t.fieldByName("Colums").setAsBytes(std::get<2>(v));
}

} // namespace

// One change of the layout list, applied to the records the file holds when it is saved, so
// what another workstation saved meanwhile stays.
struct GridLayoutChange
{
    enum class Kind { Store, Delete, Move };
    Kind kind = Kind::Store;
    // The record as this dialog knew it (ID -1: a new one): found by its ID while that still
    // holds the same layout, else by its grid and name.
    std::int64_t id = -1;
    // Grid and name are the old ones, used for searching. Store also writes grid back unchanged,
    // so a layout can be renamed but does not pass to another grid.
    std::string grid;
    std::string user;
    // Store: the layout's new name and columns.
    std::string newUser;
    std::string columns;
    bool down = false; // Move: towards the end of the list

    // On success t stands on the record found, which applyTo relies on. The ID alone proves
    // nothing, because a move on another workstation swaps contents between IDs: if the dialog
    // knew "Standard" as ID 3 and the file now has it under ID 4, the first test fails and the
    // scan stops at 4. Among equal names in one grid the scan takes the first. It needs t
    // unfiltered, or records could be missed.
    bool find(platform::MemTable &t) const
    {
        if (id >= 0 && t.locate("ID", std::to_string(id))
            && t.fieldByName("Grid").asString() == grid && t.fieldByName("User").asString() == user)
            return true;
        for (t.first(); !t.eof(); t.next()) {
            if (t.fieldByName("Grid").asString() == grid
                && t.fieldByName("User").asString() == user)
                return true;
        }
        return false;
    }

    // Applies the change to all records of `t`; the ID of the record that holds the changed
    // layout afterwards, -1 when there is none.
    std::int64_t applyTo(platform::MemTable &t) const
    {
        switch (kind) {
        case Kind::Store:
            // A layout another workstation deleted meanwhile comes back as a new one.
            if (id >= 0 && find(t))
                t.edit();
            else
                t.append();
            // A new layout (ID -1) is appended without a search, so a second layout of the same
            // name can arise. The ID returned is the one in t, which can differ from the one the
            // dialog's own table gave the record.
            writeLayout(t, {grid, newUser, columns});
            t.post();
            return t.fieldByName("ID").asInteger();
        case Kind::Delete:
            if (find(t))
                t.deleteRecord();
            // With -1, SaveLayouts returns to the record KM stood on after its own deletion.
            return -1;
        case Kind::Move:
            break;
        }
        if (!find(t))
            return -1;
        // Both layouts are read before either record is written, as the swap overwrites them in
        // turn. Records of other grids lie between and are stepped over: with ID 1 of grid A, ID 2
        // of grid B and ID 3 of grid A, moving ID 1 down skips 2, swaps the contents of 1 and 3
        // and returns 3. At either end of the table nothing is changed and the layout's own ID
        // comes back.
        const std::int64_t movingId = t.fieldByName("ID").asInteger();
        const LayoutValues moving = readLayout(t);
        // The neighbour in this grid's list; the IDs stay with their places.
        do {
            if (down)
                t.next();
            else
                t.prior();
            if (down ? t.eof() : t.bof())
                return movingId;
        } while (t.fieldByName("Grid").asString() != grid);
        const std::int64_t otherId = t.fieldByName("ID").asInteger();
        const LayoutValues other = readLayout(t);
        // The table still stands on the neighbour here, so that one is written first; the place
        // the layout came from has to be looked up again by its ID.
        t.edit();
        writeLayout(t, moving);
        t.post();
        t.locate("ID", std::to_string(movingId));
        t.edit();
        writeLayout(t, other);
        t.post();
        return otherId;
    }
};

namespace {

// The current record of the list as a change keys it.
GridLayoutChange currentLayout(platform::DataSet &list, GridLayoutChange::Kind kind)
{
    // Must be taken from a non-empty list and before KM itself is changed, because the file still
    // holds the layout under these old values. The new name and columns stay empty, since deleting
    // and moving do not use them.
    GridLayoutChange change;
    change.kind = kind;
    change.id = list.fieldByName("ID").asInteger();
    change.grid = list.fieldByName("Grid").asString();
    change.user = list.fieldByName("User").asString();
    return change;
}

} // namespace

// Runs the layout list's scroll handler after every move of the table.
class TFGridPrinterClass::LayoutObserver final : public platform::DataSetObserver
{
public:
    explicit LayoutObserver(TFGridPrinterClass &form)
        : m_form(form)
    {}
    void dataSetEvent(platform::DataSetEvent event, const platform::DataSetField *, long) override
    {
        // Events that arrive while a record is being edited or appended are ignored; otherwise a
        // half-filled layout would be loaded into the caller's grid.
        if ((event == platform::DataSetEvent::Scrolled
             || event == platform::DataSetEvent::DataChanged)
            && m_form.KM.state() == platform::DataSetState::Browse)
            m_form.KMAfterScroll();
    }

private:
    TFGridPrinterClass &m_form;
};

TFGridPrinterClass::TFGridPrinterClass(QWidget *parent)
    : QDialog(parent)
    , KM(layoutFields())
    , DS(&KM)
{
    setObjectName(QStringLiteral("FGridPrinterClass"));
    setWindowTitle(platform::Cp1252::toQString("Liste drucken/exportieren"));
    // CustomizeWindowHint drops Qt's default title-bar buttons, leaving a plain title. A close
    // request from the window manager can still arrive and ends up in reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(350, 177);
    // Opens in the middle of the monitor, not over the corner of the grid behind it.
    widgets::SetFormPosition(this, widgets::FormPosition::ScreenCenter);
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPointSize(8);
    setFont(formFont);

    // Both panels cover the whole form; ShowProgressPanel shows one and hides the other.
    P1 = new QWidget(this);
    P1->setObjectName(QStringLiteral("P1"));
    P1->setGeometry(0, 0, 350, 177);
    P2 = new QWidget(this);
    P2->setObjectName(QStringLiteral("P2"));
    P2->setGeometry(0, 0, 350, 177);

    const auto box = [this](const char *name, const char *caption, const char *hint, int y) {
        auto *b = new widgets::TsCheckBox(P1);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setToolTip(platform::Cp1252::toQString(hint));
        b->setGeometry(8, y, 170, 17);
        return b;
    };
    checkprint
        = box("checkprint", "Drucken", "Sie k\xF6nnen den Drucker im Anschluss w\xE4hlen", 8);
    checkPDF = box("checkPDF", "Ausgabe in PDF-Datei", "Ausgabe erfolgt als PDF-Datei", 30);
    // The literals are split because a hex escape in C++ takes in all hex digits that follow: in
    // one piece, the "ff" of "ffnen" would become part of the character code. The same holds for
    // "ck" in the caption of the back button.
    checkPDFOpen = box("checkPDFOpen",
                       "PDF im Anschluss \xF6"
                       "ffnen",
                       "\xD6"
                       "ffnet die  PDF-Datei im Anschluss (Reader muss vorhanden sein)",
                       50);
    checkCSV = box("checkCSV", "Als CSV(Excel) exportieren", "Ausgabe erfolgt als CSV-Format", 76);
    checkCSVOpen = box("checkCSVOpen",
                       "CSV im Anschluss \xF6"
                       "ffnen",
                       "\xD6"
                       "ffnet die  CSV-Datei im Anschluss",
                       96);
    checkPDFOpen->setEnabled(false);
    checkCSVOpen->setEnabled(false);
    for (widgets::TsCheckBox *main : {checkprint, checkPDF, checkCSV})
        main->OnClick = [this](widgets::TsBWCCControl *) { checkPDFClick(); };

    IG = new widgets::TI_DBGrid(P1);
    IG->setObjectName(QStringLiteral("IG"));
    IG->BeginLoading();
    IG->setGeometry(184, 26, 158, 104);
    IG->setReadOnly(true);
    IG->setDataSource(&DS);
    widgets::TColumn *user = IG->Columns().Add();
    user->setFieldName("User");
    user->Title().setCaption("/bLayout-Name");
    user->Title().setColor(widgets::kTitleBlue);
    platform::Font titleFont = user->Title().Font();
    titleFont.setColor(platform::clWhite);
    user->Title().setFont(titleFont);
    user->SetWidth(150);
    IG->Loaded();
    IG->OnDblClick = [this] { IGDblClick(); };

    PX = new QWidget(P1);
    PX->setObjectName(QStringLiteral("PX"));
    PX->setGeometry(184, 4, 158, 22);
    auto *layoutLabel = new QLabel(platform::Cp1252::toQString("Layout:"), PX);
    layoutLabel->setGeometry(0, 3, 40, 16);
    // A blank button tells the user nothing: each gets the desktop's icon for its action, or
    // the style's own picture where the desktop has no icon theme.
    const auto speed = [this](const char *name,
                              const char *hint,
                              int x,
                              const char *themeIcon,
                              QStyle::StandardPixmap fallback) {
        auto *b = new widgets::TFlatButton(PX);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(platform::Cp1252::toQString(hint));
        b->setGeometry(x, 0, 22, 22);
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeIcon));
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(fallback);
        b->setGlyph(icon.pixmap(16, 16).toImage());
        return b;
    };
    fdel = speed("fdel", "l\xF6schen", 48, "edit-delete", QStyle::SP_TrashIcon);
    fnew = speed("fnew", "Neu", 70, "document-new", QStyle::SP_FileIcon);
    fedit = speed(
        "fedit", "Bearbeiten", 92, "document-properties", QStyle::SP_FileDialogDetailedView);
    fup = speed("fup", "nach oben", 114, "go-up", QStyle::SP_ArrowUp);
    fdown = speed("fdown", "nach unten", 136, "go-down", QStyle::SP_ArrowDown);
    fdel->OnClick = [this](widgets::TFlatButton *) { fdelClick(); };
    fnew->OnClick = [this](widgets::TFlatButton *) { fnewClick(); };
    fedit->OnClick = [this](widgets::TFlatButton *) { feditClick(); };
    // Both arrows share one handler, which tells the direction by comparing the sender with fdown.
    fup->OnClick = [this](widgets::TFlatButton *sender) { fupClick(sender); };
    fdown->OnClick = [this](widgets::TFlatButton *sender) { fupClick(sender); };

    const auto button = [this](const char *name, const char *caption, int x, int width) {
        auto *b = new widgets::TFlatButton(P1);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setGeometry(x, 140, width, 28);
        return b;
    };
    ftext = button("ftext", "Text", 8, 60);
    FlatButton_cancel = button("FlatButton_cancel",
                               "&Zur\xFC"
                               "ck",
                               148,
                               90);
    Fgo = button("Fgo", "&Weiter (F3)", 246, 96);
    ftext->OnClick = [this](widgets::TFlatButton *) { ftextClick(); };
    FlatButton_cancel->OnClick = [this](widgets::TFlatButton *) { FlatButton_cancelClick(); };
    Fgo->OnClick = [this](widgets::TFlatButton *) { FgoClick(); };

    Label2 = new QLabel(platform::Cp1252::toQString("Transportieren..    ( [ESC] bricht ab)"), P2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 40, 320, 16);
    PG = new QProgressBar(P2);
    PG->setObjectName(QStringLiteral("PG"));
    // The bar shows activity, not a share of the rows. StepProgress starts over when the end is
    // reached: at 1000 it sets 1 and then 2.
    PG->setRange(0, 1000);
    PG->setTextVisible(false);
    PG->setGeometry(16, 64, 318, 18);
    FlatButton2 = new widgets::TFlatButton(P2);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    FlatButton2->setCaption("&Abbrechen");
    FlatButton2->setGeometry(126, 120, 96, 28);
    FlatButton2->OnClick = [this](widgets::TFlatButton *) { FlatButton2Click(); };

    // Key preview: the form sees every key of its controls first.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Added last, once the controls exist. Until FormShow sets m_layoutsReady, the events it
    // passes on have no effect on the grid.
    m_layoutObserver = std::make_unique<LayoutObserver>(*this);
    KM.addObserver(m_layoutObserver.get());
    FormCreate();
}

TFGridPrinterClass::~TFGridPrinterClass()
{
    // The observer has to be taken out while it is alive: members are destroyed in reverse order
    // of declaration, so it goes before KM does.
    KM.removeObserver(m_layoutObserver.get());
    // IG is a child widget and is deleted by the base class destructor, after the members DS and
    // KM are gone. Without this it would keep pointing at a destroyed data source.
    IG->setDataSource(nullptr);
    m_extraCallbacks.clear();
}

void TFGridPrinterClass::FormCreate()
{
    // The list holds at least one entry, if need be an empty callback; Setup keeps the same rule.
    m_extraCallbacks.assign(1, TGridExtraCallback());
    m_cancelMark = false;
    ShowProgressPanel(false);
    widgets::SetupForm(this, true);
    // This holds just until the dialog is shown, when FormShow sets the user's stored choice. A
    // run without the dialog goes by the caller's flags and does not look at the boxes.
    checkprint->setChecked(true);
    m_restoreLayoutOnClose = false;
}

// The data set, grid and text layout are borrowed, not owned, and have to stay alive until the
// jobs are done and the dialog has closed, as closing still writes to the grid.
void TFGridPrinterClass::Setup(const TGridPrinterRequest &request, const TReportGridResult &result)
{
    m_caption = request.caption;
    m_headerText = request.headerText;
    m_footerText = request.footerText;
    m_printName = request.printName;
    m_dataSet = request.dataSet;
    m_grid = request.grid;
    m_textLayout = request.textLayout;
    m_extraCallbacks = request.extraCallbacks;
    if (m_extraCallbacks.empty())
        m_extraCallbacks.emplace_back();
    m_rowCallback = request.rowCallback;
    m_flags = request.flags;
    m_currentRowOnly = request.currentRowOnly;
    m_csvFileName = request.csvFileName;
    m_result = result;
    ShowProgressPanel(false);

    IG->setVisible(!(m_flags & gpHideLayouts));
    PX->setVisible(!(m_flags & gpHideLayouts));
    // Hiding a box also switches off its job: ComposeFlags counts a hidden box as not ticked,
    // whatever choice is stored for it.
    checkprint->setVisible(!(m_flags & gpHidePrint));
    checkPDF->setVisible(!(m_flags & gpHidePdf));
    checkPDFOpen->setVisible(!(m_flags & gpHidePdf));
    checkCSV->setVisible(!(m_flags & gpHideCsv));
    checkCSVOpen->setVisible(!(m_flags & gpHideCsv));
    ftext->setVisible(!(m_flags & gpHideText));
}

void TFGridPrinterClass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send further show events to a window. A second FormShow would save the layout chosen
    // meanwhile as the opening one, and the original could not be restored.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFGridPrinterClass::FormShow()
{
    widgets::TsCheckBox *boxes[5] = {checkprint, checkPDF, checkPDFOpen, checkCSV, checkCSVOpen};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setChecked(core::UserModeReadBool(OptionKeys[i], OptionDefaults[i]));
    checkPDFOpen->setEnabled(checkPDF->Checked());
    checkCSVOpen->setEnabled(checkCSV->Checked());

    if (m_grid) {
        // The opening layout is saved before the list is loaded, because the first record shown
        // already replaces the grid's columns. The copy serves twice: for list entries without
        // columns and for the restore on closing.
        m_savedLayoutName = m_grid->LayoutName;
        try {
            m_grid->Columns().SaveToFile(TempLayoutPath() + ".COL");
        } catch (const std::exception &e) {
            // Without the copy the opening layout cannot come back; the dialog still works.
            qCWarning(lcShipping) << "Saving the opening column layout to"
                                  << platform::Cp1252::toQString(TempLayoutPath() + ".COL")
                                  << "failed:" << platform::exceptionText(e);
        }
        // Object name and layout name are joined without a separator: a grid "Grid1" with the
        // layout name "Orders" gets the key "Grid1Orders". Stored layouts are matched by exactly
        // this text, so renaming the grid object cuts it off from its saved layouts.
        m_layoutGridKey = platform::Cp1252::fromQString(m_grid->objectName()) + m_savedLayoutName;
        m_restoreLayoutOnClose = !(m_flags & gpKeepLayout);
        if (m_grid->Options() & widgets::dgAutoSize) {
            if (core::UserModeReadBool(GridPrinterAutoSizeKey, true, {}, true)) {
                m_grid->setOptions(m_grid->Options() & ~widgets::dgAutoSize);
                // Remembered so that closing sets the option again only where it was on before.
                m_autoSizeSwitchedOff = true;
            }
        }
    }

    KM.open();
    KM.setFilter("ID>-1");
    KM.setOnFilterRecord([this](platform::DataSet &dataSet) { return KMFilterRecord(dataSet); });
    KM.setFiltered(true);
    const std::string file = layoutFile();
    m_layoutsLoadFailed = false;
    try {
        std::string bytes;
        // A missing or empty file is an ordinary empty list, not a failure, so the first layout
        // can be saved without a warning.
        if (readLayoutsFile(file, bytes) && !bytes.empty())
            KM.loadFromCsv(bytes, layoutFormat(file));
    } catch (const std::exception &e) {
        // An unreadable list is an empty one, and the file is not written over from it.
        m_layoutsLoadFailed = true;
        qCWarning(lcShipping) << "Reading the output layouts file"
                              << platform::Cp1252::toQString(file)
                              << "failed:" << platform::exceptionText(e);
        // Layouts made now cannot be kept: the user hears it before making one, once the
        // dialog is up.
        if (!(m_flags & gpHideLayouts)) {
            std::string text;
            core::ErrorMessagePrefix(text);
            text += "Die gespeicherten Layouts konnten nicht gelesen werden (" + file
                    + "): " + e.what()
                    + "<BR>Neue Layouts werden nicht gespeichert, die Datei bleibt "
                      "unver\xE4ndert.";
            // The text is captured by copy because this block has ended when the timer fires. With
            // the form as context, the call is dropped if the form is destroyed first.
            QTimer::singleShot(0, this, [text] { core::ShowInfoBox(text); });
        }
    }
    // Set before the move to the first record, so that the scroll event of that move can apply the
    // first layout to the grid.
    m_layoutsReady = true;
    KM.first();
}

bool TFGridPrinterClass::KMFilterRecord(platform::DataSet &dataSet) const
{
    return dataSet.fieldByName("Grid").asString() == m_layoutGridKey;
}

// The "open afterwards" boxes are only disabled, not unticked. A tick left on one does no harm:
// RunJobs looks at the open flags inside the PDF and CSV jobs alone.
void TFGridPrinterClass::checkPDFClick()
{
    checkPDFOpen->setEnabled(checkPDF->Checked());
    checkCSVOpen->setEnabled(checkCSV->Checked());
    Fgo->setEnabled(checkprint->Checked() || checkPDF->Checked() || checkCSV->Checked());
}

void TFGridPrinterClass::FgoClick()
{
    if (m_inProgress)
        return;
    // This sets m_inProgress before it processes pending events, so a second F3 waiting in the
    // queue finds the run already started and is swallowed.
    ShowProgressPanel(true);
    PG->setValue(1);
    // P1 is hidden by now, but ComposeFlags asks whether each box is visible relative to its
    // parent, so hiding the panel does not untick the boxes.
    m_flags = ComposeFlags();
    RunJobs(m_result, [this](bool &cancel) { StepProgress(cancel); });
    // ShowGridPrinter reads 2 as cancelled and clears the flags; with 1 it takes over the stored
    // result. A run stopped by the user also ends with 1, so the caller gets what the jobs had
    // produced up to then.
    done(m_runFailed ? 2 : 1);
}

void TFGridPrinterClass::FlatButton_cancelClick()
{
    if (!m_inProgress)
        done(2);
}

void TFGridPrinterClass::FlatButton2Click()
{
    // This only leaves a mark. StepProgress hands it to the running job at its next step, and
    // RunJobs tests it before starting the PDF and CSV jobs.
    if (m_inProgress)
        m_cancelMark = true;
}

void TFGridPrinterClass::ftextClick()
{
    // The same string can be source and target because TextToRTF finishes the RTF before assigning
    // it; if the conversion fails, the header keeps its text.
    TextToRTF(m_headerText, nullptr, m_headerText);
    ShowRichTextBox(m_headerText, {}, "TFGridPrinterClass.Default", {}, 20000);
}

void TFGridPrinterClass::ShowProgressPanel(bool inProgress)
{
    m_inProgress = inProgress;
    P1->setVisible(!inProgress);
    P2->setVisible(inProgress);
    (inProgress ? P2 : P1)->raise();
    if (inProgress)
        PG->setValue(1);
    // Lets the new panel paint before the jobs keep the thread busy. Input events run here too, so
    // m_inProgress must be set first.
    QCoreApplication::processEvents();
}

// True means the key is used up, even when nothing was started. That keeps Enter from also
// pressing the focused button, and Escape from reaching QDialog, which would close the window by
// itself.
bool TFGridPrinterClass::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3) {
        if (!m_inProgress && Fgo->isEnabled())
            Fgo->Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_inProgress)
            FlatButton2->Click();
        else
            FlatButton_cancel->Click();
        return true;
    }
    return false;
}

void TFGridPrinterClass::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

bool TFGridPrinterClass::eventFilter(QObject *watched, QEvent *event)
{
    // A key handled here does not travel on to the form, so keyPressEvent cannot act on it a
    // second time.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFGridPrinterClass::reject()
{
    // The window's close button while the jobs run stops them instead.
    if (m_inProgress)
        FlatButton2Click();
    else
        done(2);
}

void TFGridPrinterClass::done(int result)
{
    // The mark is set before the work, so a nested or repeated call does not restore from the
    // temporary files after they have been deleted.
    if (!m_closed) {
        m_closed = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

void TFGridPrinterClass::FormCloseQuery()
{
    // A dialog that was not shown has neither the user's stored choices in its boxes nor a saved
    // opening layout; writing the boxes would replace those choices with the initial ticks.
    if (!m_shown)
        return;
    widgets::TsCheckBox *boxes[5] = {checkprint, checkPDF, checkPDFOpen, checkCSV, checkCSVOpen};
    for (int i = 0; i < 5; ++i)
        core::UserModeWriteBool(OptionKeys[i], boxes[i]->Checked());
    if (!m_grid)
        return;
    if (m_autoSizeSwitchedOff)
        m_grid->setOptions(m_grid->Options() | widgets::dgAutoSize);
    if (m_restoreLayoutOnClose) {
        // LoadUserLayout goes by the grid's LayoutName, so the name points at the temporary copy
        // for the load and gets its own value back afterwards. The files are deleted only after
        // the load; a missing one is ignored.
        m_grid->LayoutName = TempLayoutPath();
        m_grid->Columns().LoadUserLayout(true);
        for (const char *extension : {".COL", ".COX"})
            ::unlink(platform::osPath(TempLayoutPath() + extension).c_str());
        m_grid->LayoutName = m_savedLayoutName;
    }
}

// ---- the layout list

void TFGridPrinterClass::KMAfterScroll()
{
    ApplyLayoutRow();
}

void TFGridPrinterClass::ApplyLayoutRow()
{
    // Loading and editing the list switch m_layoutsReady off, so the table events they cause do
    // not touch the grid's columns.
    if (!m_layoutsReady || !KM.active() || !m_grid)
        return;
    std::string columns;
    try {
        if (!KM.isEmpty())
            columns = KM.fieldByName("Colums").asBytes();
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Reading the columns of the chosen output layout failed:"
                              << platform::exceptionText(e);
        columns.clear();
    }
    // An empty list, a record without columns and unreadable columns all end in the second branch,
    // which brings back the layout the grid had when the dialog opened.
    if (!columns.empty()) {
        platform::MemoryStream stream(columns);
        m_grid->Columns().LoadFromStream(stream);
    } else {
        m_grid->LayoutName = TempLayoutPath();
        m_grid->Columns().LoadUserLayout(true);
    }
}

void TFGridPrinterClass::EditLayout(bool isNew)
{
    if (!m_grid)
        return;
    // The selector changes the caller's grid itself. If the user then gives no name,
    // ApplyLayoutRow at the end discards those changes by loading the current list entry again.
    widgets::ShowColumnSelector(*m_grid, {}, true);
    const std::string proposal
        = KM.isEmpty() ? std::string("Standard") : KM.fieldByName("User").asString();
    std::string answer;
    // A text input (no pick list) that starts with the proposal.
    core::ui().ShowInputBox(proposal, {}, {}, false, 0, {}, answer);
    if (!answer.empty()) {
        // Keeps the events of append, edit and post from reloading the grid before its newly
        // chosen columns have been read from it.
        m_layoutsReady = false;
        try {
            GridLayoutChange change;
            change.grid = m_layoutGridKey;
            if (isNew || KM.isEmpty()) {
                KM.append();
            } else {
                // ID and old name are taken before the record is overwritten, since the file is
                // searched by them. For a new layout the ID stays -1, which makes applyTo append.
                change.id = KM.fieldByName("ID").asInteger();
                change.user = KM.fieldByName("User").asString();
                KM.edit();
            }
            change.newUser = answer;
            platform::MemoryStream stream;
            m_grid->Columns().SaveToStream(stream);
            change.columns = stream.bytes();
            writeLayout(KM, {change.grid, change.newUser, change.columns});
            KM.post();
            SaveLayouts(change);
        } catch (const std::exception &e) {
            qCWarning(lcShipping) << "Storing the output layout"
                                  << platform::Cp1252::toQString(answer)
                                  << "failed:" << platform::exceptionText(e);
            // Without the cancel, KM would stay in edit state and LayoutObserver would ignore
            // further moves in the list.
            if (KM.state() != platform::DataSetState::Browse)
                KM.cancel();
            core::ShowInfoBox(e.what());
        }
        m_layoutsReady = true;
    }
    ApplyLayoutRow();
    m_grid->update();
}

void TFGridPrinterClass::fdelClick()
{
    if (KM.isEmpty())
        return;
    const GridLayoutChange change = currentLayout(KM, GridLayoutChange::Kind::Delete);
    KM.deleteRecord();
    SaveLayouts(change);
}

void TFGridPrinterClass::fupClick(widgets::TFlatButton *sender)
{
    if (KM.isEmpty())
        return;
    GridLayoutChange change = currentLayout(KM, GridLayoutChange::Kind::Move);
    change.down = sender == fdown;
    const std::int64_t movingId = change.id;
    const LayoutValues moving = readLayout(KM);
    // KM is filtered to this grid, so the neighbour is one step away, unlike in the file's full
    // table. At the end of the list the cursor stays put, and the unchanged ID shows that there is
    // nothing to swap.
    if (change.down)
        KM.next();
    else
        KM.prior();
    if (KM.fieldByName("ID").asInteger() == movingId)
        return;
    // The IDs stay with their places; only the contents change places.
    const LayoutValues other = readLayout(KM);
    KM.edit();
    writeLayout(KM, moving);
    KM.post();
    if (change.down)
        KM.prior();
    else
        KM.next();
    KM.edit();
    writeLayout(KM, other);
    KM.post();
    // Steps onto the neighbour's place again, so the selection follows the moved layout. With "A"
    // in ID 3 and "B" in ID 7, moving "A" down leaves "B" in 3, "A" in 7 and the cursor on 7.
    if (change.down)
        KM.next();
    else
        KM.prior();
    SaveLayouts(change);
}

void TFGridPrinterClass::SaveLayouts(const GridLayoutChange &change)
{
    platform::DataSet::DisabledControls quiet(KM);
    IG->setEnabled(false);
    // Noted before the filter goes off and the table is reloaded, as the cursor's place is not
    // kept through that.
    std::int64_t id = KM.isEmpty() ? -1 : KM.fieldByName("ID").asInteger();
    KM.setFiltered(false);
    const std::string file = layoutFile();
    try {
        // The change goes into the records the file holds now, under the file's lock from
        // reading it to replacing it: layouts another workstation saved since this dialog
        // read the file stay, and this dialog's list shows them afterwards.
        std::string written;
        std::int64_t changedId = -1;
        platform::FileFailure failure;
        const bool saved = platform::updateFile(
            file,
            platform::kMaxSettingsFileBytes,
            [&](std::string &bytes) {
                // A separate, unfiltered table takes the change, so the layouts of other grids are
                // written back too and a move can step over them. An empty file starts from an
                // empty table.
                platform::MemTable current(layoutFields());
                current.open();
                if (!bytes.empty())
                    current.loadFromCsv(bytes, layoutFormat(file));
                changedId = change.applyTo(current);
                bytes = current.saveToCsv(platform::MemTableCsvFormat{});
                // KM is loaded from this copy only after the file has been replaced, so the list
                // shows exactly what was written.
                written = bytes;
                return true;
            },
            failure);
        if (!saved)
            throw platform::DataSetError(failure.saveMessage());
        KM.loadFromCsv(written, layoutFormat(file));
        m_layoutsLoadFailed = false;
        // The file's table may number the layout differently. If KM gave a new layout ID 4 but
        // another workstation had stored its own 4 meanwhile, the record may come back as 5, and
        // the cursor must go there.
        if (changedId >= 0)
            id = changedId;
    } catch (const std::exception &e) {
        // The list keeps its records in memory.
        qCWarning(lcShipping) << "Writing the output layouts file"
                              << platform::Cp1252::toQString(file)
                              << "failed, the layouts live only until the dialog closes:"
                              << platform::exceptionText(e);
        // A file that could not be read is kept as it is on purpose, and the user was told so
        // when the list was shown; a write that failed loses the user's change when the dialog
        // closes, so the user hears of it.
        if (!m_layoutsLoadFailed) {
            std::string text;
            core::ErrorMessagePrefix(text);
            core::ShowInfoBox(text + "Die Layouts konnten nicht gespeichert werden (" + file
                              + "): " + e.what());
        }
    }
    // Runs after a failure as well, so the list is filtered and usable again either way. The
    // filter has to be back before the search, which should find a record of this grid.
    KM.setFiltered(true);
    IG->setEnabled(true);
    if (id >= 0)
        KM.locate("ID", std::to_string(id));
}

} // namespace shipping
