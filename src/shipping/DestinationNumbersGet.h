#pragma once

#include "sending/AddressProviders.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace shipping {

// Gathers, for the send dialog, what the address of a document offers: its fax numbers and
// mail addresses, its letter salutation, its further contacts ("MoreData") and the fields the
// document manager needs.
class TDestinationNumbersGet final
{
public:
    // Without an address table nothing is touched. With one, the salutation and the
    // destinations are cleared, the table's filter is switched off and the address with the
    // ID is sought; when found, the four values are filled from it (mail addresses first when
    // the user-mode key "TSendTargetChanger.ShowMailAdressFirst" says so, default on).
    TDestinationNumbersGet(platform::DataSet *addresses,
                           office::TKX7Parameter &address,
                           std::string &moreData,
                           std::string &salutation,
                           std::vector<std::string> &destinations,
                           std::string_view addressId);

    // The address was found.
    bool Found() const { return m_found; }

private:
    bool m_found = false;
};

} // namespace shipping
