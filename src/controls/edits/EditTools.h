#pragma once

#include "platform/paint/CanvasRect.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace widgets {

// Enumerations shared by the edit and grid controls.
enum TControlStyle : std::uint8_t { fcsNormal = 0, fsFlat = 1, fsNone = 2, fsSingle = 3 };
enum TEventStyle : std::uint8_t { esNormal = 0, esDropDown = 1 };
enum TChoiceBtnStyle : std::uint8_t { btsForm = 0, btsCombo = 1, btsEllipsis = 2, btsCustom = 3 };
enum TEditDataType_ : std::uint8_t { deInteger = 0, deFloat = 1, deCurrency = 2 };
enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

inline int MinInt(int a, int b)
{
    return a < b ? a : b;
}
inline int MaxInteger(int a, int b)
{
    return a > b ? a : b;
}

// Classification of a number text by ScanNumber.
enum TNumberState : std::uint8_t {
    nsInvalid = 0,
    nsInteger = 1,         // digits only (with a sign)
    nsDecimal = 2,         // decimal separator, more decimals than the currency decimals
    nsExponent = 3,        // with an exponent
    nsCurrencyDecimal = 4, // decimal separator, at most the currency decimals
};

// Reads a number text with the process's decimal separator and currency decimals; Decimals
// and Length (digits without the sign) describe what was read.
TNumberState ScanNumber(std::string_view text, int &decimals, int &length);
bool IsIntegerText(std::string_view text);
bool IsNumberText(std::string_view text);
bool IsNumberWithinDecimals(std::string_view text, int maxDecimals);
bool IsIntegerWithinLength(std::string_view text, int maxLength);
// Pads a number text with zeros to the given decimals, or cuts surplus decimals.
bool CompleteDecimals(std::string &text, int decimals, int maxLength);
bool CompleteCurrencyDecimals(std::string &text, int maxDecimals, int maxLength);

int DaysOfMonth(int year, int month);
// Day, month, year, hour, minute, second from the runs of digits of a date text.
bool SplitDateNumbers(std::string_view text, std::array<int, 6> &values);
// "dd.mm.yyyy" (with "hh:nn:ss" when asked) from a loosely written date; two-digit years are
// completed (below 50: 20xx).
bool NormalizeDateText(std::string_view text, std::string &result, bool withTime);

// The whole virtual desktop; replaceable so that placement can be tested without screens.
using DesktopRectProvider = std::function<platform::Rect()>;
void setDesktopRectProvider(DesktopRectProvider provider); // empty: the real screens
platform::Rect desktopRect();

// Keeps a popup of Width x Height at Pos on the desktop; flag 1: moved up by Offset.Y,
// flag 2: moved left by Offset.X.
int FitPopupToDesktop(QPoint &pos, int width, int height, QPoint offset);

// Controls report their drags here, so that others can ask whether any drag runs.
void NoteControlDragging(const void *control, bool dragging);
bool IsAnyControlDragging();

} // namespace widgets
