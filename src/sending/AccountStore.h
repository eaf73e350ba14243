#pragma once

#include "sending/Accounts.h"
#include "sending/EmailParser.h"

#include <string>
#include <string_view>
#include <vector>

namespace office {

// The account store of a database: its account file, the users' account assignment, the
// legacy account and the temporary account file of a mail job.
class TAccountsEx final
{
public:
    TAccountsEx();

    TAccounts Accounts;
    // Lines "user=account,account" of the assignment file.
    std::vector<std::string> Assignment;
    // The program folder with its trailing "/".
    std::string ProgramFolder;

    // DatabaseFolder + "EmailAccounts/", created when missing.
    void GetAccountFolder(std::string_view databaseFolder, std::string &folder);
    // Loads the assignment and account files; true when there is no assignment file. An
    // empty store gets the legacy account, so at least one account is there afterwards.
    bool LoadAccounts(std::string_view databaseFolder);
    // The accounts `user` may send with, or every account of kind 0 or 1 while nobody is
    // assigned and no permission exists; with `sorted` all but the first are sorted.
    void GetUserAccounts(std::string_view user, TAccountList &list, bool sorted);
    // The temporary account file with the named account (or the current user's first) first;
    // empty when there is none.
    void WriteAccountFile(std::string_view name, bool raiseIfMissing, std::string &fileName);
    void GetAddressLines(const TSDObject &destination, std::string &text);
    // Sorts entries first..last without regard to case in German order.
    static void SortStrings(TAccountList &list, int first, int last);

private:
    void addLegacyAccount(std::string_view databaseFolder);
};

// The process's account store.
TAccountsEx &AccountStore();

// The name part of a database folder as the legacy settings file is named: its first 30
// characters with the characters a file name cannot carry replaced by "_".
std::string LegacyShortName(std::string_view databaseFolder);

// German order without regard to case on Windows-1252 text: umlauts and accented letters sort
// beside their base letters (after them when all else is equal), "ß" as "ss". <0, 0, >0.
int GermanCompareText(std::string_view a, std::string_view b);

// The names of a comma text: separated by commas or blanks, a name in double quotes may hold
// both ("" for a quote).
std::vector<std::string> CommaTextNames(std::string_view text);

} // namespace office
