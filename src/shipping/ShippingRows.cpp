#include "shipping/ShippingRows.h"

#include "core/TextUtils.h"
#include "platform/DataSet.h"
#include "platform/FormatFloat.h"
#include "shipping/records/AdressExInfo.h"
#include "shipping/records/AdressExtra.h"
#include "shipping/records/Countries.h"
#include "shipping/records/Macros.h"
#include "shipping/records/TrimText.h"
#include "shipping/records/Weights.h"

namespace shipping {

namespace {

using platform::FieldKind;

// The invoice statuses that carry an amount: open and paid.
constexpr std::int64_t StatusUnpaid = 2;
constexpr std::int64_t StatusPaid = 4;

void setText(platform::DataSet &km, const char *field, std::string_view text)
{
    km.fieldByName(field).setAsString(text);
}

// Copies an integer field; an empty source leaves the row's field empty.
void copyInteger(platform::DataSet &km, const char *target, const platform::DataSetField &from)
{
    if (!from.isNull())
        km.fieldByName(target).setAsInteger(from.asInteger());
}

std::string firmLine(std::string text)
{
    records::ReplaceLineBreakMarks(text);
    return text;
}

} // namespace

std::vector<platform::FieldDef> ShippingRowFields()
{
    std::vector<platform::FieldDef> defs = {
        {"ID", FieldKind::Integer, 0},
        {"ADRESSID", FieldKind::Integer, 0},
        {"ADRESSFIRMA", FieldKind::String, 100},
        {"ADRESSSTRASSE", FieldKind::String, 35},
        {"ADRESSVNAME", FieldKind::String, 35},
        {"ADRESSNNAME", FieldKind::String, 35},
        {"ADRESSSPLZ", FieldKind::String, 35},
        {"ADRESSORT", FieldKind::String, 50},
        {"ADRESSLAND", FieldKind::String, 20},
        {"UPSANZAHL", FieldKind::String, 10},
        {"UPSGEWICHT", FieldKind::String, 10},
        {"BETRAG", FieldKind::String, 20},
        {"OUTLAND_BESCHREIBUNG", FieldKind::String, 35},
        {"OUTLAND_KONTAKTNAME", FieldKind::String, 35},
        {"OUTLAND_TELEFON", FieldKind::String, 50},
        {"ID_ORDER", FieldKind::String, 50},
        {"DATE", FieldKind::Date, 0},
        {"ADRESSEMAIL", FieldKind::String, 100},
        {"ORGID", FieldKind::Integer, 0},
        {"ADRESSKNR", FieldKind::String, 20},
    };
    for (int i = 1; i <= 10; ++i)
        defs.push_back({"INFO" + std::to_string(i), FieldKind::String, 100});
    return defs;
}

std::string OpenAmountText(std::int64_t status, double open)
{
    if (status == StatusUnpaid)
        return platform::FormatFloat("#######.00", open);
    if (status == StatusPaid)
        return platform::FormatFloat("#######.##", 0);
    return {};
}

std::string ShippingWeightText(std::string_view caption)
{
    std::string text;
    records::FormatWeight(0, text, records::WeightOfPair(records::ParseWeightPair(caption)));
    return text;
}

std::string ContactName(std::string_view lastName, std::string_view firstName)
{
    std::string name(lastName);
    name += ' ';
    name += firstName;
    return name;
}

bool AddShippingRow(platform::DataSet &source,
                    platform::DataSet &invoice,
                    platform::DataSet &adr,
                    platform::DataSet &km,
                    const ShippingRowOptions &options)
{
    const std::string addressId = source.fieldByName("AdressID").asString();
    if (addressId.empty() || !adr.locate("ID", addressId))
        return false;

    records::TAdressExInfo customerInfo;
    records::LoadAdressExInfo(adr, customerInfo);
    records::TAdressExObject extra;
    extra.LoadFromDataSet(adr);
    records::TAdressExInfo sourceInfo;
    records::LoadAdressExInfo(source, sourceInfo);

    km.append();
    try {
        const std::string sourceNumber = source.fieldByName("ID_ORDER").asString();
        const std::string invoiceNumber = invoice.fieldByName("ID_ORDER").asString();
        setText(km,
                "ID_ORDER",
                sourceNumber == invoiceNumber
                    ? sourceNumber
                    : records::TrimText(sourceNumber + " " + invoiceNumber));
        copyInteger(km, "ID", source.fieldByName("ID"));
        copyInteger(km, "ADRESSID", source.fieldByName("AdressID"));
        for (int i = 1; i <= 10; ++i) {
            const std::string name = "INFO" + std::to_string(i);
            setText(km, name.c_str(), source.fieldByName(name).asString());
        }

        // A document carries its own delivery address (inherited from the customer and perhaps
        // changed for this order): its flag and values decide. The customer's counts only for
        // a document without extended address data.
        const records::TLieferAnschrift &delivery = sourceInfo.Items().empty()
                                                         ? customerInfo.Lieferanschrift
                                                         : sourceInfo.Lieferanschrift;
        if (delivery.Use) {
            setText(km, "ADRESSFIRMA", firmLine(delivery.Abt));
            setText(km, "ADRESSSTRASSE", delivery.Strasse);
            setText(km, "ADRESSVNAME", delivery.VName);
            setText(km, "ADRESSNNAME", delivery.NName);
            setText(km, "ADRESSSPLZ", delivery.PLZ);
            setText(km, "ADRESSORT", delivery.Ort);
            setText(km,
                    "ADRESSLAND",
                    records::CountryCode(delivery.Region, options.shortCountryNames));
            setText(km, "OUTLAND_KONTAKTNAME", ContactName(delivery.NName, delivery.VName));
        } else {
            const std::string lastName = adr.fieldByName("NName").asString();
            const std::string firstName = adr.fieldByName("VName").asString();
            setText(km, "ADRESSFIRMA", firmLine(adr.fieldByName("Abt").asString()));
            setText(km, "ADRESSSTRASSE", adr.fieldByName("Strasse").asString());
            setText(km, "ADRESSVNAME", firstName);
            setText(km, "ADRESSNNAME", lastName);
            setText(km, "ADRESSSPLZ", adr.fieldByName("ADR_42_").asString());
            setText(km, "ADRESSORT", adr.fieldByName("Ort").asString());
            const std::string country = records::CountryName(adr.fieldByName("ADR_43_").asString(),
                                                             adr.fieldByName("ADR_44_").asString());
            setText(km, "ADRESSLAND", records::CountryCode(country, options.shortCountryNames));
            setText(km, "OUTLAND_KONTAKTNAME", ContactName(lastName, firstName));
        }

        setText(km, "OUTLAND_TELEFON", extra.GetValue(options.telIndex));
        setText(km, "ADRESSEMAIL", extra.GetValue(options.mailIndex));

        const platform::DataSetField &status = invoice.fieldByName("STATUS");
        const std::int64_t statusValue = status.isNull() ? 0 : status.asInteger();
        const platform::DataSetField &open = invoice.fieldByName("OPEN_");
        setText(km, "BETRAG", OpenAmountText(statusValue, open.isNull() ? 0.0 : open.asFloat()));

        const platform::DataSetField &date = source.fieldByName("DATE");
        if (!date.isNull())
            km.fieldByName("DATE").setAsDateTime(date.asDateTime());

        setText(km, "UPSANZAHL", options.parcelCount);
        setText(km, "OUTLAND_BESCHREIBUNG", options.description);
        setText(km, "ADRESSKNR", adr.fieldByName("KNR").asString());
        setText(km, "UPSGEWICHT", ShippingWeightText(source.fieldByName("Caption").asString()));
        km.post();
    } catch (...) {
        km.cancel();
        throw;
    }
    return true;
}

ShippingRowLook ShippingRowLookOf(std::string_view amount, std::string_view orderNumbers)
{
    ShippingRowLook look;
    look.bold = core::StrToFloatOrZero(amount) > 0;
    look.red = orderNumbers.size() > 1 && orderNumbers.find(' ', 1) != std::string_view::npos;
    return look;
}

ShippingRowLook ShippingRowLookOf(const platform::DataSet &km)
{
    if (!km.active() || km.isEmpty())
        return {};
    return ShippingRowLookOf(km.fieldByName("BETRAG").asString(),
                             km.fieldByName("ID_ORDER").asString());
}

} // namespace shipping
