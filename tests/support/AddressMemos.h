#pragma once

#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The memo of an address carrying the given extra values (index, text), as the suite writes it.
inline std::string extraValuesMemo(const std::vector<std::pair<int, std::string>> &values)
{
    records::TAdressExObject extra;
    for (const auto &[index, value] : values)
        extra.SetValue(index, value);
    std::string memo = std::string(records::TAdressExObject::kMarker) + "\r\n";
    for (int i = 0; i < 20; ++i)
        memo += extra.GetValue(i) + "\r\n";
    return memo + extra.GetValue(20) + "\r\n";
}

// The packed extended data ("EXTB") of an address whose "MoreData" item holds these lines.
inline std::string moreDataExtb(const std::vector<std::string> &moreData)
{
    records::TAdressExInfo2 info;
    info.MoreData = moreData;
    return records::StoredAdressExInfo(info);
}

} // namespace testsupport
