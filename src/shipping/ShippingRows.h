#pragma once

#include "platform/tables/DataSetField.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// Tells the log of order values that cannot be read (text in a number or date field, which
// another tool wrote): once per order and field within one search, naming both, so a row that
// shows a field empty or an order left out can be traced without flooding the log.
class DamagedValueLog final
{
public:
    void Report(std::string_view order, const platform::DataSetField &field, std::string_view why);
    // A new search: every value is told again.
    void Clear() { m_reported.clear(); }

private:
    std::set<std::pair<std::string, std::string>> m_reported;
};

// The field's integer, or nullopt (told to `log` for `order`) when it holds no integer.
std::optional<std::int64_t>
ReadIntegerOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log);
// The same for a float or currency and for a date-time.
std::optional<double>
ReadFloatOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log);
std::optional<double>
ReadDateTimeOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log);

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

    // As AddShippingRow. A number or date of the documents that cannot be read leaves its
    // field of the row empty and is told to the log given here (none: not told).
    bool Add(platform::DataSet &source, platform::DataSet &invoice);
    void SetDamagedValueLog(DamagedValueLog *log) { m_damaged = log; }
    // The next rows will be built for these customers ("AdressID" values): where the address
    // table reads ahead (platform::DbTable::expectKeys), they are read at once, until
    // ForgetCustomers(), which the caller calls at the end of each chunk of work (in a
    // platform::DbSnapshot: at the end of the work).
    void ExpectCustomers(const std::vector<platform::FieldValue> &addressIds);
    // The same, while the caller works on (platform::DbTable::expectKeysSoon); a later
    // ExpectCustomers reads only the customers not asked for here.
    void ExpectCustomersSoon(const std::vector<platform::FieldValue> &addressIds);
    // Whether the customers asked for soon can be taken without waiting (never waits).
    bool CustomersArrived() const;
    void ForgetCustomers();
    // Decodes now what the row of a document of `documents` will decode, given the
    // document's "EXTB" and "AdressID" values: its own delivery address and, when it has no
    // extended data, its customer's, and the customer's extra values. For time spent waiting
    // anyway (for the database server); the row then finds them decoded. Moves the address
    // table to the customer.
    void DecodeAhead(platform::DataSet &documents,
                     const platform::FieldValue &extb,
                     const platform::FieldValue &addressId);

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
    // The same from the bytes a table of the suite's database stores.
    const records::DeliveryAddressInfo &storedDelivery(std::string_view stored, bool customer);
    // Telephone and e-mail of the current customer.
    const ContactValues &contactValues();

    platform::DataSet &m_adr;
    platform::DataSet &m_km;
    ShippingRowOptions m_options;
    std::unique_ptr<Fields> m_fields;
    // Within one builder: a customer on many invoices, or documents inheriting the same
    // delivery address, are decoded once.
    std::unique_ptr<Caches> m_caches;
    DamagedValueLog *m_damaged = nullptr;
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
