#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace records {

class TPartsGroup;

// An address field with the macro that stands for it in long texts.
struct TSubHolder
{
    const char *FieldName;
    const char *Macro;
};

// A delivery-address macro with its caption.
struct TDeliveryMacro
{
    const char *Macro;
    const char *Caption;
};

// A date macro: caption, macro and the rule that gives its value for a date.
struct TDateHolder
{
    const char *Caption;
    const char *Macro;
    std::string (*Value)(double date);
};

// A text-block collection: caption and identifier.
struct TTextBlockID
{
    const char *Caption;
    const char *ID;
};

// A long-text macro defined by the user: three texts.
struct TLongTextMacroHolder
{
    std::string Name, Caption, Value;
};

std::span<const TSubHolder> AddressMacros();
std::span<const TDeliveryMacro> DeliveryAddressMacros();
std::span<const TDateHolder> DateMacros();
std::span<const TTextBlockID> TextBlockIDs();
std::vector<TLongTextMacroHolder> &LongTextMacros();

// The given date, or today when it is 0.
double DateOrToday(double date);
std::string MacroDate(double date);
std::string MacroMonth(double date);
std::string MacroLastMonth(double date);
std::string MacroNextMonth(double date);
std::string MacroMonthYear(double date);
std::string MacroLastMonthYear(double date);
std::string MacroNextMonthYear(double date);
std::string MacroYear(double date);
std::string MacroLastYear(double date);
std::string MacroNextYear(double date);
// The current time; the date is not used.
std::string MacroTime(double date);

// The five free-field macro names ("Freifeld1" .. at start) and their second default set.
std::array<std::string, 5> &FreeFieldNames();
std::span<const char *const> WorkerFieldNames();
void ResetFreeFieldNames();

// The three options of one-line address fields (0, 2 and 3 at start).
std::array<std::uint8_t, 3> AdressLineOptions();
void SetAdressLineOptions(std::uint8_t a, std::uint8_t b, std::uint8_t c);

// The two marks that stand for line breaks in one-line address fields ("\xAC" and "\xB6")
// become blanks.
void ReplaceLineBreakMarks(std::string &text);

// The captions of the local and the second currency for part drawing.
struct TLocalCurrencyInfo
{
    std::string Caption1 = " 2.W.";
    std::string Caption2 = " 2.W.";
};

// The article colours of the output before the workstation file gives its own.
constexpr std::int32_t kArticleFontColor = 65480;    // $00FFC8, BGR
constexpr std::int32_t kArticleStockColor = 8422504; // $808468, BGR

// How the output draws parts: the special-code flag, the article colours, the currency
// captions and the settings' part groups.
struct TPartsDataDrawingSetup
{
    bool Flag = false;
    std::int32_t ArticleFontColor = kArticleFontColor;
    std::int32_t ArticleStockColor = kArticleStockColor;
    TLocalCurrencyInfo CurrencyInfo;
    const TPartsGroup *PartsGroup = nullptr;
};

TPartsDataDrawingSetup &PartsDataDrawingSetup();

// "*" for the codes "MIDDEK", "EKEU" and "EU_" when forced or when the drawing set-up's flag
// is set; otherwise the text stays.
void MarkSpecialCode(std::string_view code, std::string &text, bool force);

} // namespace records
