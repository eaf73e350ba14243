/*
 * Keeps the list of e-mail accounts and turns it into account-file lines and back. Loading reads
 * each CSV record by column number, fills in defaults and, with a shared folder set, fetches the
 * file the account names. Saving copies that file back, shortens its name and encodes one line per
 * account. EncodeAccountLine and fillFromColumns mirror each other and must change together.
 * SaveAccountFile uses the same saving path for a temporary file, with one account moved to the
 * front meanwhile.
 */
#include "sending/Accounts.h"

#include "core/Cipher.h"
#include "core/CsvReader.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextEscapes.h"
#include "core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace office {

namespace {

// The default templates write the account list in the forms' default font.
std::string fontFace()
{
    // Closes the font tag as well, so it has to stay the last attribute of that tag in both
    // templates.
    return std::string(" face=\"") + platform::DefaultFontName + "\">";
}

std::string defaultCaptionTemplate()
{
    return "<FONT  color=\"#000099FF\" size=\"20\"" + fontFace() + "<B>[NAME]</FONT><BR></B>"
           + "<FONT  color=\"#000099FF\" size=\"10\"" + fontFace()
           + "<IND x=\"20\"><b>[CALLFROM]</b>";
}

std::string defaultItemTemplate()
{
    return "<FONT  color=\"#000099FF\" size=\"14\"" + fontFace() + "<B>[NAME]</FONT><BR></B>"
           + "<IMG src=\"idx:2\" align=\"middle\"><FONT  color=\"#000099FF\" size=\"10\""
           + fontFace() + "<IND x=\"22\"><b>[CALLFROM]</b><BR><IND x=\"20\">Account:[CALLTO]";
}

constexpr int kItemTemplateColumn = 14;
constexpr int kCaptionTemplateColumn = 15;

// A stored name may carry a Windows folder; only the name part belongs to the account.
std::string bareFileName(std::string_view path)
{
    return platform::ExtractFileName(platform::ToSlashes(path));
}

// The decimal number of the whole text, else `fallback`.
std::int32_t strToIntDef(std::string_view text, std::int32_t fallback)
{
    std::string_view digits = core::TrimView(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" is refused only by the
    // end check. An empty text and a number too big for 32 bits fail by the error code.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return fallback;
    return value;
}

std::int32_t keptKind(std::int32_t kind)
{
    // Tested as unsigned in the suite, so negative kinds fall out as well.
    const auto value = static_cast<std::uint32_t>(kind);
    // Other kinds become 0: 2 does, and so does -1, which is 4294967295 here.
    return value == 0 || value == 1 || value == 10 ? kind : 0;
}

platform::TColor readColor(std::string_view text)
{
    return platform::StringToColor(text).value_or(platform::clNone);
}

std::string cipher(std::string_view text)
{
    return core::EncryptText(text, AccountsKey);
}

std::string decipher(std::string_view text)
{
    return core::DecryptText(text, AccountsKey);
}

// The column numbers are the positions in EncodeAccountLine's array. Passwords are unescaped first
// and deciphered second, the reverse of the order in writing.
void fillFromColumns(TACC &a, const core::TCSVReader &reader)
{
    auto text = [&](int column) { return core::UnescapeControlChars(reader.GetField(column)); };
    auto flag = [&](int column) { return core::TextIsOne(text(column)); };
    a.Option0 = flag(0);
    a.PopPort = text(1);
    a.PopUser = text(2);
    a.PopServer = text(3);
    a.PopPassword = decipher(text(4));
    a.PopOption1 = flag(5);
    a.SmtpServer = text(6);
    a.SmtpUser = text(7);
    a.SmtpPort = text(8);
    a.SmtpPassword = decipher(text(9));
    a.SmtpOption1 = flag(10);
    a.AccountFile = text(11);
    a.ColorA = readColor(text(12));
    a.ColorB = readColor(text(13));
    // The two templates need the unescaping that also covers quotes, matching the choice
    // EncodeAccountLine makes for these columns.
    a.ItemTemplate = core::UnescapeControlCharsAndQuotes(reader.GetField(kItemTemplateColumn));
    a.CaptionTemplate
        = core::UnescapeControlCharsAndQuotes(reader.GetField(kCaptionTemplateColumn));
    a.Kind = keptKind(strToIntDef(text(16), 0));
    a.PopUse = flag(17);
    a.Name = text(18);
    a.Option19 = flag(19);
    a.PopOption2 = flag(20);
    a.SmtpOption2 = flag(21);
    a.BccAddresses = text(22);
    if (a.BccAddresses.find('@') == std::string::npos)
        a.BccAddresses.clear();
    a.FromAddress = text(23);
    a.FromName = text(24);
    a.Imap.Value1 = text(25);
    a.Imap.Value2 = text(26);
    a.Imap.Password = decipher(text(27));
    a.Imap.Value4 = text(28);
    a.Imap.Flag1 = flag(29);
    a.Imap.Flag2 = flag(30);
    a.Imap.Value5 = text(31);
    a.Text32 = text(32);
    a.Text33 = text(33);
    a.Caption = text(34);
    a.Text35 = text(35);
    a.Text36 = text(36);
    a.DropFile = false;
}

} // namespace

std::string EncodeAccountLine(const TACC &a)
{
    // The position in this array is the column number, so an entry put in the middle shifts what
    // fillFromColumns reads behind it. Raising AccountColumnCount without adding an entry still
    // compiles and writes an empty column.
    const std::string columns[AccountColumnCount] = {
        core::BoolToOneZero(a.Option0),
        a.PopPort,
        a.PopUser,
        a.PopServer,
        cipher(a.PopPassword),
        core::BoolToOneZero(a.PopOption1),
        a.SmtpServer,
        a.SmtpUser,
        a.SmtpPort,
        cipher(a.SmtpPassword),
        core::BoolToOneZero(a.SmtpOption1),
        a.DropFile ? std::string() : a.AccountFile,
        platform::ColorToString(a.ColorA),
        platform::ColorToString(a.ColorB),
        a.ItemTemplate,
        a.CaptionTemplate,
        std::to_string(a.Kind),
        core::BoolToOneZero(a.PopUse),
        a.Name,
        core::BoolToOneZero(a.Option19),
        core::BoolToOneZero(a.PopOption2),
        core::BoolToOneZero(a.SmtpOption2),
        a.BccAddresses,
        a.FromAddress,
        a.FromName,
        a.Imap.Value1,
        a.Imap.Value2,
        cipher(a.Imap.Password),
        a.Imap.Value4,
        core::BoolToOneZero(a.Imap.Flag1),
        core::BoolToOneZero(a.Imap.Flag2),
        a.Imap.Value5,
        a.Text32,
        a.Text33,
        a.Caption,
        a.Text35,
        a.Text36,
    };
    std::string line;
    for (int column = 0; column < AccountColumnCount; ++column) {
        const bool isTemplate = column == kItemTemplateColumn || column == kCaptionTemplateColumn;
        const std::string escaped = isTemplate ? core::EscapeControlCharsAndQuotes(columns[column])
                                               : core::EscapeControlChars(columns[column]);
        line += core::CsvQuoteField(escaped, true);
        line += ',';
    }
    return line;
}

TAccounts::TAccounts()
    : LocalFolder(core::TempFolder())
{}

TAccounts::~TAccounts() = default;

TACC &TAccounts::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *m_items[static_cast<std::size_t>(index)];
}

TACC &TAccounts::Add()
{
    // Each record is allocated on its own, so the reference stays valid while the list grows, is
    // sorted or has entries exchanged; Clear ends it.
    m_items.push_back(std::make_unique<TACC>());
    return *m_items.back();
}

void TAccounts::Clear()
{
    m_items.clear();
}

void TAccounts::Exchange(int a, int b)
{
    // Called for their range check alone, before either pointer is moved. The same index twice
    // changes nothing.
    Items(a);
    Items(b);
    std::swap(m_items[static_cast<std::size_t>(a)], m_items[static_cast<std::size_t>(b)]);
}

TACC *TAccounts::FindAccount(std::string_view name)
{
    const std::string wanted = platform::Cp1252::upper(name);
    for (const auto &account : m_items) {
        if (platform::Cp1252::upper(account->Name) == wanted)
            return account.get();
    }
    return nullptr;
}

void TAccounts::LoadFromStream(platform::Stream &stream)
{
    Clear();
    core::TCSVReader reader(stream, ',');
    for (reader.First(); !reader.Eof(); reader.Next()) {
        TACC &account = Add();
        fillFromColumns(account, reader);
        ApplyDefaults(account);
        if (!KeepFileNames) {
            // The stored path is cut down to its name first. FetchAccountFile then puts in the
            // local path, but only after a successful copy; otherwise the bare name stays.
            account.AccountFile = bareFileName(account.AccountFile);
            FetchAccountFile(account);
        }
    }
}

void TAccounts::SaveToStream(platform::Stream &stream)
{
    std::string bytes;
    for (const auto &item : m_items) {
        TACC &account = *item;
        // SaveAccountFile comes through here as well, so SaveOnly limits its file too. Skipped
        // accounts are neither copied nor altered.
        if (!SaveOnly.empty() && account.Name != SaveOnly)
            continue;
        // Copying comes first because it needs the folder in AccountFile. The next step cuts that
        // off in the record itself, so saving changes the list in memory and not just the output.
        StoreAccountFile(account);
        account.AccountFile = bareFileName(account.AccountFile);
        // Records that did not pass through ApplyDefaults, such as the account built from the
        // legacy INI file, can still have 0 here.
        if (account.ColorA == 0)
            account.ColorA = platform::clNone;
        if (account.ColorB == 0)
            account.ColorB = platform::clNone;
        bytes += EncodeAccountLine(account);
        bytes += "\r\n";
    }
    // The lines are gathered before the stream is touched. Cutting it to zero keeps the tail of
    // longer old contents out, and the last seek lets the caller read from the start.
    stream.seek(0, platform::SeekOrigin::Begin);
    stream.setSize(0);
    stream.write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.seek(0, platform::SeekOrigin::Begin);
}

void TAccounts::Sort()
{
    // Equal display names keep their order. Bytes are compared, so "Zoll" comes before "alt",
    // unlike in GermanCompareText.
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto &a, const auto &b) {
        return a->DisplayName() < b->DisplayName();
    });
}

// Exchanges the wanted account with the first, saves and exchanges back. With A, B, C in the list
// and C wanted, the file holds C, B, A and the list ends as A, B, C again. The new file is left in
// place for the caller.
void TAccounts::SaveAccountFile(std::string_view name, bool raiseIfMissing, std::string &fileName)
{
    fileName.clear();
    int found = -1;
    // An empty name matches nothing, not even an account whose Name is empty.
    if (!name.empty()) {
        const std::string wanted = platform::Cp1252::lower(name);
        for (int i = 0; i < Count() && found < 0; ++i) {
            if (platform::Cp1252::lower(Items(i).Name) == wanted)
                found = i;
        }
    }
    if (found < 0) {
        if (raiseIfMissing)
            throw std::runtime_error("Account \"" + std::string(name) + "\" not found");
        return;
    }
    Exchange(found, 0);
    try {
        platform::MemoryStream stream;
        SaveToStream(stream);
        const std::string target = core::UniqueTempName() + ".sac";
        // The passwords are in it: readable by this user only, from its first byte on.
        if (!platform::writeFileAtomic(target, stream.bytes(), 0600)) {
            throw core::EFCreateError("Datei " + target + " kann nicht erstellt werden", errno);
        }
        fileName = target;
    } catch (...) {
        // The order has to be restored on failure too, or the list would keep the wanted account
        // at the front.
        Exchange(0, found);
        throw;
    }
    Exchange(0, found);
}

void TAccounts::ApplyDefaults(TACC &a)
{
    if (a.ColorA == 0)
        a.ColorA = platform::clNone;
    if (a.ColorB == 0)
        a.ColorB = platform::clNone;
    if (a.CaptionTemplate.empty())
        GetCaptionTemplate(a.CaptionTemplate);
    if (a.ItemTemplate.empty())
        GetItemTemplate(a.ItemTemplate);
    a.DropFile = false;
    // Passwords and the sender's address and name are not among these fields, so blanks at their
    // ends are kept.
    for (std::string *field : {&a.PopPort,
                               &a.PopUser,
                               &a.PopServer,
                               &a.SmtpServer,
                               &a.SmtpUser,
                               &a.SmtpPort,
                               &a.Imap.Value1,
                               &a.Imap.Value2})
        *field = core::Trim(*field);
}

void TAccounts::StoreAccountFile(TACC &account)
{
    // Without a shared folder or an existing file there is nothing to copy. A failed copy is only
    // logged, and saving goes on.
    if (SharedPath.empty() || !core::FileExistsShared(account.AccountFile))
        return;
    const std::string target
        = platform::ExtractFilePath(SharedPath) + bareFileName(account.AccountFile);
    if (!core::CopyFileRetry(account.AccountFile, target)) {
        qCWarning(lcOffice) << "account file" << platform::Cp1252::toQString(account.AccountFile)
                            << "not copied to" << platform::Cp1252::toQString(target);
    }
}

void TAccounts::FetchAccountFile(TACC &account)
{
    if (SharedPath.empty() || account.AccountFile.empty())
        return;
    // Only the folder part of SharedPath counts: with "S:/konten/x.dat" and a file "a.txt" the
    // source is "S:/konten/a.txt".
    const std::string shared
        = platform::ExtractFilePath(SharedPath) + bareFileName(account.AccountFile);
    if (!core::FileExistsShared(shared))
        return;
    const std::string local
        = platform::AddTrailingBackslash(LocalFolder) + bareFileName(account.AccountFile);
    if (core::CopyFileRetry(shared, local))
        account.AccountFile = local;
    else
        qCWarning(lcOffice) << "account file" << platform::Cp1252::toQString(shared)
                            << "not fetched to" << platform::Cp1252::toQString(local);
}

void TAccounts::GetCaptionTemplate(std::string &text)
{
    // A text set in CaptionTemplateText replaces the default as a whole. ApplyDefaults asks for it
    // only when the account has no template of its own.
    text = CaptionTemplateText.empty() ? defaultCaptionTemplate() : CaptionTemplateText;
}

void TAccounts::GetItemTemplate(std::string &text)
{
    text = ItemTemplateText.empty() ? defaultItemTemplate() : ItemTemplateText;
}

} // namespace office
