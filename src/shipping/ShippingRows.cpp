/*
 * Turns a document and its invoice into one row of the result table, and works out from a finished
 * row how the grid draws it. The builder looks the fields up once; each added row then starts by
 * moving the address table to the document's customer, and all later reads of customer data rely
 * on that position. Delivery addresses and contact values are decoded through caches keyed by the
 * bytes they were read from, so decoding ahead and building the row share results. Unreadable
 * numbers and dates leave their field empty, while other failures cancel the row and are raised
 * again.
 */
#include "shipping/ShippingRows.h"

#include "core/TextUtils.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/Countries.h"
#include "records/Macros.h"
#include "records/TrimText.h"
#include "records/Weights.h"
#include "shipping/Logging.h"
#include "shipping/ResultsByBytes.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace shipping {

namespace {

using platform::FieldKind;

// The invoice statuses that carry an amount: open and paid.
constexpr std::int64_t StatusUnpaid = 2;
constexpr std::int64_t StatusPaid = 4;

// Copies an integer field; an empty or unreadable source leaves the row's field empty.
void copyInteger(platform::DataSetField &target,
                 const platform::DataSetField &from,
                 std::string_view order,
                 DamagedValueLog *log)
{
    if (const std::optional<std::int64_t> value = ReadIntegerOf(from, order, log))
        target.setAsInteger(*value);
}

// The value `read` takes from a field; an empty field is nullopt, and so is one that holds no
// value of its kind (told to the log).
template<typename Read>
auto readTolerant(const platform::DataSetField &field,
                  std::string_view order,
                  DamagedValueLog *log,
                  Read read) -> std::optional<decltype(read())>
{
    // An empty field is sorted out before the read, so that it is not reported as damaged.
    if (field.isNull())
        return std::nullopt;
    // Only a DataSetError is taken as a damaged value; any other exception goes on to the caller,
    // and in Add it cancels the row.
    try {
        return read();
    } catch (const platform::DataSetError &e) {
        if (log)
            log->Report(order, field, e.what());
        return std::nullopt;
    }
}

// The text is taken by value because the marks are replaced in place.
std::string firmLine(std::string text)
{
    records::ReplaceLineBreakMarks(text);
    return text;
}

} // namespace

void DamagedValueLog::Report(std::string_view order,
                             const platform::DataSetField &field,
                             std::string_view why)
{
    // The reason is not part of the key: a second, different failure of the same field in the same
    // order is dropped too.
    if (!m_reported.emplace(std::string(order), field.fieldName()).second)
        return;
    qCWarning(lcShipping).noquote()
        << "Order" << platform::Cp1252::toQString(order) << "field"
        << platform::Cp1252::toQString(field.fieldName())
        << "cannot be read, the search goes on without it:" << platform::Cp1252::toQString(why);
}

std::optional<std::int64_t>
ReadIntegerOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log)
{
    // The read is passed as a lambda so that its exception is raised inside the try block of
    // readTolerant.
    return readTolerant(field, order, log, [&] { return field.asInteger(); });
}

std::optional<double>
ReadFloatOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log)
{
    return readTolerant(field, order, log, [&] { return field.asFloat(); });
}

std::optional<double>
ReadDateTimeOf(const platform::DataSetField &field, std::string_view order, DamagedValueLog *log)
{
    return readTolerant(field, order, log, [&] { return field.asDateTime(); });
}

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
    // Adds INFO1 to INFO10. The builder finds these fields by name, so the names here and in the
    // constructor of Fields must stay the same.
    for (int i = 1; i <= 10; ++i)
        defs.push_back({"INFO" + std::to_string(i), FieldKind::String, 100});
    return defs;
}

// For an unpaid invoice an open amount of 0 still gives a text, ",00". For a paid one `open` is
// ignored.
std::string OpenAmountText(std::int64_t status, double open)
{
    if (status == StatusUnpaid)
        return platform::FormatFloat("#######.00", open);
    if (status == StatusPaid)
        return platform::FormatFloat("#######.##", 0);
    return {};
}

// The caption is parsed into a pair, the pair is reduced to one weight, and FormatWeight writes
// that into `text`.
std::string ShippingWeightText(std::string_view caption)
{
    std::string text;
    records::FormatWeight(0, text, records::WeightOfPair(records::ParseWeightPair(caption)));
    return text;
}

// The blank is added even when a name is missing: an empty first name leaves it at the end, and
// two empty names give a single blank.
std::string ContactName(std::string_view lastName, std::string_view firstName)
{
    std::string name(lastName);
    name += ' ';
    name += firstName;
    return name;
}

namespace {

// The bytes of a field of the current record as a reader gets them: the key under which its
// results are kept. `table`: the reader takes a table's field raw, as stored in the file.
class StoredBytes final
{
public:
    // Picks the cheapest source that still gives the bytes the reader would see: the value already
    // held, nothing for an empty field, a raw read from the table, or the data set's own
    // conversion to bytes.
    StoredBytes(const platform::DataSetField &field, platform::DbTable *table)
    {
        const auto *held = std::get_if<std::string>(&field.value());
        // A table's blob field holds the stored bytes as they are (an empty one none); a memo
        // may have been stored as text and converted.
        const bool asHeld = !table || field.kind() == FieldKind::Blob;
        // Here the view borrows the field's value without a copy, so it must be used before the
        // data set moves to another record. The last two branches fill m_owned first and then
        // point the view at it.
        if (held && asHeld)
            m_view = *held;
        else if (asHeld && field.isNull())
            m_view = {};
        else if (table)
            m_view = m_owned = table->readFieldRaw(field.fieldName()).bytes;
        else
            m_view = m_owned = field.asBytes();
    }
    // The view may point into the object itself.
    StoredBytes(const StoredBytes &) = delete;
    StoredBytes &operator=(const StoredBytes &) = delete;
    std::string_view view() const { return m_view; }

private:
    // Stays empty while the view points into the field's value. It must outlive each use of the
    // view, so the whole object has to be kept, not just what view() returns.
    std::string m_owned;
    std::string_view m_view;
};

} // namespace

// The two extra values a row shows.
struct ShippingRowBuilder::ContactValues
{
    std::string telephone;
    std::string mail;
};

// The extended data and extra values decoded so far.
struct ShippingRowBuilder::Caches
{
    // Tables of the suite's database read EXTB as zlib only, other data sets as stored too:
    // the same bytes decode differently.
    struct Deliveries
    {
        ResultsByBytes<records::DeliveryAddressInfo> table, other;
    };
    // Apart, so that looking up the customer never drops the source's entry still in use.
    Deliveries sources, customers;
    // The memo bytes alone are enough as a key, because the two indexes that choose the values are
    // fixed when the builder is constructed.
    ResultsByBytes<ContactValues> contacts;
};

// The fields a row reads from a document (the source or the invoice).
struct ShippingRowBuilder::DocumentFields
{
    // Binds references to the fields, not values, so one object serves every record the data set
    // moves to. EXTB is the one field that may be absent, which is why it is looked up with
    // findField.
    explicit DocumentFields(platform::DataSet &document)
        : dataSet(&document)
        , isTable(dynamic_cast<platform::DbTable *>(&document) != nullptr)
        , number(document.fieldByName("ID_ORDER"))
        , id(document.fieldByName("ID"))
        , addressId(document.fieldByName("AdressID"))
        , date(document.fieldByName("DATE"))
        , caption(document.fieldByName("Caption"))
        , status(document.fieldByName("STATUS"))
        , open(document.fieldByName("OPEN_"))
        , extb(document.findField("EXTB"))
    {
        for (int i = 0; i < 10; ++i)
            info[static_cast<std::size_t>(i)]
                = &document.fieldByName("INFO" + std::to_string(i + 1));
    }

    // Also identifies the entry when documentFields searches for a data set seen before.
    platform::DataSet *dataSet;
    bool isTable;
    platform::DataSetField &number, &id, &addressId, &date, &caption, &status, &open;
    // Null when the data set has no such field; the document then has no address of its own and
    // the customer's extended data decides.
    platform::DataSetField *extb;
    std::array<platform::DataSetField *, 10> info{};
};

// The customer's and the result table's fields, and the documents' seen so far.
struct ShippingRowBuilder::Fields
{
    // MEMO and EXTB of the address table are optional and stay null when absent; the other fields
    // are bound as references and have to exist in both tables.
    Fields(platform::DataSet &adr, platform::DataSet &km)
        : isTable(dynamic_cast<platform::DbTable *>(&adr) != nullptr)
        , id(adr.fieldByName("ID"))
        , memo(adr.findField("MEMO"))
        , extb(adr.findField("EXTB"))
        , abt(adr.fieldByName("Abt"))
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

    bool isTable;
    platform::DataSetField &id;
    // May be null: contactValues() checks the first and delivery() the second before use.
    platform::DataSetField *memo, *extb;
    platform::DataSetField &abt, &strasse, &vname, &nname, &plz, &ort, &countryKey, &countryName,
        &knr;
    platform::DataSetField &rowId, &rowAddressId, &rowFirm, &rowStreet, &rowFirstName, &rowLastName,
        &rowPostcode, &rowTown, &rowCountry, &rowCount, &rowWeight, &rowAmount, &rowDescription,
        &rowContact, &rowTelephone, &rowNumbers, &rowDate, &rowMail, &rowCustomerNumber;
    std::array<platform::DataSetField *, 10> rowInfo{};
    // Each entry is allocated on its own so that references to it survive growth of the vector:
    // Add still holds the source's entry while the invoice's is being added.
    std::vector<std::unique_ptr<DocumentFields>> documents;
};

ShippingRowBuilder::ShippingRowBuilder(platform::DataSet &adr,
                                       platform::DataSet &km,
                                       ShippingRowOptions options)
    : m_adr(adr)
    , m_km(km)
    , m_options(std::move(options))
    , m_fields(std::make_unique<Fields>(adr, km))
    , m_caches(std::make_unique<Caches>())
{}

// Defined here because the header only declares Fields and Caches, and a unique_ptr needs the
// complete type to delete them.
ShippingRowBuilder::~ShippingRowBuilder() = default;

// Finds the entry by the address of the data set and creates it on first use. If source and
// invoice are the same data set, both get the same entry. An entry refers to that data set's
// fields, so the data set has to live as long as the builder.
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

    // This test comes before the append, so a document without an address ID or without a customer
    // record leaves the result table untouched. A successful locate also sets the customer that
    // the rest of the method reads.
    const std::string addressId = src.addressId.asString();
    if (addressId.empty() || !m_adr.locate(f.id, addressId))
        return false;

    // Decoded before the append, so an exception raised here leaves no unfinished row. The
    // reference points into the cache and stays in use until the address is written.
    const records::DeliveryAddressInfo &sourceInfo = delivery(source, src.isTable, src.extb, false);

    // From here until post() the table holds an unfinished row, so everything that can raise has
    // to stay inside the try block.
    m_km.append();
    try {
        const std::string sourceNumber = src.number.asString();
        const std::string invoiceNumber = inv.number.asString();
        // Source "L12" and invoice "R7" give "L12 R7", while an invoice that is its own source
        // gives just "R7". ShippingRowLookOf later takes the blank between them as the sign for
        // red. The text also names the order in the damaged value log.
        const std::string numbers = sourceNumber == invoiceNumber
                                        ? sourceNumber
                                        : records::TrimText(sourceNumber + " " + invoiceNumber);
        f.rowNumbers.setAsString(numbers);
        copyInteger(f.rowId, src.id, numbers, m_damaged);
        copyInteger(f.rowAddressId, src.addressId, numbers, m_damaged);
        for (std::size_t i = 0; i < src.info.size(); ++i)
            f.rowInfo[i]->setAsString(src.info[i]->asString());

        // A document carries its own delivery address (inherited from the customer and perhaps
        // changed for this order): its flag and values decide. The customer's counts only for
        // a document without extended address data.
        const records::TLieferAnschrift &delivery
            = sourceInfo.hasItems ? sourceInfo.address
                                  : this->delivery(m_adr, f.isTable, f.extb, true).address;
        // The flag decides for the address as a whole: a part left empty in the delivery address
        // is not filled from the customer's main address.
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
            // The customer's country is kept as a key and a name, which are first resolved to one
            // name; after that it is shortened by the same option as the delivery address's
            // region.
            const std::string country
                = records::CountryName(f.countryKey.asString(), f.countryName.asString());
            f.rowCountry.setAsString(records::CountryCode(country, m_options.shortCountryNames));
            f.rowContact.setAsString(ContactName(lastName, firstName));
        }

        // Telephone and e-mail come from the customer's memo even when the row shows a delivery
        // address. The call reads the current address record, so nothing may move that table after
        // the locate above.
        const ContactValues &contact = contactValues();
        f.rowTelephone.setAsString(contact.telephone);
        f.rowMail.setAsString(contact.mail);

        // An amount that cannot be read is shown as none, not as ",00".
        const std::int64_t status = ReadIntegerOf(inv.status, numbers, m_damaged).value_or(0);
        // An empty amount counts as 0, so an unpaid invoice shows ",00". An unreadable status has
        // become 0 above, which gives an empty text whatever the amount is.
        if (inv.open.isNull())
            f.rowAmount.setAsString(OpenAmountText(status, 0.0));
        else if (const std::optional<double> open = ReadFloatOf(inv.open, numbers, m_damaged))
            f.rowAmount.setAsString(OpenAmountText(status, *open));

        // The date, like the caption for the weight below, is the source document's; only the
        // status and the amount come from the invoice.
        if (const std::optional<double> date = ReadDateTimeOf(src.date, numbers, m_damaged))
            f.rowDate.setAsDateTime(*date);

        f.rowCount.setAsString(m_options.parcelCount);
        f.rowDescription.setAsString(m_options.description);
        f.rowCustomerNumber.setAsString(f.knr.asString());
        f.rowWeight.setAsString(ShippingWeightText(src.caption.asString()));
        m_km.post();
    } catch (...) {
        // Drops the unfinished row before the exception goes on, so the result table is not left
        // with a half-filled record.
        m_km.cancel();
        throw;
    }
    return true;
}

void ShippingRowBuilder::ExpectCustomers(const std::vector<platform::FieldValue> &addressIds)
{
    // Only a DbTable can read ahead. For other data sets the call does nothing, and Add finds each
    // customer with its own locate.
    if (auto *table = dynamic_cast<platform::DbTable *>(&m_adr))
        table->expectKeys(m_fields->id.index(), addressIds, {});
}

void ShippingRowBuilder::ExpectCustomersSoon(const std::vector<platform::FieldValue> &addressIds)
{
    if (auto *table = dynamic_cast<platform::DbTable *>(&m_adr))
        table->expectKeysSoon(m_fields->id.index(), addressIds);
}

bool ShippingRowBuilder::CustomersArrived() const
{
    const auto *table = dynamic_cast<const platform::DbTable *>(&m_adr);
    // A data set that does not read ahead reports true, so a caller waiting for the customers is
    // not held up.
    return !table || table->expectedArrived();
}

void ShippingRowBuilder::ForgetCustomers()
{
    if (auto *table = dynamic_cast<platform::DbTable *>(&m_adr))
        table->forgetExpected();
}

const records::DeliveryAddressInfo &ShippingRowBuilder::delivery(platform::DataSet &dataSet,
                                                                 bool isTable,
                                                                 platform::DataSetField *extb,
                                                                 bool customer)
{
    // A shared empty result, so that a reference can be returned when there is nothing to decode.
    static const records::DeliveryAddressInfo none;
    // Without the field the reader finds nothing to read.
    if (!extb)
        return none;
    // The static cast is valid because isTable was set by a dynamic_cast on this same data set.
    auto *table = isTable ? static_cast<platform::DbTable *>(&dataSet) : nullptr;
    // Held in an optional because the object cannot be copied: it has to be built inside the try
    // block and still exist after it.
    std::optional<StoredBytes> read;
    try {
        read.emplace(*extb, table);
    } catch (const std::exception &e) {
        // As the reader of the extended data does: what cannot be read is no data.
        qCWarning(lcShipping) << "Reading the extended address data from field EXTB failed:"
                              << platform::exceptionText(e);
        return none;
    }
    const StoredBytes &stored = *read;
    if (table)
        return storedDelivery(stored.view(), customer);
    // Outside a table the bytes serve only as the key; the loader reads the current record of the
    // data set itself. The data set must therefore still stand on the record the bytes came from.
    auto &cache = customer ? m_caches->customers : m_caches->sources;
    return cache.other.get(stored.view(),
                           [&] { return records::LoadDeliveryAddressInfo(dataSet); });
}

// Needs no current record, only the bytes. DecodeAhead can thus fill the same cache entries that
// delivery() looks up when the row is built.
const records::DeliveryAddressInfo &ShippingRowBuilder::storedDelivery(std::string_view stored,
                                                                       bool customer)
{
    auto &cache = customer ? m_caches->customers : m_caches->sources;
    return cache.table.get(stored, [&] { return records::ReadStoredDeliveryAddressInfo(stored); });
}

// Follows the same choices as Add but writes no row. Each early return merely leaves the decoding
// to Add, so giving up here costs time and not correctness.
void ShippingRowBuilder::DecodeAhead(platform::DataSet &documents,
                                     const platform::FieldValue &extb,
                                     const platform::FieldValue &addressId)
{
    const DocumentFields &src = documentFields(documents);
    const auto *customer = std::get_if<std::int64_t>(&addressId);
    if (!customer)
        return;
    // Stays false when the documents have no EXTB field, so the customer's extended data is
    // decoded below.
    bool ownItems = false;
    if (src.extb) {
        // Only what the row reads as held bytes (a table's blob) is known here.
        if (!src.isTable || src.extb->kind() != FieldKind::Blob)
            return;
        // An empty value is decoded as zero bytes, the same key StoredBytes gives for an empty
        // blob, so the row finds this entry again. A value of another type is left to Add.
        const auto *bytes = std::get_if<std::string>(&extb);
        if (!bytes && !std::holds_alternative<std::monostate>(extb))
            return;
        ownItems
            = storedDelivery(bytes ? std::string_view(*bytes) : std::string_view(), false).hasItems;
    }
    if (!m_adr.locate(m_fields->id, platform::IntToStr(*customer)))
        return;
    // Add reads the customer's extended data only for a document without its own, so decoding it
    // otherwise would be wasted work.
    if (!ownItems)
        delivery(m_adr, m_fields->isTable, m_fields->extb, true);
    // The result is not needed here; the call is made to fill the cache for the customer just
    // located.
    contactValues();
}

// Reads whichever customer the address table stands on, so a locate has to come first. Without a
// MEMO field, or when reading it fails, both values are empty.
const ShippingRowBuilder::ContactValues &ShippingRowBuilder::contactValues()
{
    static const ContactValues none;
    if (!m_fields->memo)
        return none;
    // The memo is read through the data set's own value.
    std::optional<StoredBytes> read;
    try {
        read.emplace(*m_fields->memo, nullptr);
    } catch (const std::exception &e) {
        // As the reader of the extra values does: they stay empty.
        qCWarning(lcShipping) << "Reading the extra address values from field MEMO failed:"
                              << platform::exceptionText(e);
        return none;
    }
    const StoredBytes &stored = *read;
    // The two values straight from the bytes already read: no second read of the field, no
    // copy of every line.
    return m_caches->contacts.get(stored.view(), [&] {
        // The memo is unpacked once, and both values are then taken from that text by the indexes
        // given in the options.
        const std::string memo = records::TAdressExObject::UnpackMemo(stored.view());
        return ContactValues{records::TAdressExObject::ValueFromMemo(memo, m_options.telIndex),
                             records::TAdressExObject::ValueFromMemo(memo, m_options.mailIndex)};
    });
}

// Builds a single row with a builder of its own: the field lookups and caches are lost afterwards,
// and with no log set, damaged values are not reported. For many rows, keep one
// ShippingRowBuilder.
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
    // The amount is the row's text, not a number: ",00" and the empty text of a paid invoice both
    // count as 0 and are not bold.
    look.bold = core::StrToFloatOrZero(amount) > 0;
    // The search starts at the second character, so a leading blank does not count: "L12 R7" is
    // red, "R7" is not.
    look.red = orderNumbers.size() > 1 && orderNumbers.find(' ', 1) != std::string_view::npos;
    return look;
}

ShippingRowLook ShippingRowLookOf(const platform::DataSet &km)
{
    // A closed or empty table has no current row to read, so the plain look is returned.
    if (!km.active() || km.isEmpty())
        return {};
    return ShippingRowLookOf(km.fieldByName("BETRAG").asString(),
                             km.fieldByName("ID_ORDER").asString());
}

} // namespace shipping
