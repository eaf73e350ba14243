/*
 * Looks up one address by its ID and copies what the send dialog needs into variables that belong
 * to the caller. All work happens in the constructor: it empties two of the outputs, seeks the
 * record, collects the destinations, then reads the remaining texts. The object itself keeps only
 * whether the address was found, and database errors while seeking or reading end in the log.
 */
#include "shipping/DestinationNumbersGet.h"

#include "core/TextUtils.h"
#include "core/UserMode.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "sending/DestinationNumbers.h"
#include "shipping/Logging.h"

#include <exception>

namespace shipping {

namespace {

std::string fieldText(platform::DataSet &table, const char *name)
{
    platform::DataSetField *field = table.findField(name);
    return field ? field->asString() : std::string();
}

} // namespace

TDestinationNumbersGet::TDestinationNumbersGet(platform::DataSet *addresses,
                                               office::TKX7Parameter &address,
                                               std::string &moreData,
                                               std::string &salutation,
                                               std::vector<std::string> &destinations,
                                               std::string_view addressId)
{
    if (!addresses)
        return;
    // Cleared before the ID is checked, so an empty or unknown ID leaves no destinations of an
    // earlier address. The further contacts and the address fields keep their old values in that
    // case.
    salutation.clear();
    destinations.clear();
    const std::string id = core::Trim(addressId);
    if (id.empty())
        return;
    try {
        addresses->setFiltered(false);
        m_found = addresses->locate("ID", id);
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Seeking the address" << platform::Cp1252::toQString(id)
                              << "for the send dialog failed:" << platform::exceptionText(e);
        m_found = false;
    }
    if (!m_found)
        return;

    const bool mailFirst
        = core::UserModeReadBool("TSendTargetChanger.ShowMailAdressFirst", true, {}, true);
    office::CollectDestinationNumbers(destinations, *addresses, mailFirst);
    // The values are assigned one after the other, so a failure keeps those already set: when the
    // salutation cannot be read, the contacts and address fields stay as the caller passed them.
    try {
        salutation = records::GetAdressExObjectText(*addresses);
        records::TAdressExInfo2 info;
        records::LoadAdressExInfo(*addresses, info);
        moreData = core::LinesToText(info.MoreData);
        address.Adress.AdressId
            = static_cast<std::int32_t>(addresses->fieldByName("ID").asInteger());
        address.Adress.KNR = fieldText(*addresses, "KNR");
        address.Adress.PLZ = fieldText(*addresses, "ADR_42_");
        address.Adress.Ort = fieldText(*addresses, "ORT");
        address.Adress.ABT = fieldText(*addresses, "ABT");
        address.Adress.NNAME = fieldText(*addresses, "NNAME");
    } catch (const std::exception &e) {
        // The destinations found so far are still offered.
        qCWarning(lcShipping) << "Reading the address" << platform::Cp1252::toQString(id)
                              << "for the send dialog failed:" << platform::exceptionText(e);
    }
}

} // namespace shipping
