// Destination lines and address fields typed or pasted into the send dialog, or stored by
// other programs of the suite: parsed, checked, formatted and split.
#include "FuzzSupport.h"

#include "sending/Accounts.h"
#include "sending/EmailParser.h"

#include <cstdlib>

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

    office::TEmailLineParser fields;
    fields.SplitWords(text);
    const int invalid = fields.FindInvalidAddress(fields.Words);
    if (invalid < -1 || invalid >= int(fields.Words.size()))
        std::abort();
    std::string formatted, first, rest;
    fields.FormatAddresses(text, formatted);
    fields.SplitFirstAddress(text, first, rest);

    // The spans mark the field's own text in the edit: never outside it.
    for (const auto &[begin, end] : office::AddressSpans(text))
        if (begin < 0 || begin > end || std::size_t(end) > text.size())
            std::abort();

    std::string normalized(text), collapsed;
    office::NormalizeAddressText(normalized);
    office::CollapseBlanks(normalized, collapsed);
    return 0;
}
