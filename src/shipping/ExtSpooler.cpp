/*
 * Writes output jobs into a spool database and then starts the programs that print or send them. A
 * list job passes through SpoolDataGrid: the destination is chosen, the job record is filled with
 * layout, columns and options, and each row becomes a line in a second table tied to the job by
 * its ID. The methods build up one shared job record that stays in insert state between them, and
 * the destination members are reset before each choice. The spooler is a single instance, created
 * on first use and freed explicitly.
 */
#include "shipping/ExtSpooler.h"

#include "core/BlobCompression.h"
#include "core/ProgramFolders.h"
#include "core/SetupReaders.h"
#include "core/TextUtils.h"
#include "core/TextUtilsUi.h"
#include "core/UiServices.h"
#include "platform/files/Stream.h"
#include "platform/paint/CanvasColors.h"
#include "platform/tables/DbConnection.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/TrimText.h"
#include "sending/SendProviders.h"
#include "settings/Settings.h"
#include "shipping/GridTextLayout.h"
#include "shipping/Logging.h"
#include "shipping/OutputPrograms.h"
#include "shipping/PageLayouts.h"
#include "shipping/PdfNaming.h"
#include "shipping/PdfProtection.h"
#include "shipping/PrinterSelect.h"
#include "shipping/StationIdentity.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace shipping {

namespace {

// The address lines of a destination, empty for a print job.
constexpr const char *EmptyDestinationAddress = "to=\r\ncc=\r\nbcc=\r\nac=\r\nautobcc=\r\n";

// Line n (from 0) of the layout lines, empty past their end.
std::string layoutLine(const std::vector<std::string> &lines, std::size_t n)
{
    return n < lines.size() ? lines[n] : std::string();
}

// The animated cursor while the spool database is opened and written, the normal one again
// however the job ends.
class AjaxCursor final
{
public:
    AjaxCursor() { on(); }
    ~AjaxCursor() { off(); }
    AjaxCursor(const AjaxCursor &) = delete;
    AjaxCursor &operator=(const AjaxCursor &) = delete;
    void on()
    {
        if (!m_on)
            core::ui().SetCursorAjax01();
        m_on = true;
    }
    void off()
    {
        if (m_on)
            core::ui().BusyCursorOff();
        m_on = false;
    }

private:
    // Makes repeated calls harmless: after an explicit off the destructor does nothing, so the
    // cursor is switched back once for each time it was set.
    bool m_on = false;
};

// The lines table posts without reading back for as long as the row loop runs.
class BulkAppend final
{
public:
    // Keeps only a reference, so the table has to outlive this object.
    explicit BulkAppend(platform::DbTable &table)
        : m_table(table)
    {
        m_table.setBulkAppend(true);
    }
    ~BulkAppend() { m_table.setBulkAppend(false); }
    BulkAppend(const BulkAppend &) = delete;
    BulkAppend &operator=(const BulkAppend &) = delete;

private:
    platform::DbTable &m_table;
};

// The prefix followed by the number: "hw" and 3 give the field name "hw3".
std::string numbered(const char *prefix, int n)
{
    return prefix + std::to_string(n);
}

} // namespace

// Turns an error into a sentence for the user. Anything that is not a database error becomes -1
// and gets the general text of the default branch.
std::string SpoolFailureReason(const std::exception &error)
{
    const auto *database = dynamic_cast<const platform::DatabaseError *>(&error);
    // SQLite puts the primary code into the low byte of its extended codes, so the mask lets one
    // case cover a whole group: 778, a failed write, becomes 10, which is SQLITE_IOERR.
    switch (database ? database->code() & 0xFF : -1) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "Die Spool-Datenbank ist durch ein anderes Programm gesperrt.";
    case SQLITE_FULL:
        return "Der Datentr\xE4ger der Spool-Datenbank ist voll.";
    case SQLITE_IOERR:
        return "Die Spool-Datenbank konnte nicht geschrieben werden (Datentr\xE4ger voll oder "
               "Schreibfehler).";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // The literal is split because a hex escape takes every hex digit that follows: without
        // the break, the "d" of the next syllable would become part of the escape.
        return "Die Spool-Tabelle ist besch\xE4"
               "digt.";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return "Die Spool-Datenbank ist schreibgesch\xFCtzt oder wurde von einem anderen "
               "Programm ersetzt.";
    default:
        return "Der Auftrag konnte nicht in die Spool-Datenbank geschrieben werden.";
    }
}

// Tells the spooler when the job record leaves its insert, whoever posts or cancels it (the
// controls may have been disabled meanwhile: any later event looks again).
class TExtSpooler::JobRecordWatch final : public platform::DataSetObserver
{
public:
    explicit JobRecordWatch(TExtSpooler &spooler)
        : m_spooler(spooler)
    {}
    void dataSetEvent(platform::DataSetEvent event, const platform::DataSetField *, long) override
    {
        // A dataset that reports its own destruction is no longer there to be examined, so this
        // event is passed over.
        if (event != platform::DataSetEvent::Destroyed)
            m_spooler.accountFileJobSettled();
    }

private:
    TExtSpooler &m_spooler;
};

TExtSpooler::TExtSpooler()
{
    m_setup.setTableName("setup.adt");
    // Whoever posts or cancels the job record decides the fate of its account file.
    m_jobRecordWatch = std::make_unique<JobRecordWatch>(*this);
    // The table gets a plain pointer while the spooler owns the watch, so the watch must be
    // removed from the table before it is destroyed; the destructor does that.
    m_database.Spool().addObserver(m_jobRecordWatch.get());
}

TExtSpooler::~TExtSpooler()
{
    try {
        // Cancelling comes first, while the tables are still open and the watch is still attached,
        // so that the end of an unfinished job record is noticed like any other.
        CancelJob();
        dropPendingAccountFile();
        m_database.Spool().removeObserver(m_jobRecordWatch.get());
        m_setup.close();
        m_database.Spool().close();
        m_database.Det().close();
        m_database.Connection().disconnect();
    } catch (...) {
        // An exception must not leave a destructor, as that would end the program; a failed close
        // is only logged.
        qCWarning(lcShipping) << "Closing the spooler's tables failed:"
                              << platform::currentExceptionText();
    }
    // Outside the try block, so the worker jobs are ended even when closing the tables has failed.
    m_pool.TerminateAll();
}

// Points the spooler at another settings database. Without a connection, or with one that is not
// connected, the settings table stays closed and setupLogo finds nothing.
void TExtSpooler::AttachDatabase(platform::DbConnection *connection)
{
    // Set before the table is opened, so the folder is known even if opening fails;
    // WritePageLayout falls back on it when the settings table has no connection.
    m_modulePath = connection ? connection->connectPath() : std::string();
    try {
        m_setup.close();
        m_setup.setConnection(connection);
        if (connection && connection->connected()) {
            m_setup.setTableName("setup.adt");
            m_setup.setIndexName("IDENT");
            m_setup.open();
        }
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Opening the settings table of"
                              << platform::Cp1252::toQString(m_modulePath)
                              << "for the spooler failed:" << platform::exceptionText(e);
    }
}

// Reads the stored layout of one setting. No value means that the table is closed, the record is
// missing or reading failed; the caller cannot tell these apart, only the last is logged.
std::optional<std::string> TExtSpooler::setupLogo(int ident)
{
    try {
        if (!m_setup.active() || !core::FindSetupRecord(m_setup, ident))
            return std::nullopt;
        platform::MemoryStream blob;
        core::LoadCompressedBlob(m_setup, "logo", blob);
        return blob.bytes();
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Reading the layout of setting" << ident
                              << "failed:" << platform::exceptionText(e);
        return std::nullopt;
    }
}

// Lets the steps that fill a job run in different orders: the first one opens the record and later
// ones add to it. A plain append in each step would begin a new record and split the job over
// several.
void TExtSpooler::insertJobUnlessInserting()
{
    platform::DbTable &spool = m_database.Spool();
    if (spool.state() != platform::DataSetState::Insert)
        spool.append();
}

// Stores the page layout in the job record and takes the job font from the same layout lines.
// Opens the job record itself if no earlier step has done so.
void TExtSpooler::WritePageLayout(int kind)
{
    // The list layout file lies in the module's database folder.
    const std::string folder = core::AddTrailingBackslash(
        m_setup.connection() ? m_setup.connection()->connectPath() : m_modulePath);
    // The settings are handed over as a callback, so the layout loader can ask for a stored layout
    // by its number without knowing the settings table.
    PageLayout layout
        = LoadPageLayout(kind, folder, {}, [this](int ident) { return setupLogo(ident); });

    insertJobUnlessInserting();
    platform::DbTable &spool = m_database.Spool();
    platform::MemoryStream report(layout.report);
    core::SaveCompressedBlob(spool, report, "RPT");

    std::vector<std::string> &lines = layout.lines;
    // Only ever lengthens the list: 12 lines are stored as 31, while 40 lines are stored as 40.
    if (lines.size() < 31)
        lines.resize(31);
    spool.fieldByName("DATAGRIDDATA").setAsBytes(core::LinesToText(lines));
    // Comes after the text has been stored, so the lines added here do not reach the job record.
    if (lines.size() < 34)
        lines.resize(34);

    // A value that cannot be read keeps the font as far as it got.
    try {
        m_jobFont.setName(layoutLine(lines, 6));
        m_jobFont.setSize(
            static_cast<int>(platform::StrToIntDef(records::TrimText(layoutLine(lines, 19)), 10)));
        const std::optional<platform::TColor> color
            = platform::StringToColor(records::TrimText(layoutLine(lines, 20)));
        // Name and size are already replaced at this point, while colour and style remain those of
        // the font before.
        if (!color)
            return;
        m_jobFont.setColor(*color);
        // Starts from no style, so a line naming neither word clears what an earlier job had set.
        // A line with both "fsbold" and "fsitalic" sets both bits.
        unsigned style = 0;
        const std::string styles = layoutLine(lines, 21);
        if (styles.find("fsbold") != std::string::npos)
            style |= platform::fsBold;
        if (styles.find("fsitalic") != std::string::npos)
            style |= platform::fsItalic;
        m_jobFont.setStyle(style);
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Reading the job font from the layout lines failed:"
                              << platform::exceptionText(e);
    }
}

// Puts the destination members back to the workstation's defaults, so nothing chosen for one job
// carries over to the next. The index picks the caption of a copy option.
void TExtSpooler::startDestination(int index)
{
    // A job record from before that was neither posted nor cancelled is gone.
    accountFileJobSettled();
    dropPendingAccountFile();
    const settings::TUserPrinterDef &workstation = settings::Settings().UserPrinterDef;
    m_sendDestination.Clear();
    m_printerName = workstation.DefaultPrinter;
    m_binName = workstation.DBIN;
    m_duplex = workstation.DuplexType;
    // An index outside the copy options, such as -1, gives an empty caption instead of reading
    // past the array.
    m_documentCaption = index >= 0 && index < settings::TUserPrinterDef::CopyOptionCount
                            ? workstation.Copies_Caption_op[static_cast<std::size_t>(index)]
                            : std::string();
    m_destinationText.clear();
    m_mailType.clear();
    m_isMail = false;
}

// Brings a destination into the form stored in the job. Only a text with "@" that does not go out
// through MAPI passes through the address parser; a plain fax number takes the first branch.
std::string FaxnumberText(const std::string &destination, bool mapi)
{
    if (mapi || destination.find('@') == std::string::npos)
        return core::ExtractMailAddress(destination);
    std::string text;
    office::TEmailLineParser().FormatAddresses(destination, text);
    return text;
}

// Settles where a print job goes and writes that into the job record. The copies and the PDF mode
// are both read as suggestions and changed to the user's choice; the return value says whether the
// caller should continue.
int TExtSpooler::ChooseDestination(
    bool ask, int index, int &copies, int &pdfMode, std::string *provider)
{
    const settings::TUserPrinterDef &workstation = settings::Settings().UserPrinterDef;
    startDestination(index);

    if (ask) {
        // The dialog appears when the workstation asks for it or the user holds Shift. Otherwise
        // the defaults set by startDestination stand and no PDF is added.
        if (core::IsShortcutDown(0, core::ssShift) || workstation.UsePrinterDialog) {
            TPrinterChoice choice = PrinterChoiceFromWorkstation(workstation);
            choice.Copies = std::max(1, copies);
            choice.ShowPdfBoxes = pdfMode != PdfModeNone;
            core::ui().BeginDimming(0);
            int modalResult = 0;
            try {
                modalResult = ShowPrinterSelect(choice, nullptr, m_printers);
            } catch (...) {
                core::ui().EndDimming();
                throw;
            }
            core::ui().EndDimming();
            // Leaves before a job field is written, so no record is opened. The caller finds the
            // PDF mode set and learns from the return value that nothing is to be printed.
            if (modalResult == PrinterSelectPdfOnly) {
                pdfMode = PdfModeFile;
                return DestinationPdfOnly;
            }
            if (modalResult != 1)
                return DestinationCancelled;
            // Replaces the workstation defaults for this job alone; the next startDestination
            // restores them. A copy count of 0 is raised to 1.
            m_printerName = choice.PrinterName;
            m_binName = choice.BinName;
            copies = std::max(1, choice.Copies);
            m_duplex = choice.Duplex;
            pdfMode = choice.AddPdf ? PdfModeFile : PdfModeNone;
        } else {
            pdfMode = PdfModeNone;
        }
    } else {
        pdfMode = PdfModeNone;
    }

    if (!m_destinationText.empty() && office::IsSendProvider(m_destinationText)) {
        if (provider)
            *provider = m_destinationText;
        return DestinationGoOn;
    }
    writeDestinationFields(false);
    return DestinationGoOn;
}

// Writes the chosen destination into the job record. Two flags decide its kind: without send mode
// it is "Print", with send mode it is "Mail" or "Fax" depending on whether the destination is a
// mail address.
void TExtSpooler::writeDestinationFields(bool sendMode)
{
    const settings::TUserPrinterDef &workstation = settings::Settings().UserPrinterDef;
    const bool fax = sendMode && !m_isMail;
    insertJobUnlessInserting();
    platform::DbTable &spool = m_database.Spool();
    spool.fieldByName("ReadReceiptTo").setAsBoolean(m_readReceipt);
    spool.fieldByName("MessagePriority").setAsInteger(m_mailPriority);
    // Read receipt, priority and closing message apply to one job: each is reset once written, so
    // the next job starts without them.
    m_readReceipt = false;
    m_mailPriority = 0;
    spool.fieldByName("AFTERMSG").setAsBoolean(m_messageAfterJob);
    m_messageAfterJob = false;
    spool.fieldByName("DESTINFO").setAsString(m_isMail ? "Email" : "Printer");

    if (fax) {
        // The fax printer takes the pages as they come: no trays, caption or duplex.
        spool.fieldByName("PRINTERNAME").setAsString(workstation.FaxPrinter);
        spool.fieldByName("PRINTERBIN1").setAsString("");
    } else {
        spool.fieldByName("PRINTERNAME").setAsString(m_printerName);
        spool.fieldByName("PRINTERBIN1").setAsString(core::EncloseInQuotes(m_binName));
        // The second-page bins are optional: if one cannot be written, the remaining ones are
        // skipped and the job goes on with its first bin.
        try {
            spool.fieldByName("PRINTERBIN2").setAsString(workstation.defaultprinterBinName2);
            spool.fieldByName("BinFirstPrinterPage2_Name")
                .setAsString(core::EncloseInQuotes(workstation.BinFirstPrinterPage2_Name));
            spool.fieldByName("BinSecondPrinterPage2_Name")
                .setAsString(core::EncloseInQuotes(workstation.BinSecondPrinterPage2_Name));
        } catch (const std::exception &e) {
            qCWarning(lcShipping)
                << "Writing the second-page printer bins into the spool job failed:"
                << platform::exceptionText(e);
        }
        spool.fieldByName("Caption").setAsString(m_documentCaption);
        spool.fieldByName("RTPID").setAsString(platform::IntToStr(m_duplex));
    }

    // The mail type is never left empty: "html" stands in when none was set.
    spool.fieldByName("MAILTYPE")
        .setAsString(m_mailType.empty() ? std::string("html") : m_mailType);
    spool.fieldByName("Faxnumber")
        .setAsString(FaxnumberText(m_destinationText, workstation.mailMAPI));
    if (sendMode) {
        std::string lines;
        office::GetAddressLines(m_sendDestination, lines);
        spool.fieldByName("DESTADRESS").setAsBytes(lines);
    } else {
        spool.fieldByName("DESTADRESS").setAsBytes(EmptyDestinationAddress);
    }
    spool.fieldByName("DEST").setAsString(!sendMode ? "Print" : m_isMail ? "Mail" : "Fax");
    spool.fieldByName("ISMAIL").setAsBoolean(m_isMail);
    if (workstation.mailMAPI) {
        spool.fieldByName("X4").setAsString(
            workstation.mailMAPI_Index + "\r\n" + platform::IntToStr(workstation.mailMAPI_Kind)
            + "\r\n" + workstation.mailMAPI_Profil + "\r\n" + workstation.mailMAPI_ProfilePassword);
    }
    // A starting value for list jobs, since SpoolDataGrid sets the priority again before each of
    // its posts.
    spool.fieldByName("PRIO").setAsInteger(sendMode ? PrioMail : PrioPrint);
}

// Takes data and columns from the grid and hands them to the overload below. A grid without a
// dataset spools nothing and leaves the code at 0.
void TExtSpooler::SpoolDataGrid(widgets::TI_CustomDBGrid &grid,
                                const TSpoolGridRequest &request,
                                TStandardTableSpoolResult &result)
{
    result.Code = 0;
    result.PdfMode = request.pdfMode;
    platform::DataSet *dataSet = GridDataSet(grid);
    if (!dataSet)
        return;
    SpoolDataGrid(*dataSet, OutputColumnsOf(grid), request, result);
}

// Spools a dataset as a list job. The code becomes the number of copies only at the very end; it
// stays 0 when the database does not open, the user cancels or an error occurs, and only the error
// sets Failed.
void TExtSpooler::SpoolDataGrid(platform::DataSet &dataSet,
                                const std::vector<TOutputColumn> &columns,
                                const TSpoolGridRequest &request,
                                TStandardTableSpoolResult &result)
{
    result.Code = 0;
    result.Failed = false;
    result.PdfMode = request.pdfMode;
    // A reference, so a mode changed by the printer dialog reaches the caller through the result.
    int &pdfMode = result.PdfMode;
    int copies = request.copies;
    const int kind = request.kind;
    AjaxCursor cursor;
    // Tables another program has rebuilt meanwhile are opened anew before the job.
    m_database.CloseIfReplaced();
    if (!m_database.OpenSpoolDatabase(pdfMode != PdfModeNone))
        return;
    // The normal cursor has to be back before the printer dialog can appear.
    cursor.off();
    // A count of -1 asks for the number of list copies set up for this workstation.
    if (copies == -1)
        copies = settings::Settings().UserPrinterDef.ListCopies;
    // The next step reduces every PDF mode to the plain file mode, so the original is kept: a
    // request to open the PDF automatically is recognised by it further down.
    const int askedPdfMode = pdfMode;
    if (pdfMode != PdfModeNone)
        pdfMode = PdfModeFile;

    platform::DbTable &spool = m_database.Spool();
    // Read before the transaction and kept until it is committed: a job that rolls back and
    // is tried again still has the protection the user asked for.
    const std::string protection = PeekPDFProtection();
    const std::string protectionSetting = ReadPDFProtectionSetting();
    try {
        if (kind == JobKindPrint) {
            std::string provider;
            // Asked before the transaction begins, so the database is not held while the user
            // makes up his mind.
            if (ChooseDestination(true, 0, copies, pdfMode, &provider) != DestinationGoOn
                || !provider.empty()) {
                CancelJob();
                return;
            }
        }
        // The whole job in one transaction: no other process sees it before it is complete.
        platform::DbTransaction transaction(m_database.Connection());
        // For a print job the record is already open from the choice of destination and is
        // continued; for the other kinds it begins here.
        insertJobUnlessInserting();
        if (kind > 0)
            spool.fieldByName("ISMAIL").setAsBoolean(true);

        cursor.on();
        WritePageLayout(PageLayoutList);

        spool.fieldByName("LANDSCAPE").setAsBoolean(request.landscape);
        if (request.landscape)
            spool.fieldByName("SECONDPAGE").setAsInteger(0);
        spool.fieldByName("DataGrid").setAsBoolean(true);
        for (const char *off : {"Title", "DocHeader", "Summe", "InfoSumme", "Endt", "ZZ", "USESK"})
            spool.fieldByName(off).setAsBoolean(false);

        // Counts visible columns only. Widths 80, 0 and 60 fill "h1" and "h2", and spoolRows skips
        // the same column, so "d2" holds the cells that belong under "h2". Both places must keep
        // the same rule.
        int n = 0;
        for (const TOutputColumn &column : columns) {
            if (column.Width <= 0)
                continue;
            if (++n > MaxListColumns)
                break;
            std::string caption = column.Caption;
            core::ReplaceAllText(caption, "/b", "");
            spool.fieldByName(numbered("h", n)).setAsString(caption);
            spool.fieldByName(numbered("hw", n)).setAsInteger(column.Width);
            spool.fieldByName(numbered("aligh", n)).setAsInteger(column.TitleAlignment);
            spool.fieldByName(numbered("aligd", n)).setAsInteger(column.Alignment);
        }

        spool.fieldByName("RightEndSecond").setAsInteger(request.rightEndSecond);
        spool.fieldByName("LeftStartSecond").setAsInteger(request.leftStartSecond);
        spool.fieldByName("COPIES").setAsInteger(copies);
        spool.fieldByName("PrintName")
            .setAsString(request.printName.empty() ? std::string_view(ListPrintName)
                                                   : std::string_view(request.printName));

        spool.fieldByName("X5").setAsString(
            X5TextWithoutDocument(settings::Settings().DatabaseShortName));
        result.FileName = GetPDFFileName(
            spool, m_listCaption, {}, settings::Settings().UserPrinterDef.GetPdfBackupFolder());

        // A kind above 0 serves directly as the priority; the others take the print priority.
        const int prio = kind > 0 ? kind : PrioPrint;
        // The lines need the job's ID, which is read after this first post. Until they are written
        // the record carries the finished priority; the real one follows with the second post.
        spool.fieldByName("PRIO").setAsInteger(PrioFinished);
        spool.post();
        const std::int64_t jobId = spool.fieldByName("ID").asInteger();

        spoolRows(dataSet, columns, request, jobId);

        // Opens the posted record again, so the header and footer callback can write its own
        // fields into the same job.
        spool.edit();
        if (request.headerFooter) {
            request.headerFooter(*this);
        } else {
            spool.fieldByName("Header").setAsBoolean(false);
            spool.fieldByName("Footer").setAsBoolean(false);
        }
        // Combines the kind with the mode asked for at the start, because the current mode has
        // been reduced to a plain file by now.
        if (prio == JobKindListPdf && askedPdfMode == PdfModeAutoOpen)
            spool.fieldByName("MAILTYPE").setAsString("autopdf");
        spool.fieldByName("PRIO").setAsInteger(prio);
        WritePDFProtection(spool, protection, protectionSetting);
        WriteStationIdentity(spool);
        WriteIdentity(spool, {}, {});
        spool.post();
        transaction.commit();
        // Called only after the commit, so a job that fails earlier leaves the protection in place
        // for another attempt.
        PDFProtectionCommitted(protection);
        cursor.off();

        // The programs read the job from the database, so they are started after the commit, when
        // the complete job is visible to them.
        StartOutputPrograms(m_pool, pdfMode != PdfModeNone);
        result.Code = copies;
    } catch (const std::exception &e) {
        // The transaction has gone back: no part of the job stays, and no file will come.
        qCWarning(lcShipping) << "Spooling the list job failed, it was rolled back:"
                              << platform::exceptionText(e);
        // The rollback concerns the database; a record still being inserted or edited in the table
        // objects has to be dropped separately, or the next job would continue it.
        CancelJob();
        result.FileName.clear();
        result.Failed = true;
        try {
            // The table objects may still show records that the rollback has removed, so both are
            // read again. A failure here is logged and does not replace the original error
            // message.
            spool.refresh();
            m_database.Det().refresh();
        } catch (const std::exception &refreshError) {
            qCWarning(lcShipping) << "Re-reading the spool tables after the failed job failed:"
                                  << platform::exceptionText(refreshError);
        }
        // Before the message box, which waits for the user.
        cursor.off();
        std::string text;
        core::ErrorMessagePrefix(text);
        core::ShowInfoBox(text + "Der Ausgabeauftrag wurde nicht geschrieben.<BR>"
                          + SpoolFailureReason(e));
    }
}

// Writes one line per row, walking from the last row to the first: rows A, B and C are stored as
// C, B, A. With currentRowOnly the position is not moved and a single row is written. With
// noDetails the cells are still worked out and the callbacks still run, but no line is stored.
void TExtSpooler::spoolRows(platform::DataSet &dataSet,
                            const std::vector<TOutputColumn> &columns,
                            const TSpoolGridRequest &request,
                            std::int64_t jobId)
{
    const bool currentRowOnly = request.currentRowOnly;
    const bool noDetails = request.noDetails;
    const TSpoolRowCallback &rowCallback = request.rowCallback;
    platform::DbTable &det = m_database.Det();
    // Every field is looked up once per job, not per cell. A column whose field is missing
    // keeps its name, so each of its cells fails (and is logged) as before.
    std::vector<TOutputColumn> shown;
    for (const TOutputColumn &column : columns) {
        if (column.Width <= 0)
            continue;
        // Works on a copy, because the field looked up here must not change the caller's columns.
        shown.push_back(column);
        if (!column.Field && !column.FieldName.empty())
            shown.back().Field = dataSet.findField(column.FieldName);
    }
    std::vector<platform::DataSetField *> cellFields;
    // The shorter of both counts sets the limit. Columns beyond it have no target field, which is
    // why the row loop checks the index before storing a text.
    for (int i = 0; i < static_cast<int>(shown.size()) && i < MaxListColumns; ++i)
        cellFields.push_back(&det.fieldByName(numbered("d", i + 1)));
    platform::DataSetField &mainId = det.fieldByName("idmain");
    platform::DataSetField &second = det.fieldByName("ds");
    // The lines are only written: none is read back after its post.
    BulkAppend bulk(det);

    // Stage 0 comes once before the walk, even for an empty dataset; stage 1 follows after each
    // row.
    if (rowCallback)
        rowCallback(&dataSet, 0, nullptr);
    platform::DataSet::DisabledControls walk(dataSet,
                                             platform::DataSet::DisabledControls::BackToStart);
    if (!currentRowOnly)
        dataSet.last();
    while (!dataSet.isEmpty()) {
        if (!noDetails)
            det.append();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            try {
                std::string text = OutputCellText(dataSet, shown[i], request.textLayout);
                // The output programs take an empty text as "no line": a cell is never empty.
                if (text.empty())
                    text = "\r";
                if (!noDetails && i < cellFields.size())
                    cellFields[i]->setAsString(text);
            } catch (const std::exception &e) {
                // A failing cell leaves its field as it is; the row goes on.
                qCWarning(lcShipping) << "The spooled cell of column"
                                      << platform::Cp1252::toQString(shown[i].FieldName)
                                      << "failed:" << platform::exceptionText(e);
            }
        }
        if (!noDetails) {
            // Ties the line to its job record.
            mainId.setAsInteger(jobId);
            if (request.secondLine) {
                std::string text;
                request.secondLine(&dataSet, 0, text);
                second.setAsBytes(text);
            }
            det.post();
        }
        if (rowCallback)
            rowCallback(&dataSet, 1, nullptr);
        if (currentRowOnly)
            break;
        // Cancelling ends the walk, not the job: this method returns normally and SpoolDataGrid
        // completes the job with the lines written so far.
        if (request.progress) {
            bool cancel = false;
            request.progress(cancel);
            if (cancel)
                break;
        }
        // The test follows the step back, so the first row is still written: bof has to turn true
        // only when no earlier row is left, not on reaching the first one.
        dataSet.prior();
        if (dataSet.bof())
            break;
    }
}

// Drops a half-written job. Tables that are not inserting or editing are left alone, so it can be
// called at any time. Each table has its own try block, so a failure with the job record does not
// keep the line from being cancelled.
void TExtSpooler::CancelJob()
{
    for (platform::DbTable *table : {&m_database.Spool(), &m_database.Det()}) {
        try {
            if (table->state() == platform::DataSetState::Insert
                || table->state() == platform::DataSetState::Edit)
                table->cancel();
        } catch (const std::exception &e) {
            qCWarning(lcShipping) << "Cancelling the unfinished record of"
                                  << platform::Cp1252::toQString(table->tableName())
                                  << "failed:" << platform::exceptionText(e);
        }
    }
}

// Ownership passes to the pool; the spooler's destructor ends what is still running there.
void TExtSpooler::QueueJob(std::unique_ptr<core::TWorkerThreadJob> job)
{
    m_pool.AddJob(std::move(job));
}

namespace {
// Returns the pointer itself by reference, so one caller can fill it and the other can empty it.
std::unique_ptr<TExtSpooler> &spoolerInstance()
{
    static std::unique_ptr<TExtSpooler> instance;
    return instance;
}
} // namespace

// Creates the spooler on the first call, and anew if it was freed before. The check has no lock,
// so creating and freeing belong on one thread.
TExtSpooler &ExtSpooler()
{
    std::unique_ptr<TExtSpooler> &instance = spoolerInstance();
    if (!instance)
        instance = std::make_unique<TExtSpooler>();
    return *instance;
}

// Does nothing when no spooler exists, so shutting down does not create one merely to free it.
void FreeExtSpooler()
{
    std::unique_ptr<TExtSpooler> &instance = spoolerInstance();
    if (!instance)
        return;
    instance->Cleanup(false);
    instance.reset();
}

// Fills the two identity fields where the table has them and skips a missing one. The record must
// already be in insert or edit; a list job passes two empty texts.
void WriteIdentity(platform::DataSet &table, std::string_view first, std::string_view last)
{
    if (platform::DataSetField *field = table.findField("FIdentity"))
        field->setAsString(first);
    if (platform::DataSetField *field = table.findField("LIdentity"))
        field->setAsString(last);
}

} // namespace shipping
