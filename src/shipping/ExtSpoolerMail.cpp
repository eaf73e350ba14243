// The mail and fax branch of the spooler: the send dialog for a document's job and the job
// fields of its destination.

#include "shipping/ExtSpooler.h"

#include "core/FileLinks.h"
#include "core/PermissionList.h"
#include "core/ProgramFolders.h"
#include "core/SanitizeFileName.h"
#include "core/Telephone.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/DocumentTypes.h"
#include "sending/AccountStore.h"
#include "sending/Attachments.h"
#include "sending/SendDlg.h"
#include "sending/SendProviders.h"
#include "sending/SignBase.h"
#include "settings/Settings.h"
#include "shipping/DestinationNumbersGet.h"
#include "shipping/GridDataSource.h"
#include "shipping/Logging.h"
#include "ui/CheckBox.h"
#include "ui/ModalResult.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <unistd.h>

namespace shipping {

namespace {

using platform::Cp1252;

// The words of an end-text line that start its parts.
constexpr std::string_view AttachmentsWord = "Anh\xE4nge";
// The match is exact in case and, when the caption's end is sought, as a whole word, so "betreff"
// or "Texte" in a caption does not start a part.
constexpr std::string_view SubjectWord = "Betreff";
constexpr std::string_view TextWord = "Text";
// Stands for a line break in the body text of an end-text line.
constexpr char LineBreakMark = '\xAC';
// An end text names at most this many prepared sends.
constexpr std::size_t MaxEndTextLines = 10;

// A letter is a character whose upper and lower case differ in CP1252, so digits, blanks and
// punctuation all end a word.
bool isLetter(char c)
{
    return Cp1252::lower(c) != Cp1252::upper(c);
}

// The position of `word` standing as a word of its own in `text`, npos when it does not.
std::size_t findWord(std::string_view text, std::string_view word)
{
    // The search resumes one character behind a rejected hit. In "Texte, Text" the hit at 0 is
    // rejected because "e" follows it, and the one at 7 is returned.
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isLetter(text[at - 1]);
        const std::size_t end = at + word.size();
        if (startsWord && (end == text.size() || !isLetter(text[end])))
            return at;
    }
    return std::string_view::npos;
}

std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string text;
    for (const std::string &part : parts) {
        // An empty part goes together with its separator: "a", "" and "b" joined with ", " give
        // "a, b".
        if (part.empty())
            continue;
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

std::string withoutLineBreaks(std::string text)
{
    // The breaks are removed without a replacement, so "a\r\nb" becomes "ab".
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A control character in a field the output programs read line by line could forge a line of
// its own (a "bcc=" in the address lines): whatever the dialog or a caller let through goes
// as a blank, and the log says so.
void replaceControlChars(std::string &text, const char *field)
{
    bool replaced = false;
    for (char &c : text) {
        if (core::IsControlChar(c)) {
            c = ' ';
            replaced = true;
        }
    }
    // One warning per field, however many characters were replaced; it names the field and not its
    // content.
    if (replaced)
        qCWarning(lcShipping) << "Control characters in the mail job's" << field
                              << "replaced by blanks";
}

// Every address, name and subject text a mail or fax job takes.
void replaceControlChars(TMailJobRequest &mail, office::TSDObject &copies)
{
    // Works in place on the request and the copies, so it has to run before any of these texts is
    // written to the job record. The attachments and the body lines are left as they are.
    replaceControlChars(mail.destination, "destination");
    replaceControlChars(copies.To, "to addresses");
    replaceControlChars(copies.Cc, "cc addresses");
    replaceControlChars(copies.Bcc, "bcc addresses");
    replaceControlChars(copies.AutoBcc, "automatic bcc addresses");
    replaceControlChars(copies.Account, "account name");
    replaceControlChars(mail.subject, "subject");
    for (std::string &line : mail.extraDestinations)
        replaceControlChars(line, "further destinations");
    replaceControlChars(mail.extraDestinationText, "further destinations' text");
}

// The dialog's destination field as the job takes it: trimmed, and an address without the
// brackets of a destination line.
std::string destinationField(const office::TSendDlg &dialog)
{
    std::string destination = core::Trim(Cp1252::fromQString(dialog.FlatEdit_faxnumber_->text()));
    // Only a text with "@" loses its brackets, so "[x@y]" becomes "x@y"; any other text goes on
    // unchanged to the provider test and the number conversion.
    if (destination.find('@') != std::string::npos)
        std::erase_if(destination, [](char c) { return c == '[' || c == ']'; });
    return destination;
}

// Where the job goes for the destination field: a canonical fax number, or its first address;
// the further addresses of the field go to `further`.
std::string splitDestinationField(const std::string &field, bool mapi, std::string &further)
{
    // Cleared first because the fax branch returns without setting it, and the caller adds
    // whatever is in it to the copies.
    further.clear();
    if (field.find('@') == std::string::npos)
        return core::CanonicalPhoneNumber(field, 0);
    if (mapi) {
        // The mail program takes one recipient and its copies; only addresses count.
        std::string list = field;
        // With every separator turned into a comma, "x@a; Bob y@b" falls into "x@a", "", "Bob" and
        // "y@b". The two items without "@" are dropped, the first address is returned and "y@b"
        // goes to `further`.
        std::replace_if(
            list.begin(), list.end(), [](char c) { return c == ';' || c == ' '; }, ',');
        std::vector<std::string> addresses;
        std::size_t from = 0;
        while (from <= list.size()) {
            // A missing comma is clamped to the end of the list, so the last item is taken too;
            // `from` then becomes size + 1 and ends the loop.
            const std::size_t comma = std::min(list.find(',', from), list.size());
            const std::string item = list.substr(from, comma - from);
            if (item.find('@') != std::string::npos)
                addresses.push_back(core::ExtractMailAddress(item));
            from = comma + 1;
        }
        if (addresses.empty())
            return {};
        const std::string first = addresses.front();
        addresses.erase(addresses.begin());
        further = joined(addresses, " ");
        return first;
    }
    // Without MAPI the line parser finds the end of the first address, so the separators in the
    // field are not rewritten here.
    office::TEmailLineParser parser;
    std::string first;
    std::string rest;
    parser.SplitFirstAddress(field, first, rest);
    further = core::Trim(rest);
    return core::Trim(first);
}

void appendHint(widgets::TsCheckBox *box, const std::string &hint)
{
    if (hint.empty())
        return;
    // The hint is added to the tooltip the box already has, and the underline shows that there is
    // something to read. The font is copied first so that its other attributes stay.
    box->setToolTip(box->toolTip() + Cp1252::toQString(hint));
    QFont font = box->font();
    font.setUnderline(true);
    box->setFont(font);
}

} // namespace

std::string OfferedMailFormats(int documentKind)
{
    switch (documentKind) {
    case 0:
        return "pdf html";
    case 1:
        return "pdf txt html";
    // Also reached when a job has no document: ChooseDestination then passes -1 as the kind.
    default:
        return {};
    }
}

std::vector<TEndTextDestination> EndTextDestinations(std::string_view endText,
                                                     std::string_view label)
{
    std::vector<TEndTextDestination> result;
    // The label goes before the text is cut to its first lines. The limit counts lines and not
    // destinations, so a line without brackets uses up one of the ten.
    std::vector<std::string> lines = core::TextToLines(records::StripLeadingLabel(endText, label));
    if (lines.size() > MaxEndTextLines)
        lines.resize(MaxEndTextLines);
    for (const std::string &line : lines) {
        const std::size_t open = line.find('[');
        // The closing bracket is looked for only behind the opening one. A missing "[" carries
        // npos through, so the single test below covers both cases.
        const std::size_t close
            = open == std::string::npos ? std::string::npos : line.find(']', open + 1);
        if (close == std::string::npos)
            continue;
        const std::string inner
            = core::Trim(std::string_view(line).substr(open + 1, close - open - 1));
        if (inner.empty())
            continue;
        TEndTextDestination entry;
        // The order of the tests matters: an address or a provider name is kept as written, and a
        // date is ruled out before the number conversion, which might otherwise make a telephone
        // number of its digits.
        if (inner.find('@') != std::string::npos || office::IsSendProvider(inner)) {
            entry.Destination = inner;
        } else if (platform::TryStrToDate(inner)) {
            continue;
        } else {
            entry.Destination = core::CanonicalPhoneNumber(inner, 0);
            if (entry.Destination.empty())
                continue;
        }

        const std::string_view rest = std::string_view(line).substr(close + 1);
        // findWord gives npos for a missing word, which is the largest size_t, so the minimum
        // ignores it; with none of the words present the whole rest is the caption. For " Muster,
        // Betreff, Angebot" the end is 9, which leaves "Muster," after trimming and "Muster" after
        // the loop below.
        std::size_t captionEnd = rest.size();
        for (std::string_view word : {AttachmentsWord, SubjectWord, TextWord})
            captionEnd = std::min(captionEnd, findWord(rest, word));
        std::string caption = core::Trim(rest.substr(0, captionEnd));
        while (!caption.empty() && (caption.back() == ',' || caption.back() == ' '))
            caption.pop_back();
        entry.Caption = caption;

        // The part that the following words belong to. The text split here is either empty or
        // starts with one of the three words, so `None` holds only until the first word has been
        // read.
        enum { None, Files, Subject, Body } part = None;
        std::vector<std::string> subject;
        std::vector<std::string> body;
        // A word that equals one of the three keywords always switches the part, even inside
        // another part, so a file or a subject word of exactly that name cannot be given. A
        // keyword that comes again continues its part.
        for (std::string &word : office::CommaTextNames(rest.substr(captionEnd))) {
            if (word == AttachmentsWord)
                part = Files;
            else if (word == SubjectWord)
                part = Subject;
            else if (word == TextWord)
                part = Body;
            else if (part == Files)
                entry.Files.push_back(std::move(word));
            else if (part == Subject)
                subject.push_back(std::move(word));
            else if (part == Body)
                body.push_back(std::move(word));
        }
        entry.Subject = joined(subject, " ");
        // The words are joined before the marks are replaced, so a mark works both inside a word
        // and at its edge: "Hallo" and "\xACGruss" give "Hallo ", a CR LF and "Gruss".
        for (char c : joined(body, " ")) {
            if (c == LineBreakMark)
                entry.Text += "\r\n";
            else
                entry.Text += c;
        }
        result.push_back(std::move(entry));
    }
    return result;
}

void TExtSpooler::prepareMailTexts(const TSpoolDocument *document)
{
    // Starting from a fresh object keeps the fields of the previous job's document out of this
    // one. `DataPath` stays on the module's database, while `Folder` may be moved to the program
    // folder below.
    m_mailTexts = office::TMailTextConnectPath();
    const std::string database = core::AddTrailingBackslash(m_modulePath);
    m_mailTexts.Folder = database;
    m_mailTexts.DataPath = database;
    // The texts are shared by every database unless the user keeps them per database.
    if (!core::UserModeReadBool("TSendTargetChanger.Text.InitialDirUseMandantDir", false, {}, true))
        m_mailTexts.Folder = core::AddTrailingBackslash(core::ProgramFolder());
    if (!document) {
        m_mailTexts.ClearDocument();
        return;
    }
    const std::string typeName = records::DocumentTypeName(document->Type);
    // The type name is used twice: as a prefix made fit for file names and, unchanged, as the
    // document type.
    m_mailTexts.Prefix = core::SanitizeFileName(typeName);
    m_mailTexts.DocType = typeName;
    m_mailTexts.Number = document->Number;
    m_mailTexts.CustomerNo = document->CustomerNumber;
    m_mailTexts.Date = document->Date;
    m_mailTexts.Reference = document->Reference;
    m_mailTexts.InfoTexts = document->InfoTexts;
}

// A destination in the request means a repeated job and skips the dialog. Either way the result is
// in `mail`; when the dialog step fails, the request's destination stays empty.
bool TExtSpooler::PrepareMailDestination(const std::string &formats, TMailJobRequest &mail)
{
    std::string destination;
    if (!mail.destination.empty()) {
        // A repeated job goes where the last one went, with what the dialog gave it.
        destination = mail.destination;
        // These replace what the request carried. They are used up here: after a move the content
        // is unspecified, so both are cleared, and the next dialog fills them again.
        mail.attachments = std::move(m_attachments);
        m_attachments.clear();
        mail.subject = std::move(m_subject);
        m_subject.clear();
    } else {
        // Has to come first: the subject template below works on these texts, and the dialog gets
        // a copy of them.
        prepareMailTexts(mail.document);
        if (mail.document) {
            std::string subject;
            // The template writes into a string of its own because the request's subject is also
            // its input.
            m_mailTexts.ApplySubjectTemplate(mail.subject, subject);
            mail.subject = subject;
        }
        if (!AskMailDestination(formats, mail, destination)) {
            core::BusyCursorOff();
            return false;
        }
    }
    mail.destination = destination;
    // The "@" alone separates mail from fax; the account file, the signature and the HTML settings
    // of the job depend on it.
    mail.isMail = destination.find('@') != std::string::npos;
    return true;
}

void TExtSpooler::fillSendDialog(office::TSendDlg &dialog,
                                 const std::string &formats,
                                 TMailJobRequest &mail,
                                 bool &providersListed)
{
    const TSpoolDocument *document = mail.document;
    dialog.InternalLinks = document ? document->EndText : std::string();
    dialog.MailTexts->Assign(m_mailTexts);
    if (document) {
        dialog.JobId = document->Id;
        dialog.HasUpperText = document->HasUpperText;
        dialog.HasLowerText = document->HasLowerText;
        dialog.UpperTextRtf = document->UpperText;
        dialog.LowerTextRtf = document->LowerText;
    }
    dialog.ChooseFormat(mail.mailType, formats);
    dialog.SetSalutation({});
    dialog.MapiMode = settings::Settings().UserPrinterDef.mailMAPI;

    std::vector<std::string> destinations;
    // Addresses are gathered only with both a document and the address table; otherwise the list
    // holds no more than providers and prepared sends.
    if (document && mail.addresses) {
        std::string salutation;
        std::string moreData;
        TDestinationNumbersGet(
            mail.addresses, m_address, moreData, salutation, destinations, document->AddressId);
        dialog.SetSalutation(salutation);
        dialog.AddressExtraData = moreData;
        dialog.Salutations = &settings::Settings().Salutations;
    }
    m_address.ConnectPath = core::AddTrailingBackslash(m_modulePath);
    dialog.KX7Data = m_address;

    providersListed = false;
    // The request to list providers holds for one dialog and is cleared even when there is no
    // document to list them for. `providersListed` tells takeDialogResult that a provider name may
    // be run.
    if (m_listSendProviders) {
        if (document) {
            office::FillSendProviderList(
                destinations, static_cast<std::uint8_t>(document->Type), 0, document->Id);
            providersListed = true;
        }
        m_listSendProviders = false;
    }

    // The prepared sends of the end text lead the list, each with its own definition.
    std::vector<TEndTextDestination> prepared;
    if (document)
        prepared = EndTextDestinations(document->EndText, document->EndTextLabel);
    std::vector<std::string> entries;
    // Entry i of the list and attachment i of the dialog belong together, so both are filled in
    // the same order and the gathered destinations follow the prepared ones.
    for (TEndTextDestination &entry : prepared) {
        entries.push_back(entry.Destination);
        auto item = std::make_unique<office::TAttachment>();
        item->Caption = std::move(entry.Caption);
        item->Files = std::move(entry.Files);
        item->Subject = std::move(entry.Subject);
        item->Text = std::move(entry.Text);
        dialog.Attachments.Add(std::move(item));
    }
    dialog.DefinitionCount = static_cast<std::int32_t>(prepared.size());
    entries.insert(entries.end(), destinations.begin(), destinations.end());
    // The gathered destinations get empty attachments so that the indexes stay in step. With 2
    // prepared sends and 3 gathered destinations there are 5 entries, a `DefinitionCount` of 2 and
    // 3 empty attachments.
    while (dialog.Attachments.Count() < static_cast<int>(entries.size()))
        dialog.Attachments.Add(std::make_unique<office::TAttachment>());

    dialog.SetSubject(mail.subject);
    // Without body lines the dialog's own body is not touched. The break goes between the lines,
    // with none after the last.
    if (!mail.bodyLines.empty()) {
        std::string body;
        for (std::size_t i = 0; i < mail.bodyLines.size(); ++i)
            body += (i ? "\r\n" : "") + mail.bodyLines[i];
        dialog.SetBodyText(body);
    }
    if (document) {
        for (const std::string &entry : entries)
            dialog.FlatListBox_FaxNedit->addItem(Cp1252::toQString(entry));
        // Relies on `m_jobIndex`, which ChooseDestination sets before the dialog step, and on the
        // `DataPath` from prepareMailTexts.
        office::TSignBase sign(m_jobIndex, m_mailTexts.DataPath, 0);
        const office::TSignHint hints = sign.GetHints();
        appendHint(dialog.schtml, hints.Html);
        appendHint(dialog.sctxt, hints.TextPdf);
        appendHint(dialog.scpdf, hints.TextPdf);
    }
    if (!mail.attachments.empty())
        dialog.SetAttachedFiles(mail.attachments);
    dialog.DatabaseFolder = core::AddTrailingBackslash(m_modulePath);
    // The job's destination field has a size; the addresses beyond the first have none.
    dialog.OnCheckJobFields = [this](office::TSendDlg &d) {
        // The field is split just as takeDialogResult splits it and then formatted by
        // FaxnumberText, so the length is measured on the first address in its job form and not on
        // what the user typed.
        const bool mapi = settings::Settings().UserPrinterDef.mailMAPI;
        std::string further;
        const std::string text
            = FaxnumberText(splitDestinationField(destinationField(d), mapi, further), mapi);
        const platform::DataSetField *field = m_database.Spool().findField("Faxnumber");
        const int size = field ? field->size() : 0;
        // An empty result means no objection. A missing field or one without a size gives no
        // limit; with a size of 50 a text of 50 characters passes and one of 51 is refused.
        if (size <= 0 || static_cast<int>(text.size()) <= size)
            return std::string();
        return "Die erste Adresse ist <b>zu lang</b> f\xFCr den Auftrag: er nimmt h\xF6"
               "chstens "
               + std::to_string(size) + " Zeichen auf, sie hat " + std::to_string(text.size())
               + ".";
    };
}

bool TExtSpooler::takeDialogResult(office::TSendDlg &dialog,
                                   TMailJobRequest &mail,
                                   bool providersListed,
                                   std::string &destination)
{
    const bool mapi = settings::Settings().UserPrinterDef.mailMAPI;
    const int account = dialog.DCAC->currentIndex();
    // Without a selected entry that has an account, the account name and caption keep the values
    // they had.
    if (account >= 0 && account < static_cast<int>(dialog.AccountItems.size())
        && dialog.AccountItems[static_cast<std::size_t>(account)].Account) {
        const office::TAccountEntry &entry = dialog.AccountItems[static_cast<std::size_t>(account)];
        m_sendDestination.Account = entry.Account->Name;
        m_sendDestination.AccountCaption = entry.Text;
    }
    const std::string ccField = core::Trim(Cp1252::fromQString(dialog.DCCC->text()));
    m_sendDestination.Cc = ccField;
    m_sendDestination.Bcc = core::Trim(Cp1252::fromQString(dialog.DCBCC->text()));
    m_sendDestination.ReadReceipt = dialog.SC_ReadReceiptTo->Checked();
    m_sendDestination.Priority = dialog.GetPriority();

    destination = destinationField(dialog);
    // Tested before the field is split, because a provider name has no "@" and would be converted
    // as a telephone number. `destination` keeps the name, by which ChooseDestination recognises
    // that no record is needed; format, subject and attachments are not taken over.
    if (mail.document && providersListed && office::IsSendProvider(destination)) {
        // The provider takes the document instead of a job.
        return office::RunSendProvider(
            destination, mail.document->Id, static_cast<std::uint8_t>(mail.document->Type), 0, 0);
    }
    const bool mapiMail = mapi && destination.find('@') != std::string::npos;
    std::string further;
    destination = splitDestinationField(destination, mapi, further);
    // Without MAPI the further addresses of the destination field join the Cc field's own.
    m_sendDestination.Cc = mapiMail ? further : joined({further, ccField}, " ");
    if (destination.empty()) {
        // Neither a number nor an address: there is nowhere to send the job.
        qCWarning(lcShipping) << "The send dialog gave no usable destination; no job is written";
        return false;
    }

    mail.attachments = dialog.AttachedFiles();
    // The boxes are asked in a fixed order, so HTML wins when several are checked, and it is also
    // the choice when none is.
    mail.mailType = dialog.schtml->Checked()  ? "html"
                    : dialog.scpdf->Checked() ? "pdf"
                    : dialog.sctxt->Checked() ? "txt"
                                              : "html";
    mail.subject = withoutLineBreaks(core::Trim(Cp1252::fromQString(dialog.edsubject->text())));
    mail.bodyChanged = dialog.BodyChanged;
    // An unchanged body leaves the request's lines alone, so the caller has to look at
    // `bodyChanged` before taking them as the user's.
    if (dialog.BodyChanged)
        mail.bodyLines = core::TextToLines(dialog.BodyText());
    m_readReceipt = m_sendDestination.ReadReceipt;
    m_mailPriority = m_sendDestination.Priority;
    // Kept for a repeated job, which PrepareMailDestination serves from here without a dialog.
    m_attachments = mail.attachments;
    m_subject = mail.subject;
    return true;
}

bool TExtSpooler::AskMailDestination(const std::string &formats,
                                     TMailJobRequest &mail,
                                     std::string &destination)
{
    bool ok = false;
    try {
        office::TSendDlg dialog;
        bool providersListed = false;
        fillSendDialog(dialog, formats, mail, providersListed);
        if (dialog.Execute() == widgets::mrOk) {
            ok = takeDialogResult(dialog, mail, providersListed, destination);
        } else {
            // Called only when the dialog was not confirmed. A confirmed dialog without a usable
            // destination also ends in false, but without this call.
            if (mail.onCancel)
                mail.onCancel(0);
            core::BusyCursorOff();
        }
    } catch (...) {
        // The address data gathered for the dialog is cleared on this path as well as on the
        // normal one, so none of it stays behind for the next job.
        office::ClearKX7Parameter(m_address);
        throw;
    }
    office::ClearKX7Parameter(m_address);
    return ok;
}

int TExtSpooler::ChooseDestination(bool ask,
                                   bool sendMode,
                                   int index,
                                   int &copies,
                                   int &pdfMode,
                                   TMailJobRequest &mail,
                                   std::string *provider)
{
    if (!sendMode)
        return ChooseDestination(ask, index, copies, pdfMode, provider);
    startDestination(index);
    // Set before PrepareMailDestination, because the dialog reads the signature hints for this
    // index.
    m_jobIndex = index;
    m_printerName = settings::Settings().UserPrinterDef.FaxPrinter;
    const std::string formats = OfferedMailFormats(mail.document ? mail.document->Kind : -1);
    if (!PrepareMailDestination(formats, mail))
        return DestinationCancelled;
    m_destinationText = mail.destination;
    m_mailType = mail.mailType;
    m_isMail = mail.isMail;
    // No record is inserted for a provider, yet the result is the same as for a written job. The
    // caller can tell the two apart only by the name in `provider`.
    if (office::IsSendProvider(m_destinationText)) {
        if (provider)
            *provider = m_destinationText;
        return DestinationGoOn;
    }

    // The blind copies the document type sends automatically.
    const int type = mail.document ? mail.document->Type : 0;
    const records::TAutoActionItems &actions = settings::Settings().AutoActionItems;
    // The index is checked because it comes from the caller and selects an entry of the list. An
    // entry with the lines "x@a" and "y@b" becomes "x@a,y@b".
    if ((type == 1 || type == 2 || type == 4) && index >= 0 && index < actions.Count())
        m_sendDestination.AutoBcc = joined(core::TextToLines(actions.GetItem(index).BCC), ",");

    replaceControlChars(mail, m_sendDestination);
    // Taken again because the copy made above dates from before the control characters were
    // replaced.
    m_destinationText = mail.destination;
    try {
        // The destination step comes first: writeMailFields only sets fields and does not insert a
        // record itself. If either throws, the insert is cancelled before the exception goes on.
        writeDestinationFields(true);
        writeMailFields(index, mail);
    } catch (...) {
        CancelJob();
        throw;
    }
    return DestinationGoOn;
}

void TExtSpooler::writeMailFields(int index, const TMailJobRequest &mail)
{
    platform::DbTable &spool = m_database.Spool();
    std::string accountFile;
    // The event has precedence and is asked for fax jobs too. Its file is not noted as pending, so
    // the spooler does not delete it; a fax without the event gets an empty file name.
    if (m_mailAccountFile) {
        m_mailAccountFile(accountFile);
    } else if (m_isMail) {
        office::TAccountsEx &store = office::AccountStore();
        store.LoadAccounts(core::AddTrailingBackslash(m_modulePath));
        store.WriteAccountFile(m_sendDestination.Account, false, accountFile);
        // From here on the file is tied to the fate of the record: accountFileJobSettled or
        // dropPendingAccountFile removes it if the job is not written.
        m_pendingAccountFile = accountFile;
    }
    spool.fieldByName("SMTP_S_INI").setAsString(accountFile);

    std::vector<std::string> attach = mail.attachments;
    core::ResolveAliasesInList(attach, {core::RootServer, core::RootIntern});
    // Comes before "ATTACH" is written, since the signature may add files to the list. Where the
    // table has no "Sign" field, neither its text nor its files are used.
    if (m_isMail && spool.findField("Sign"))
        writeSignature(index, mail, attach);
    spool.fieldByName("ATTACH").setAsBytes(core::LinesToText(attach));
    spool.fieldByName("MAILADDINFOS").setAsBytes(core::LinesToText(mail.extraDestinations));
    spool.fieldByName("X3").setAsString(mail.extraDestinationText);
    if (m_isMail)
        settings::Settings().Html.SaveToTable(spool, 0, 0);
}

namespace {

void removeAccountFile(const std::string &file)
{
    // A file that is already gone is no failure. `errno` is saved first because the logging calls
    // may change it.
    if (::unlink(platform::osPath(file).c_str()) != 0 && errno != ENOENT) {
        const int code = errno;
        qCWarning(lcShipping) << "The account file" << Cp1252::toQString(file)
                              << "of a mail job that was not written cannot be deleted:"
                              << qt_error_string(code);
    }
}

} // namespace

void TExtSpooler::accountFileJobSettled()
{
    platform::DbTable &spool = m_database.Spool();
    // In any state but Browse the record is still being inserted or edited, so nothing is decided
    // yet.
    if (m_pendingAccountFile.empty() || spool.state() != platform::DataSetState::Browse)
        return;
    // The name is taken out of the member first, so a further call for the same job finds nothing
    // to do.
    std::string file = std::move(m_pendingAccountFile);
    m_pendingAccountFile.clear();
    bool posted = false;
    // `posted` stays false when the record cannot be read, and the file is then removed.
    try {
        // Names are unique: only the posted job's record carries this one.
        posted = !spool.isEmpty() && spool.fieldByName("SMTP_S_INI").asString() == file;
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Reading the account file of the posted mail job failed:"
                              << platform::exceptionText(e);
    }
    if (!posted) {
        removeAccountFile(file);
        return;
    }
    // A posted record can still be rolled back, so the decision waits for the end of the
    // transaction. The name is captured by value because the callback may run after this function
    // has returned.
    m_database.Connection().whenTransactionEnds([file](bool committed) {
        if (!committed)
            removeAccountFile(file);
    });
}

void TExtSpooler::dropPendingAccountFile()
{
    if (m_pendingAccountFile.empty())
        return;
    removeAccountFile(m_pendingAccountFile);
    m_pendingAccountFile.clear();
}

void TExtSpooler::writeSignature(int index,
                                 const TMailJobRequest &mail,
                                 std::vector<std::string> &attach)
{
    // Only "html" takes the HTML signature; "pdf" and "txt" mails both get the text one.
    // `m_mailType` must therefore be set before, as ChooseDestination does.
    office::TSignBase sign(index,
                           m_mailTexts.DataPath,
                           m_mailType == "html" ? office::TSignBase::KindHtml
                                                : office::TSignBase::KindText);
    std::string text = sign.LoadSignature();
    const std::string &user = core::Identity().UserName;
    core::ReplaceAllText(text, "[Name]", user);

    std::string number;
    double amount = 0;
    std::array<std::string, 10> infos;
    // Without a document the scripts are expanded with an empty number, an amount of 0 and empty
    // info texts.
    if (const TSpoolDocument *document = mail.document) {
        number = std::to_string(document->Number);
        DropLeadingChars(number, document->Type, settings::Settings().Setting15004);
        amount = document->Amount;
        infos = document->InfoTexts;
    }
    office::ExpandSignatureScripts(false, text, user, amount, number, infos);
    // The output program reads the folder from a line of its own.
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    text += "SignImageDir=" + core::EncloseInQuotes(sign.GetSigningFolder());
    m_database.Spool().fieldByName("Sign").setAsBytes(text);

    // The list is turned into text before anything is added to it. The files that come back are
    // appended to `attach`, which writeMailFields then stores in the record.
    const std::string existing = core::LinesToText(attach);
    for (std::string &file : core::TextToLines(sign.GetAttachmentFiles(existing))) {
        if (!file.empty())
            attach.push_back(std::move(file));
    }
}

} // namespace shipping
