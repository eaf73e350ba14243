/*
 * Gathers the telephone numbers and mail addresses of one address record into a list and sorts it.
 * The values named by the free-field settings are added first, then the destinations of the extra
 * rows. An exception in either stage is logged and what was already found stays. The sort runs
 * last and covers the whole list, including entries the caller had put there before.
 */
#include "sending/DestinationNumbers.h"

#include "core/TextUtils.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "sending/AdressDataGrid.h"
#include "sending/Logging.h"
#include "settings/Settings.h"

#include <algorithm>
#include <exception>

namespace office {

namespace {

constexpr int kTelephoneKind = 1;
// Larger than the highest unsigned char value, 255, so the two groups cannot overlap.
constexpr int kSecondGroup = 300;

int sortKey(const std::string &entry, bool showMailFirst)
{
    const bool mail = entry.find('@') != std::string::npos;
    // With showMailFirst, "b@x" gets 0 + 98 = 98 and "040" gets 300 + 48 = 348; without it they
    // get 398 and 48.
    const int group = mail == showMailFirst ? 0 : kSecondGroup;
    const char first = entry.empty() ? ' ' : platform::Cp1252::lower(entry.front());
    // Without the cast, a character above 127 could count as negative and sort before the rest of
    // its group.
    return group + static_cast<unsigned char>(first);
}

bool isMailAddress(const std::string &value)
{
    return value.size() > 2 && value.find('@') != std::string::npos;
}

} // namespace

// "+49 (0)40 12-34" gives "+49401234". A bracket that is never closed drops all digits after it.
std::string NormalizePhoneNumber(std::string_view text)
{
    std::string result;
    bool inside = false;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
            if (!inside)
                result += c;
        } else if (c == '(' || c == '[') {
            inside = true;
        } else if (c == ')' || c == ']') {
            inside = false;
        } else if (c == '+' && p == 0) {
            result += c;
        }
    }
    return result;
}

void SortDestinationNumbers(std::vector<std::string> &list, bool showMailFirst)
{
    // Only first characters are compared, so the stable sort keeps "0421" and "040" in the order
    // they were collected.
    std::stable_sort(list.begin(), list.end(), [showMailFirst](const auto &a, const auto &b) {
        return sortKey(a, showMailFirst) < sortKey(b, showMailFirst);
    });
}

void CollectDestinationNumbers(std::vector<std::string> &list,
                               platform::DataSet &addressTable,
                               bool showMailFirst)
{
    try {
        records::TAdressExObject extra;
        extra.LoadFromDataSet(addressTable);
        for (const settings::TFreeField &row : settings::Settings().FreeFields) {
            const std::string values[]
                = {extra.GetValue(row.FirstIndex), extra.GetValue(row.SecondIndex)};
            // The value is added as written; its normalized form only shows whether anything
            // dialable is left. "(040)" normalizes to an empty text and is skipped.
            if (row.Kind == kTelephoneKind)
                for (const std::string &value : values)
                    if (!NormalizePhoneNumber(value).empty())
                        list.push_back(value);
            for (const std::string &value : values)
                if (isMailAddress(value))
                    list.push_back(value);
        }
        try {
            records::TAdressExInfo2 info;
            records::LoadAdressExInfo(addressTable, info);
            ForEachAddressDestination(core::LinesToText(info.MoreData),
                                      [&list](const std::string &entry) { list.push_back(entry); });
        } catch (const std::exception &e) {
            // The extra rows only add to the list; the numbers found so far still count.
            qCWarning(lcOffice) << "destinations of the extra address rows:"
                                << platform::exceptionText(e);
        }
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "destination numbers of the address:" << platform::exceptionText(e);
    }
    SortDestinationNumbers(list, showMailFirst);
}

} // namespace office
