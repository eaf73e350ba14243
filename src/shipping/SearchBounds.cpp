// The bounds of a search as the edits give them, and the range test.

#include "shipping/InvoiceSearch.h"

#include "core/DateParsing.h"
#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace shipping {

namespace {

// An edit's text as the suite's integer conversion reads it: 0 when it is no 32-bit integer.
std::int64_t boundNumber(std::string_view text)
{
    // A bound outside the 32-bit range counts as 0, and inRange reads 0 as a bound not given:
    // "3000000000" therefore sets no limit.
    const std::optional<std::int64_t> value = platform::TryStrToInt(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return *value;
}

// The range is half open, and 0 stands for a bound not given: 10 and 20 accept 10 to 19 but not
// 20, while 10 and 0 accept 10 and above.
template<class T>
bool inRange(T first, T last, T value)
{
    if (first == 0 && last == 0)
        return true;
    if (first > 0 && last > 0)
        return first <= value && value < last;
    if (first > 0 && last == 0)
        return value >= first;
    if (first == 0 && last > 0)
        return value < last;
    // A negative bound ends here: -5 and 10 match no value, not even 3.
    return false;
}

} // namespace

// Both texts are read as number and as date at once; InRange later picks one reading through
// numberTest().
SearchBounds ReadSearchBounds(std::string_view firstText, std::string_view lastText)
{
    SearchBounds bounds;
    bounds.firstNumber = boundNumber(firstText);
    bounds.lastNumber = boundNumber(lastText);
    bounds.firstDate = core::ParseLenientDate(firstText);
    bounds.lastDate = core::ParseLenientDate(lastText);
    return bounds;
}

BoundTexts ShownBoundTexts(const SearchBounds &bounds)
{
    BoundTexts texts;
    // One date is enough to show dates, and a side without one keeps its default text. Without
    // dates the numbers are shown, a missing one as "0".
    if (bounds.firstDate != 0 || bounds.lastDate != 0) {
        if (bounds.firstDate != 0)
            texts.first = platform::DateToStr(bounds.firstDate);
        if (bounds.lastDate != 0)
            texts.last = platform::DateToStr(bounds.lastDate);
    } else {
        texts.first = platform::IntToStr(bounds.firstNumber);
        texts.last = platform::IntToStr(bounds.lastNumber);
    }
    return texts;
}

bool InRange(std::int64_t first, std::int64_t last, std::int64_t value)
{
    return inRange(first, last, value);
}

bool InRange(double first, double last, double value)
{
    return inRange(first, last, value);
}

bool InRange(const SearchBounds &bounds, std::int64_t number, double date)
{
    if (bounds.numberTest())
        return InRange(bounds.firstNumber, bounds.lastNumber, number);
    return InRange(bounds.firstDate, bounds.lastDate, date);
}

} // namespace shipping
