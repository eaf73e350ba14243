#include "shipping/ShippingRows.h"

#include "core/TextUtils.h"
#include "platform/DataSet.h"
#include "platform/FormatFloat.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/Countries.h"
#include "records/Macros.h"
#include "records/TrimText.h"
#include "records/Weights.h"

#include <array>
#include <memory>

namespace shipping {

namespace {

using platform::FieldKind;

// The invoice statuses that carry an amount: open and paid.
constexpr std::int64_t StatusUnpaid = 2;
constexpr std::int64_t StatusPaid = 4;

// Copies an integer field; an empty source leaves the row's field empty.
void copyInteger(platform::DataSetField &target, const platform::DataSetField &from)
{
    if (!from.isNull())
        target.setAsInteger(from.asInteger());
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

// The fields a row reads from a document (the source or the invoice).
struct ShippingRowBuilder::DocumentFields
{
    explicit DocumentFields(platform::DataSet &document)
        : dataSet(&document)
        , number(document.fieldByName("ID_ORDER"))
        , id(document.fieldByName("ID"))
        , addressId(document.fieldByName("AdressID"))
        , date(document.fieldByName("DATE"))
        , caption(document.fieldByName("Caption"))
        , status(document.fieldByName("STATUS"))
        , open(document.fieldByName("OPEN_"))
    {
        for (int i = 0; i < 10; ++i)
            info[static_cast<std::size_t>(i)]
                = &document.fieldByName("INFO" + std::to_string(i + 1));
    }

    platform::DataSet *dataSet;
    platform::DataSetField &number, &id, &addressId, &date, &caption, &status, &open;
    std::array<platform::DataSetField *, 10> info{};
};

// The customer's and the result table's fields, and the documents' seen so far.
struct ShippingRowBuilder::Fields
{
    Fields(platform::DataSet &adr, platform::DataSet &km)
        : abt(adr.fieldByName("Abt"))
        , strasse(adr.fieldByName("Strasse"))
        , vname(adr.fieldByName("VName"))
        , nname(adr.fieldByName("NName"))
        , plz(adr.fieldByName("ADR_42_"))
        , ort(adr.fieldByName("Ort"))
        , countryKey(adr.fieldByName("ADR_43_"))
        , countryName(adr.fieldByName("ADR_44_"))
        , knr(adr.fieldByName("KNR"))
        , rowId(km.fieldByName("ID"))
        , rowAddressId(km.fieldByName("ADRESSID"))
        , rowFirm(km.fieldByName("ADRESSFIRMA"))
        , rowStreet(km.fieldByName("ADRESSSTRASSE"))
        , rowFirstName(km.fieldByName("ADRESSVNAME"))
        , rowLastName(km.fieldByName("ADRESSNNAME"))
        , rowPostcode(km.fieldByName("ADRESSSPLZ"))
        , rowTown(km.fieldByName("ADRESSORT"))
        , rowCountry(km.fieldByName("ADRESSLAND"))
        , rowCount(km.fieldByName("UPSANZAHL"))
        , rowWeight(km.fieldByName("UPSGEWICHT"))
        , rowAmount(km.fieldByName("BETRAG"))
        , rowDescription(km.fieldByName("OUTLAND_BESCHREIBUNG"))
        , rowContact(km.fieldByName("OUTLAND_KONTAKTNAME"))
        , rowTelephone(km.fieldByName("OUTLAND_TELEFON"))
        , rowNumbers(km.fieldByName("ID_ORDER"))
        , rowDate(km.fieldByName("DATE"))
        , rowMail(km.fieldByName("ADRESSEMAIL"))
        , rowCustomerNumber(km.fieldByName("ADRESSKNR"))
    {
        for (int i = 0; i < 10; ++i)
            rowInfo[static_cast<std::size_t>(i)] = &km.fieldByName("INFO" + std::to_string(i + 1));
    }

    platform::DataSetField &abt, &strasse, &vname, &nname, &plz, &ort, &countryKey, &countryName,
        &knr;
    platform::DataSetField &rowId, &rowAddressId, &rowFirm, &rowStreet, &rowFirstName, &rowLastName,
        &rowPostcode, &rowTown, &rowCountry, &rowCount, &rowWeight, &rowAmount, &rowDescription,
        &rowContact, &rowTelephone, &rowNumbers, &rowDate, &rowMail, &rowCustomerNumber;
    std::array<platform::DataSetField *, 10> rowInfo{};
    std::vector<std::unique_ptr<DocumentFields>> documents;
};

ShippingRowBuilder::ShippingRowBuilder(platform::DataSet &adr,
                                       platform::DataSet &km,
                                       ShippingRowOptions options)
    : m_adr(adr)
    , m_km(km)
    , m_options(std::move(options))
    , m_fields(std::make_unique<Fields>(adr, km))
{}

ShippingRowBuilder::~ShippingRowBuilder() = default;

const ShippingRowBuilder::DocumentFields &
ShippingRowBuilder::documentFields(platform::DataSet &document)
{
    for (const auto &known : m_fields->documents) {
        if (known->dataSet == &document)
            return *known;
    }
    m_fields->documents.push_back(std::make_unique<DocumentFields>(document));
    return *m_fields->documents.back();
}

bool ShippingRowBuilder::Add(platform::DataSet &source, platform::DataSet &invoice)
{
    const DocumentFields &src = documentFields(source);
    const DocumentFields &inv = documentFields(invoice);
    Fields &f = *m_fields;

    const std::string addressId = src.addressId.asString();
    if (addressId.empty() || !m_adr.locate("ID", addressId))
        return false;

    records::TAdressExInfo customerInfo;
    records::LoadAdressExInfo(m_adr, customerInfo);
    records::TAdressExObject extra;
    extra.LoadFromDataSet(m_adr);
    records::TAdressExInfo sourceInfo;
    records::LoadAdressExInfo(source, sourceInfo);

    m_km.append();
    try {
        const std::string sourceNumber = src.number.asString();
        const std::string invoiceNumber = inv.number.asString();
        f.rowNumbers.setAsString(sourceNumber == invoiceNumber
                                     ? sourceNumber
                                     : records::TrimText(sourceNumber + " " + invoiceNumber));
        copyInteger(f.rowId, src.id);
        copyInteger(f.rowAddressId, src.addressId);
        for (std::size_t i = 0; i < src.info.size(); ++i)
            f.rowInfo[i]->setAsString(src.info[i]->asString());

        // A document carries its own delivery address (inherited from the customer and perhaps
        // changed for this order): its flag and values decide. The customer's counts only for
        // a document without extended address data.
        const records::TLieferAnschrift &delivery = sourceInfo.Items().empty()
                                                        ? customerInfo.Lieferanschrift
                                                        : sourceInfo.Lieferanschrift;
        if (delivery.Use) {
            f.rowFirm.setAsString(firmLine(delivery.Abt));
            f.rowStreet.setAsString(delivery.Strasse);
            f.rowFirstName.setAsString(delivery.VName);
            f.rowLastName.setAsString(delivery.NName);
            f.rowPostcode.setAsString(delivery.PLZ);
            f.rowTown.setAsString(delivery.Ort);
            f.rowCountry.setAsString(
                records::CountryCode(delivery.Region, m_options.shortCountryNames));
            f.rowContact.setAsString(ContactName(delivery.NName, delivery.VName));
        } else {
            const std::string lastName = f.nname.asString();
            const std::string firstName = f.vname.asString();
            f.rowFirm.setAsString(firmLine(f.abt.asString()));
            f.rowStreet.setAsString(f.strasse.asString());
            f.rowFirstName.setAsString(firstName);
            f.rowLastName.setAsString(lastName);
            f.rowPostcode.setAsString(f.plz.asString());
            f.rowTown.setAsString(f.ort.asString());
            const std::string country
                = records::CountryName(f.countryKey.asString(), f.countryName.asString());
            f.rowCountry.setAsString(records::CountryCode(country, m_options.shortCountryNames));
            f.rowContact.setAsString(ContactName(lastName, firstName));
        }

        f.rowTelephone.setAsString(extra.GetValue(m_options.telIndex));
        f.rowMail.setAsString(extra.GetValue(m_options.mailIndex));

        const std::int64_t status = inv.status.isNull() ? 0 : inv.status.asInteger();
        f.rowAmount.setAsString(
            OpenAmountText(status, inv.open.isNull() ? 0.0 : inv.open.asFloat()));

        if (!src.date.isNull())
            f.rowDate.setAsDateTime(src.date.asDateTime());

        f.rowCount.setAsString(m_options.parcelCount);
        f.rowDescription.setAsString(m_options.description);
        f.rowCustomerNumber.setAsString(f.knr.asString());
        f.rowWeight.setAsString(ShippingWeightText(src.caption.asString()));
        m_km.post();
    } catch (...) {
        m_km.cancel();
        throw;
    }
    return true;
}

bool AddShippingRow(platform::DataSet &source,
                    platform::DataSet &invoice,
                    platform::DataSet &adr,
                    platform::DataSet &km,
                    const ShippingRowOptions &options)
{
    return ShippingRowBuilder(adr, km, options).Add(source, invoice);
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
