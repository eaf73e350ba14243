#include "controls/edits/FloatDataType.h"

#include "controls/edits/CustomEdit.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>

namespace widgets {

namespace {

// The significant digits a double holds exactly.
constexpr int kAmountDigits = 15;

} // namespace

TFloatDataType_::TFloatDataType_(TI_CustomMaskEdit *edit)
    : m_edit(edit)
{
    // a new decimal type must accept a number at all: digits, sign, exponent and separator
    AllowNumberChars(true);
}

void TFloatDataType_::AllowNumberChars(bool withSeparator)
{
    m_allowed.reset();
    for (char c = '0'; c <= '9'; ++c)
        m_allowed.set(static_cast<unsigned char>(c));
    m_allowed.set('-');
    if (withSeparator) {
        m_allowed.set('E');
        m_allowed.set(static_cast<unsigned char>(platform::formatSettings().decimalSeparator));
    }
}

void TFloatDataType_::SetKind(TEditDataType_ kind)
{
    m_kind = kind;
    switch (kind) {
    case deInteger:
        AllowNumberChars(false);
        m_precision = 0;
        break;
    case deCurrency:
        AllowNumberChars(true);
        m_precision = 0;
        break;
    case deFloat:
        AllowNumberChars(true);
        break;
    }
    UpdateMask();
}

void TFloatDataType_::SetPrecision(int value)
{
    m_precision = value;
    UpdateMask();
}

void TFloatDataType_::SetDigits(int value)
{
    m_digits = value;
    UpdateMask();
}

void TFloatDataType_::Assign(const TFloatDataType_ &source)
{
    m_kind = source.m_kind;
    m_precision = source.m_precision;
    m_digits = source.m_digits;
    UpdateMask();
}

std::string TFloatDataType_::MaskText() const
{
    if (m_digits <= 0)
        return std::string();
    // A currency amount's Digits are its decimals, as typing reads them; its whole part takes
    // the digits a double holds exactly beside them.
    const bool currency = m_kind == deCurrency;
    const int decimals = currency ? m_digits : m_precision;
    const int whole = currency ? std::max(1, kAmountDigits - m_digits) : m_digits - m_precision;
    if (decimals <= 0)
        return platform::Format("9{%d}", {std::int64_t{m_digits}});
    const std::string separator(1, platform::formatSettings().decimalSeparator);
    return platform::Format("9{%d}!(.,%1:s)%1:s9{%d}",
                            {std::int64_t{whole}, separator, std::int64_t{decimals}});
}

void TFloatDataType_::UpdateMask()
{
    if (m_edit)
        m_edit->SetEditMask(MaskText());
}

} // namespace widgets
