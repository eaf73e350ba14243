/*
 * Loads the e-mail accounts of a database folder, works out which of them a user gets and has the
 * temporary account file of a mail job written. LoadAccounts comes first: it fills Accounts and
 * Assignment, which GetUserAccounts reads, and builds one account from an INI file when the
 * account file holds none. GetUserAccounts hands out pointers into Accounts, and WriteAccountFile
 * takes its first entry when no name is given. User names and list entries are compared by
 * GermanCompareText, through two keys per text.
 */
#include "sending/AccountStore.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/PermissionList.h"
#include "core/ProgramFolders.h"
#include "platform/Logging.h"
#include "platform/files/PathNames.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <cstring>

namespace office {

namespace {

constexpr std::string_view kAccountFile = "all_accounts_qz.txt";
constexpr std::string_view kLocalAssignmentFile = "local_accounts_qz.txt";
constexpr std::string_view kAssignmentFile = "accounts_qz.txt";
constexpr std::string_view kDefaultUser = "Standardbenutzer";
constexpr std::size_t kShortNameLength = 30;

// The base letters of an upper-cased Windows-1252 byte and whether it carries an accent.
std::string_view baseLetters(unsigned char c, bool &accented)
{
    accented = true;
    switch (c) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC5:
        return "A";
    case 0xC6:
        return "AE";
    case 0xC7:
        return "C";
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB:
        return "E";
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return "I";
    case 0xD0:
        return "D";
    case 0xD1:
        return "N";
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD6:
    case 0xD8:
        return "O";
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xDC:
        return "U";
    case 0xDD:
    case 0x9F:
        return "Y";
    case 0xDF:
        return "SS";
    case 0x8A:
        return "S";
    case 0x8C:
        return "OE";
    case 0x8E:
        return "Z";
    default:
        accented = false;
        return {};
    }
}

// Primary key: base letters, case folded; secondary: where the accents are.
void germanKeys(std::string_view text, std::string &primary, std::string &accents)
{
    // Both keys grow by the same number of bytes per character, so equal primary keys have accent
    // keys of equal length. "Äb" gives "AB" with marks 1, 0 and "Ac" gives "AC" with 0, 0. A mark
    // tells that there is an accent, not which one.
    for (const char c : text) {
        const auto upper = static_cast<unsigned char>(platform::Cp1252::upper(c));
        bool accented = false;
        const std::string_view base = baseLetters(upper, accented);
        if (accented) {
            primary += base;
            accents += std::string(base.size(), '\x01');
        } else {
            primary += static_cast<char>(upper);
            accents += '\0';
        }
    }
}

int compareBytes(const std::string &a, const std::string &b)
{
    const int result = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (result != 0)
        return result;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string lastFolderName(std::string_view databaseFolder)
{
    const std::string folder
        = platform::RemoveTrailingDelimiter(platform::ToSlashes(databaseFolder));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

} // namespace

int GermanCompareText(std::string_view a, std::string_view b)
{
    std::string primaryA;
    std::string primaryB;
    std::string accentsA;
    std::string accentsB;
    germanKeys(a, primaryA, accentsA);
    germanKeys(b, primaryB, accentsB);
    // Accents decide only between equal primary keys: "Äb" comes before "Ac" because "AB" is less
    // than "AC", while "Ä" comes after "A" by its mark.
    const int primary = compareBytes(primaryA, primaryB);
    return primary != 0 ? primary : compareBytes(accentsA, accentsB);
}

std::vector<std::string> CommaTextNames(std::string_view text)
{
    std::vector<std::string> names;
    auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && blank(text[p]))
        ++p;
    while (p < n) {
        std::string name;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        name += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                name += text[p++];
            }
        } else {
            // The name may be empty: in "a,,b" the second comma is met here at once, which gives
            // "a", "" and "b".
            const std::size_t start = p;
            while (p < n && !blank(text[p]) && text[p] != ',' && text[p] != '\0')
                ++p;
            name.assign(text.substr(start, p - start));
            if (p < n && text[p] == '\0')
                p = n;
        }
        names.push_back(std::move(name));
        while (p < n && blank(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            // A comma as the very last character opens one more, empty name; the outer loop would
            // end before adding it.
            if (p + 1 == n)
                names.emplace_back();
            do
                ++p;
            while (p < n && blank(text[p]));
        }
    }
    return names;
}

std::string LegacyShortName(std::string_view databaseFolder)
{
    static constexpr std::string_view replaced = "?\xE4\xFC\xF6#+*~!\xA7$&()[]{}:;,=<>|\\./\" ";
    // Each byte is replaced by one byte, so the cut made here fixes the length. A last folder
    // "Müller & Co" becomes "M_ller___Co".
    std::string name = lastFolderName(databaseFolder).substr(0, kShortNameLength);
    for (char &c : name) {
        if (replaced.find(c) != std::string_view::npos)
            c = '_';
    }
    return name;
}

TAccountsEx::TAccountsEx()
    : ProgramFolder(platform::AddTrailingBackslash(core::ProgramFolder()))
{}

void TAccountsEx::GetAccountFolder(std::string_view databaseFolder, std::string &folder)
{
    folder = platform::AddTrailingBackslash(databaseFolder) + "EmailAccounts/";
    if (!core::ForceFolder(folder))
        qCWarning(lcOffice) << "account folder" << platform::Cp1252::toQString(folder)
                            << "cannot be created";
}

bool TAccountsEx::LoadAccounts(std::string_view databaseFolder)
{
    std::string folder;
    GetAccountFolder(databaseFolder, folder);
    std::string assignmentFile = folder + std::string(kLocalAssignmentFile);
    if (!core::FileExistsShared(assignmentFile))
        assignmentFile = folder + std::string(kAssignmentFile);
    const bool noAssignment = !core::FileExistsShared(assignmentFile);
    try {
        core::LoadStringsFromFileRetry(Assignment, assignmentFile);
    } catch (const std::exception &e) {
        // The accounts are still usable without it; the previous assignment stays.
        qCWarning(lcOffice) << "assignment file" << platform::Cp1252::toQString(assignmentFile)
                            << "not read:" << platform::exceptionText(e);
    }
    platform::MemoryStream stream;
    // Not covered by the try above: an exception here reaches the caller, with Assignment possibly
    // new and Accounts still the old ones.
    core::LoadStreamFromFileRetry(stream, folder + std::string(kAccountFile));
    // This replaces the records, so pointers that GetUserAccounts handed out earlier are invalid
    // from here on.
    Accounts.LoadFromStream(stream);
    Accounts.Sort();
    if (Accounts.Count() == 0)
        addLegacyAccount(databaseFolder);
    return noAssignment;
}

// Prefers the INI file named after the database folder and takes SMTPTARVO.INI where that does not
// exist. The record skips ApplyDefaults, so its templates stay empty and its colours 0 until
// SaveToStream turns the colours into clNone.
void TAccountsEx::addLegacyAccount(std::string_view databaseFolder)
{
    const std::string plugins = ProgramFolder + "PLUGINS/";
    std::string iniName = plugins + LegacyShortName(databaseFolder) + ".INI";
    if (!core::FileExistsShared(iniName))
        iniName = plugins + "SMTPTARVO.INI";
    core::TFastIniFile ini(iniName);
    TACC &a = Accounts.Add();
    a.PopPort = ini.ReadString("pop", "port", "110");
    a.PopUser = ini.ReadString("pop", "user", "");
    a.PopServer = ini.ReadString("pop", "popserver", "");
    a.PopPassword = ini.ReadString("pop", "pass", "");
    a.PopUse = ini.ReadBool("pop", "uese", false);
    a.SmtpServer = ini.ReadString("Last", "server", "");
    a.SmtpUser = ini.ReadString("smtp", "user", "");
    a.SmtpPort = ini.ReadString("smtp", "port", "25");
    a.SmtpPassword = ini.ReadString("smtp", "pass", "");
    a.SmtpOption1 = true;
    a.FromAddress = ini.ReadString("Last", "from", "");
    a.FromName = ini.ReadString("Last", "fromname", "");
    a.Name = "Standard";
    a.BccAddresses = ini.ReadString("BCC", "adresses", "");
    a.Kind = 0;
}

void TAccountsEx::GetUserAccounts(std::string_view user, TAccountList &list, bool sorted)
{
    list.clear();
    const bool noPermissions = core::PermissionList().Count() == 0;
    const std::string who(noPermissions ? kDefaultUser : user);
    for (const std::string &line : Assignment) {
        const std::size_t equals = line.find('=');
        // The part before "=" is compared as it stands, blanks included. Only the first matching
        // line counts, because the loop ends after it.
        if (equals == std::string::npos
            || GermanCompareText(std::string_view(line).substr(0, equals), who) != 0)
            continue;
        for (const std::string &name : CommaTextNames(std::string_view(line).substr(equals + 1))) {
            if (TACC *account = Accounts.FindAccount(name))
                list.push_back({account->DisplayName(), account});
        }
        break;
    }
    // Where permissions exist, an unassigned user gets an empty list. Loading leaves only the
    // kinds 0, 1 and 10, so the test below 2 shuts out kind 10.
    if (list.empty() && noPermissions) {
        for (int i = 0; i < Accounts.Count(); ++i) {
            TACC &account = Accounts.Items(i);
            if (account.Kind < 2)
                list.push_back({account.DisplayName(), &account});
        }
    }
    // The first assigned account keeps its place at the front, as it is the one WriteAccountFile
    // takes by default.
    if (sorted && list.size() > 1)
        SortStrings(list, 1, static_cast<int>(list.size()) - 1);
}

void TAccountsEx::WriteAccountFile(std::string_view name,
                                   bool raiseIfMissing,
                                   std::string &fileName)
{
    std::string chosen(name);
    if (chosen.empty()) {
        TAccountList list;
        // Unsorted is enough, since only the first entry is used. SaveAccountFile searches by
        // Name, so the display text would not do.
        GetUserAccounts(core::Identity().UserName, list, false);
        if (!list.empty())
            chosen = list.front().Account->Name;
    }
    // No name and no account for the user gives an empty file name and no exception, even with
    // `raiseIfMissing`.
    if (chosen.empty()) {
        fileName.clear();
        return;
    }
    Accounts.SaveAccountFile(chosen, raiseIfMissing, fileName);
}

void TAccountsEx::GetAddressLines(const TSDObject &destination, std::string &text)
{
    // The qualification is needed: inside the class the plain name would find this method, which
    // would call itself without end.
    office::GetAddressLines(destination, text);
}

void TAccountsEx::SortStrings(TAccountList &list, int first, int last)
{
    // The quicksort of the suite's string lists, middle element as pivot.
    if (first < 0 || last >= static_cast<int>(list.size()))
        return;
    auto at = [&](int i) -> TAccountEntry & { return list[static_cast<std::size_t>(i)]; };
    int l = first;
    int r = last;
    while (l < r) {
        int i = l;
        int j = r;
        int p = (l + r) / 2;
        do {
            while (GermanCompareText(at(i).Text, at(p).Text) < 0)
                ++i;
            while (GermanCompareText(at(j).Text, at(p).Text) > 0)
                --j;
            if (i <= j) {
                std::swap(at(i), at(j));
                // The pivot is held as an index, so it must follow its entry through the swap. C,
                // A, B starts with p = 1 on A; swapping 0 and 1 gives A, C, B and p becomes 0. The
                // next round takes C at 1, swaps 1 and 2 and ends with A, B, C.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            SortStrings(list, l, j);
        l = i;
    }
}

TAccountsEx &AccountStore()
{
    // Built on the first call and shared from then on, so loading another database replaces the
    // accounts for its other users too.
    static TAccountsEx store;
    return store;
}

} // namespace office
