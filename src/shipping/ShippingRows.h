#pragma once

#include "platform/DataSetField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace records {
struct DeliveryAddressInfo;
}

namespace shipping {

// The module keys that every shipping row takes: which extra address values hold telephone and
// e-mail, whether country texts become short codes, and the parcel count and description.
struct ShippingRowOptions
{
    int telIndex = 0;
    int mailIndex = 0;
    bool shortCountryNames = true;
    std::string parcelCount = "1";
    std::string description = "Warensendung";
};

// The fields of the result table, in their order, with their sizes.
std::vector<platform::FieldDef> ShippingRowFields();

// Builds shipping rows from one address table into one result table, finding each table's
// fields once; the tables must stay open while it is used.
class ShippingRowBuilder final
{
public:
    ShippingRowBuilder(platform::DataSet &adr, platform::DataSet &km, ShippingRowOptions options);
    ~ShippingRowBuilder();
    ShippingRowBuilder(const ShippingRowBuilder &) = delete;
    ShippingRowBuilder &operator=(const ShippingRowBuilder &) = delete;

    // As AddShippingRow.
    bool Add(platform::DataSet &source, platform::DataSet &invoice);

private:
    struct DocumentFields;
    struct Fields;
    struct Caches;
    struct ContactValues;
    const DocumentFields &documentFields(platform::DataSet &document);
    // The delivery address part of the current record's extended data (of the customer or
    // of the source document).
    const records::DeliveryAddressInfo &
    delivery(platform::DataSet &dataSet, bool isTable, platform::DataSetField *extb, bool customer);
    // Telephone and e-mail of the current customer.
    const ContactValues &contactValues();

    platform::DataSet &m_adr;
    platform::DataSet &m_km;
    ShippingRowOptions m_options;
    std::unique_ptr<Fields> m_fields;
    // Within one builder: a customer on many invoices, or documents inheriting the same
    // delivery address, are decoded once.
    std::unique_ptr<Caches> m_caches;
};

// Appends one row for `source` (a delivery note or the invoice itself) to `km`, the invoice
// being the current record of `invoice` and the customer looked up in `adr`. Returns false and
// adds nothing when the customer record is missing. Table failures raise.
bool AddShippingRow(platform::DataSet &source,
                    platform::DataSet &invoice,
                    platform::DataSet &adr,
                    platform::DataSet &km,
                    const ShippingRowOptions &options);

// The open amount as the row shows it: status 2 (unpaid) with "#######.00", status 4 (paid)
// the empty text the paid mask gives for 0, every other status nothing.
std::string OpenAmountText(std::int64_t status, double open);

// The weight of a document's "Caption" in kilograms with ",###0.000".
std::string ShippingWeightText(std::string_view caption);

// The contact name of a row: last name, a blank, first name.
std::string ContactName(std::string_view lastName, std::string_view firstName);

// How the grid draws a result row: bold when it carries an open amount, red when it comes from
// a delivery note whose number differs from the invoice's.
struct ShippingRowLook
{
    bool bold = false;
    bool red = false;
};
ShippingRowLook ShippingRowLookOf(std::string_view amount, std::string_view orderNumbers);
// The look of the current row of the result table.
ShippingRowLook ShippingRowLookOf(const platform::DataSet &km);

} // namespace shipping
