#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// Account kinds and tax kinds of the booking accounts.
enum : std::uint8_t { akMoney = 0, akIncome = 1, akExpense = 2 };
enum : std::uint8_t { tkFull = 0, tkHalf = 1, tkNone = 2, tkVariable = 3 };

// One booking account: number, name, kind, numbers in three charts of accounts, tax kind.
struct TKontoStack
{
    std::int16_t Number = 0;
    std::string Name;
    std::uint8_t Kind = akMoney;
    std::string Description;
    std::array<std::string, 3> AccountNumbers;
    bool Active = false;
    std::uint8_t TaxKind = tkFull;
    std::uint8_t Option = 0;
    std::uint8_t Flags = 0;
};

// The booking accounts of money movements, income and expenses, sorted by number; a built-in
// set that setting 16012 renames and completes.
class TDIKontoStack final
{
public:
    TDIKontoStack();

    void Clear();
    // Clear, then the built-in accounts.
    void Reset();
    void LoadDefaults();
    void Sort();
    // False when an account with that number exists; else a copy of the given kind without
    // ";" in its name is added.
    bool Add(const TKontoStack &record, std::uint8_t kind);
    // Binary search by number; with checkKind a missing account or one of another kind is
    // looked up again under the kind's default number.
    bool Find(int number, int &index, std::uint8_t kind, bool checkKind) const;
    const TKontoStack *DefaultOfKind(std::uint8_t kind) const;
    const TKontoStack &Items(int index) const
    {
        return m_items.at(static_cast<std::size_t>(index));
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    int DefaultNumber(std::uint8_t kind) const;
    // Lines "number;name;active;acc1;acc2;acc3;tax;option;flags" rename existing accounts;
    // unknown numbers are ignored.
    void LoadFromLines(const std::vector<std::string> &lines);

private:
    std::vector<TKontoStack> m_items;
    std::array<std::int16_t, 3> m_defaults{0, 100, 200};
};

TDIKontoStack &DIKontoStack();

// What the account display shows: 0 the name, 1 the account numbers, 2 the number.
std::uint8_t KontoDisplayMode();
void SetKontoDisplayMode(std::uint8_t mode);

// The display text of an account number of a kind ("Konto-Ausgleich" for 10000, the kind's
// default account for an unknown number, "Unbekannt" when there is none at all).
std::string KontoDisplayText(std::string_view numberText, std::uint8_t kind, bool empty);

} // namespace records
