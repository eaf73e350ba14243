#pragma once

#include "core/WorkerThreadPool.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DbTable.h"
#include "sending/AddressProviders.h"
#include "sending/EmailParser.h"
#include "sending/MailTextConnectPath.h"
#include "shipping/OutputColumns.h"
#include "shipping/SpoolDatabase.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Stream;
} // namespace platform

namespace widgets {
class TI_CustomDBGrid;
}

namespace office {
class TSendDlg;
}

namespace shipping {

class TGridTextLayoutMethode;
class TXPrinters;

// The result of one spooled grid job: the number of copies (0 when nothing was spooled), the
// PDF file the job names and the PDF mode it ended with.
struct TStandardTableSpoolResult
{
    std::int32_t Code = 0;
    std::string FileName;
    // The PDF mode as the destination choice left it.
    int PdfMode = 0;
    // The job could not be written (it was rolled back and the user was told why); a job the
    // user cancelled in the printer selection is not a failure.
    bool Failed = false;
};

// Why a job could not be written, in German, for the message to the user.
std::string SpoolFailureReason(const std::exception &error);

// PDF modes of a job: none, a PDF, a PDF the output program opens after writing it.
inline constexpr int PdfModeNone = 0;
inline constexpr int PdfModeFile = 1;
inline constexpr int PdfModeAutoOpen = 2;

// Job kinds of SpoolDataGrid: a print job chooses its destination; any positive kind is the
// job's PRIO.
inline constexpr int JobKindPrint = 0;
inline constexpr int JobKindListPdf = 560;
inline constexpr int PrioPrint = 2;

// Results of ChooseDestination.
inline constexpr int DestinationGoOn = 0;
inline constexpr int DestinationCancelled = 1;
inline constexpr int DestinationPdfOnly = 2;

// PRIO of a mail or fax job.
inline constexpr int PrioMail = 5;

// The document of a mail or fax job, as the document printer hands it over.
struct TSpoolDocument
{
    std::int32_t Id = 0;
    std::int32_t Number = 0;
    // The document type (1 invoice, 2 delivery note, ...); it names the mail texts.
    int Type = 0;
    // Kind 0 offers "pdf html", kind 1 "pdf txt html", any other neither of them.
    int Kind = 0;
    // The "ID" of the document's address in the address table.
    std::string AddressId;
    double Date = 0;
    std::string CustomerNumber;
    std::string Reference;
    std::array<std::string, 10> InfoTexts;
    double Amount = 0;
    // The end text (lines CR LF); a leading "<EndTextLabel> - " is not part of it. Its lines
    // with a text in square brackets are prepared sends.
    std::string EndText;
    std::string EndTextLabel;
    // The document's upper and lower texts as RTF, which the send dialog offers to insert
    // into the mail's short text.
    bool HasUpperText = false;
    bool HasLowerText = false;
    std::string UpperText;
    std::string LowerText;
};

// The formats a document kind offers for mail.
std::string OfferedMailFormats(int documentKind);
// The job's "Faxnumber" for a destination: a mail address as the line parser formats it
// (reduced to the address under MAPI), a fax number as it stands.
std::string FaxnumberText(const std::string &destination, bool mapi);

// One prepared send of an end text: a line "... [destination] caption, Anhänge, files...,
// Betreff, subject, Text, body".
struct TEndTextDestination
{
    std::string Destination;
    std::string Caption;
    std::vector<std::string> Files;
    std::string Subject;
    // Line breaks as CR LF.
    std::string Text;
};

// The prepared sends of an end text (its first ten lines, after the label): a destination
// with "@" or naming a send provider as it stands, any other as a canonical telephone number;
// dates and texts that give no number are no destinations.
std::vector<TEndTextDestination> EndTextDestinations(std::string_view endText,
                                                     std::string_view label);

// What the document printer hands to a mail or fax job and what it gets back.
struct TMailJobRequest
{
    // Without a document no destinations are gathered and the mail texts carry no document.
    TSpoolDocument *document = nullptr;
    // The address table ("Adressen") the document's address is read from.
    platform::DataSet *addresses = nullptr;
    // A job repeated without asking: its destination (the attachments and the subject of the
    // last dialog go with it). Out: the chosen destination.
    std::string destination;
    // In: the preferred format; out: "html", "pdf" or "txt".
    std::string mailType;
    // In: the body the dialog shows; out: the body the user gave (bodyChanged).
    std::vector<std::string> bodyLines;
    bool bodyChanged = false;
    // In: the files to attach; out: the files the user chose.
    std::vector<std::string> attachments;
    // Out: the subject without line breaks; a mail destination.
    std::string subject;
    bool isMail = false;
    // Further destinations of the mail and the text that goes with them.
    std::vector<std::string> extraDestinations;
    std::string extraDestinationText;
    // Called with 0 when the user cancels the dialog.
    std::function<void(int)> onCancel;
};

// The name of a print job of a list.
inline constexpr const char *ListPrintName = "Listendruck";
// At most this many columns of a grid reach a list job.
inline constexpr int MaxListColumns = 15;

class TExtSpooler;

// Called with the job record in edit state after the rows: fills "Header"/"Footer" and the
// texts.
using TSpoolHeaderFooter = std::function<void(TExtSpooler &spooler)>;
// Step 0 before the first row, 1 after each row (2 asks the print dialog for its footer).
using TSpoolRowCallback
    = std::function<void(platform::DataSet *dataSet, int step, platform::Stream *stream)>;

// What one list job of SpoolDataGrid is made of besides its rows and columns.
struct TSpoolGridRequest
{
    int leftStartSecond = 0;
    TGridTextLayoutMethode *textLayout = nullptr;
    // Empty: ListPrintName.
    std::string printName;
    // -1: the user's default.
    int copies = -1;
    bool currentRowOnly = false;
    // JobKindPrint chooses a destination; a positive kind is the job's PRIO.
    int kind = JobKindPrint;
    // The job without DET lines.
    bool noDetails = false;
    int pdfMode = PdfModeNone;
    TOutputProgress progress;
    TSpoolRowCallback rowCallback;
    bool landscape = false;
    TSpoolHeaderFooter headerFooter;
    TGridExtraCallback secondLine;
    int rightEndSecond = 0;
};

// Writes output jobs into the spool database for the output programs: one SPOOL record with
// the page layout and the column heads, one DET line per grid row. A job is written in one
// transaction and gets its PRIO last, so the output programs never see it half-written. One
// object serves the process (ExtSpooler()).
class TExtSpooler final
{
public:
    TExtSpooler();
    // Closes the tables and ends the pool; failures are swallowed.
    ~TExtSpooler();
    TExtSpooler(const TExtSpooler &) = delete;
    TExtSpooler &operator=(const TExtSpooler &) = delete;

    // The module's database: its folder holds the list layout file; its settings table
    // ("setup.adt", index "IDENT") gives the layouts. nullptr detaches. Failures are swallowed.
    void AttachDatabase(platform::DbConnection *connection);
    const std::string &ModuleDatabasePath() const { return m_modulePath; }

    bool OpenSpoolDatabase(bool startPDFProgram)
    {
        return m_database.OpenSpoolDatabase(startPDFProgram);
    }
    void Cleanup(bool reset) { m_database.Cleanup(reset); }
    SpoolDatabase &Database() { return m_database; }
    // The job record (in edit state while the header/footer callback runs).
    platform::DbTable &Spool() { return m_database.Spool(); }

    // Writes one list job of the grid's rows (from the last to the first, or the current one)
    // and its visible columns. Result.Code is the number of copies, 0 when nothing was spooled
    // (spool database closed, printer selection cancelled, any failure); Result.PdfMode is the
    // request's mode as the destination choice left it.
    void SpoolDataGrid(widgets::TI_CustomDBGrid &grid,
                       const TSpoolGridRequest &request,
                       TStandardTableSpoolResult &result);
    // The same over a data set and the columns to output.
    void SpoolDataGrid(platform::DataSet &dataSet,
                       const std::vector<TOutputColumn> &columns,
                       const TSpoolGridRequest &request,
                       TStandardTableSpoolResult &result);

    // The destination of a print job and its SPOOL fields: the workstation's printer, asked
    // for in the printer selection when Shift alone is held or the workstation asks for the
    // dialog. Returns DestinationGoOn (the record is being inserted), DestinationCancelled or
    // DestinationPdfOnly. A destination naming a send provider hands its name back in
    // `provider` and writes nothing.
    int ChooseDestination(
        bool ask, int index, int &copies, int &pdfMode, std::string *provider = nullptr);
    // With sendMode the destination of a mail or fax job: the send dialog for the document,
    // then the job fields of the destination, the account file, the attachments, the
    // signature and the HTML texts (PRIO 5). The spool database must be open. The record
    // stays inserted: the document printer writes the document into it and posts it in one
    // transaction with its lines; a failure cancels the insert and reaches the caller. A
    // destination naming a send provider runs the provider in the dialog step and hands its
    // name back in `provider` without a record. DestinationCancelled when the user cancels.
    int ChooseDestination(bool ask,
                          bool sendMode,
                          int index,
                          int &copies,
                          int &pdfMode,
                          TMailJobRequest &mail,
                          std::string *provider = nullptr);
    // The destination, format, subject, body and attachments of a mail or fax job: taken from
    // the request of a repeated job, else asked for in the send dialog. False when cancelled.
    bool PrepareMailDestination(const std::string &formats, TMailJobRequest &mail);
    // The send dialog step of PrepareMailDestination; `destination` is the chosen one.
    bool
    AskMailDestination(const std::string &formats, TMailJobRequest &mail, std::string &destination);
    // The report layout ("RPT", deflated), the layout lines ("DATAGRIDDATA") and the job font
    // of a list job (kind 2); inserts the record when none is being inserted.
    void WritePageLayout(int kind);
    // Cancels an open insert or edit of the job tables; failures are swallowed.
    void CancelJob();
    // Hands a worker job to the spooler's pool.
    void QueueJob(std::unique_ptr<core::TWorkerThreadJob> job);

    // The PDF sub-folder of the next PDF job; cleared when a job uses it.
    void SetListCaption(std::string caption) { m_listCaption = std::move(caption); }
    const std::string &ListCaption() const { return m_listCaption; }
    // Taken and cleared by the next job that chooses a destination.
    void SetMessageAfterJob(bool on) { m_messageAfterJob = on; }
    void SetReadReceipt(bool on) { m_readReceipt = on; }
    void SetMailPriority(int priority) { m_mailPriority = priority; }
    // The next send dialog lists the send providers that take the document first.
    void SetListSendProviders(bool on) { m_listSendProviders = on; }
    // Gives the account file of a mail job instead of the temporary one.
    void SetMailAccountFileEvent(std::function<void(std::string &fileName)> event)
    {
        m_mailAccountFile = std::move(event);
    }
    const office::TSDObject &SendDestination() const { return m_sendDestination; }
    const office::TMailTextConnectPath &MailTexts() const { return m_mailTexts; }
    const office::TKX7Parameter &DestinationAddress() const { return m_address; }

    const platform::Font &JobFont() const { return m_jobFont; }
    const std::string &PrinterName() const { return m_printerName; }
    const std::string &PrinterBinName() const { return m_binName; }
    int DuplexMode() const { return m_duplex; }

    // Seam: the printer list the selection shows (nullptr: the process-wide one).
    void setPrinterListForTests(TXPrinters *printers) { m_printers = printers; }

private:
    void spoolRows(platform::DataSet &dataSet,
                   const std::vector<TOutputColumn> &columns,
                   const TSpoolGridRequest &request,
                   std::int64_t jobId);
    void insertJobUnlessInserting();
    std::optional<std::string> setupLogo(int ident);
    void startDestination(int index);
    void writeDestinationFields(bool sendMode);
    int chooseMailDestination(int index, TMailJobRequest &mail, std::string *provider);
    void prepareMailTexts(const TSpoolDocument *document);
    void fillSendDialog(office::TSendDlg &dialog,
                        const std::string &formats,
                        TMailJobRequest &mail,
                        bool &providersListed);
    bool takeDialogResult(office::TSendDlg &dialog,
                          TMailJobRequest &mail,
                          bool providersListed,
                          std::string &destination);
    void writeMailFields(int index, const TMailJobRequest &mail);
    // The job record left the insert: when it was posted, the pending account file stays once
    // that is committed and goes when it is rolled back; when it was cancelled, it goes.
    void accountFileJobSettled();
    // The pending account file goes: its job will not be written.
    void dropPendingAccountFile();
    class JobRecordWatch;
    void writeSignature(int index, const TMailJobRequest &mail, std::vector<std::string> &attach);

    platform::Font m_jobFont;
    core::TWorkerThreadPool m_pool{1, 5};
    office::TMailTextConnectPath m_mailTexts;
    office::TSDObject m_sendDestination;
    std::string m_modulePath;
    std::string m_destinationText;
    bool m_messageAfterJob = false;
    // The attachments and the subject of the last send dialog, for a repeated job.
    std::vector<std::string> m_attachments;
    std::string m_subject;
    platform::DbTable m_setup;
    SpoolDatabase m_database{m_pool};
    std::string m_printerName;
    std::string m_binName;
    int m_duplex = 0;
    std::string m_documentCaption;
    std::string m_mailType;
    std::string m_listCaption;
    bool m_readReceipt = false;
    int m_mailPriority = 0;
    bool m_listSendProviders = false;
    bool m_isMail = false;
    // The index of the job being written: its account's signature and its automatic actions.
    int m_jobIndex = 0;
    std::function<void(std::string &fileName)> m_mailAccountFile;
    // The temporary account file (it holds the password) that the spooler wrote for the mail
    // job being written; it must not outlive a job that is not committed.
    std::string m_pendingAccountFile;
    std::unique_ptr<JobRecordWatch> m_jobRecordWatch;
    office::TKX7Parameter m_address;
    TXPrinters *m_printers = nullptr;
};

// The process's spooler, created on first use.
TExtSpooler &ExtSpooler();
// At the end of the program: Cleanup(false), then the spooler goes.
void FreeExtSpooler();

// "FIdentity" := first and "LIdentity" := last, where the table has those fields.
void WriteIdentity(platform::DataSet &table, std::string_view first, std::string_view last);

} // namespace shipping
