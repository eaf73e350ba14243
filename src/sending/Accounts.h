#pragma once

#include "platform/files/Stream.h"
#include "platform/paint/CanvasColors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// Columns of one line of the account file.
inline constexpr int AccountColumnCount = 37;

// The key the suite's programs encipher account passwords with (docs/email-accounts.md): the
// output programs read the temporary account file with it, so it never changes.
inline constexpr std::string_view AccountsKey = "q7zm2k9wx";

// The IMAP part of an account; kept and written back for the account editor and the output
// programs, which give the fields their meaning.
struct TIMAPSetup
{
    std::string Value1;
    std::string Value2;
    std::string Password;
    std::string Value4;
    bool Flag1 = false;
    bool Flag2 = false;
    std::string Value5;
};

// One e-mail account as the account file holds it; the comments name the file column.
struct TACC
{
    std::string PopPort;         // 1
    std::string PopUser;         // 2
    std::string PopServer;       // 3
    std::string PopPassword;     // 4, enciphered in the file
    bool PopOption1 = false;     // 5
    bool PopOption2 = false;     // 20
    std::string SmtpServer;      // 6
    std::string SmtpUser;        // 7
    std::string SmtpPort;        // 8
    std::string SmtpPassword;    // 9, enciphered in the file
    bool SmtpOption1 = false;    // 10
    bool SmtpOption2 = false;    // 21
    bool PopUse = false;         // 17
    std::string BccAddresses;    // 22, only kept when it holds "@"
    std::string FromAddress;     // 23
    std::string FromName;        // 24
    std::string AccountFile;     // 11
    platform::TColor ColorA = 0; // 12
    platform::TColor ColorB = 0; // 13
    std::string ItemTemplate;    // 14
    std::string CaptionTemplate; // 15
    std::string Name;            // 18, the account's key
    std::string Caption;         // 34, shown instead of Name when set
    std::string Text35;          // 35
    bool Option19 = false;       // 19
    std::int32_t Kind = 0;       // 16, only 0, 1 and 10
    bool Option0 = false;        // 0
    TIMAPSetup Imap;             // 25..31
    std::string Text32;          // 32
    std::string Text33;          // 33
    bool DropFile = false;       // not stored: writes the account file column empty
    std::string Text36;          // 36

    // Caption, or Name where the caption is empty.
    const std::string &DisplayName() const { return Caption.empty() ? Name : Caption; }
};

// The list of e-mail accounts and its account-file form.
class TAccounts
{
public:
    TAccounts();
    virtual ~TAccounts();
    TAccounts(const TAccounts &) = delete;
    TAccounts &operator=(const TAccounts &) = delete;

    // When false, loading keeps only the bare file name of AccountFile and fetches the file.
    bool KeepFileNames = false;
    std::string CaptionTemplateText;
    std::string ItemTemplateText;
    std::string LocalFolder;
    // A path inside the shared account folder; empty means no sharing.
    std::string SharedPath;
    // When set, SaveToStream writes only the account of this name (case-sensitive).
    std::string SaveOnly;

    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises std::out_of_range for an index outside the list.
    TACC &Items(int index) const;
    // A new zero-filled record at the end of the list.
    TACC &Add();
    void Clear();
    void Exchange(int a, int b);

    // The first account of this name, without regard to case; nullptr when there is none.
    virtual TACC *FindAccount(std::string_view name);

    void LoadFromStream(platform::Stream &stream);
    void SaveToStream(platform::Stream &stream);
    // By DisplayName, byte order.
    void Sort();
    // Writes the whole list with the named account first into a new temporary ".sac" file
    // (mode 0600: it holds the passwords); `fileName` is empty when the account is missing,
    // which raises std::runtime_error("Account "<name>" not found") when `raiseIfMissing`.
    void SaveAccountFile(std::string_view name, bool raiseIfMissing, std::string &fileName);
    void ApplyDefaults(TACC &account);

    virtual void StoreAccountFile(TACC &account);
    virtual void FetchAccountFile(TACC &account);
    virtual void GetCaptionTemplate(std::string &text);
    virtual void GetItemTemplate(std::string &text);

private:
    std::vector<std::unique_ptr<TACC>> m_items;
};

// One line of the account file for `account`, without its line break.
std::string EncodeAccountLine(const TACC &account);

} // namespace office
