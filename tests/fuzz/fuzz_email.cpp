// Destination lines and address fields typed or pasted into the send dialog, or stored by
// other programs of the suite: parsed, checked, formatted and split.
#include "FuzzSupport.h"

#include "sending/Accounts.h"
#include "sending/EmailParser.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::AsText(data, size);

    office::TSDObject destination;
    office::TACC books, dispatch;
    books.Caption = "Buchhaltung";
    books.Name = "buero";
    dispatch.Caption = "Versand";
    dispatch.Name = "versand";
    const office::TAccountList accounts{{"Buchhaltung", &books}, {"Versand", &dispatch}};
    destination.ParseDestination(text, &accounts);
    std::string lines;
    office::GetAddressLines(destination, lines);

    // The send dialog checks its address fields (To, Cc, Bcc) together: one a line here.
    std::vector<std::string> fields;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        fields.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    office::TEmailLineParser parser;
    const int invalid = parser.FindInvalidAddress(fields);
    if (invalid < -1 || invalid >= int(fields.size()))
        std::abort();
    std::string formatted, first, rest;
    parser.FormatAddresses(text, formatted);
    parser.SplitFirstAddress(text, first, rest);

    // The spans mark the field's own text in the edit: never outside it.
    for (const auto &[begin, end] : office::AddressSpans(text))
        if (begin < 0 || begin > end || std::size_t(end) > text.size())
            std::abort();

    std::string normalized(text), collapsed;
    office::NormalizeAddressText(normalized);
    office::CollapseBlanks(normalized, collapsed);
    return 0;
}
