/*
 * Keeps a master table and a detail table linked by the master's ID: it creates them when absent,
 * opens them and deletes master records together with their details. Create makes the table
 * objects and hands over to Open, which calls CreateTables when the master table does not exist
 * and then sets the link. Deletion depends on that link, because it makes the detail table show
 * just the current master's records. Open and DeleteRecords catch their exceptions, log them and
 * show them in a box, so the caller sees no exception.
 */
#include "shipping/RootClass.h"

#include "controls/dbgrid/TDataSource.h"
#include "core/ProgramFolders.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "platform/Logging.h"
#include "platform/tables/DbConnection.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

#include <charconv>
#include <stdexcept>

namespace shipping {

namespace {

using K = platform::FieldKind;

const char *const CannotCreate = "Tabelle kann nicht eingerichtet werden.";

// The caller's value as the integer a filter compares with; nothing else ever reaches the
// filter text, so a value cannot widen the filter.
bool readInteger(std::string_view text, std::int64_t &out)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // Parsed as 32 bits although out is wider, so 2147483648 is refused.
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" stops at the a and is refused, while " +42 " has been
    // trimmed to 42.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

// Call it only inside a catch block, as it reads the exception being handled.
std::string exceptionText()
{
    return platform::Cp1252::fromQString(platform::currentExceptionText());
}

void createTable(platform::DbConnection &connection,
                 const std::string &name,
                 const std::vector<platform::FieldDef> &fields,
                 const std::vector<platform::IndexDef> &indexes)
{
    platform::DbTable table(&connection, name);
    // A present file stays whatever it holds: it may be the other table's partner full of
    // records, and one that is no table fails at opening with its own message.
    if (table.exists())
        return;
    table.createTable(fields);
    table.open();
    for (const platform::IndexDef &index : indexes)
        table.addIndex(
            index.name, index.field, index.unique ? platform::IndexUnique : platform::IndexNone);
    table.close();
}

} // namespace

// Leaves the table pointers null; Create must run before the object is of use.
TRootClass::TRootClass() = default;

TRootClass::~TRootClass()
{
    m_bookmark = {};
    // The detail follows the master, so it goes first.
    m_detail2.reset();
    m_detail.reset();
    // The source holds a plain pointer to the master from Open, so it goes before the master.
    m_source.reset();
    m_master.reset();
}

void TRootClass::SetRootName(const std::string &name)
{
    m_rootName = name;
}

void TRootClass::SetFlag(bool value)
{
    m_flag = value;
}

void TRootClass::SetText(const std::string &text)
{
    m_text = text;
}

// Clears name, flag and text, so values set earlier are lost, then makes fresh, unconnected tables
// for Open.
void TRootClass::Create(platform::DbConnection *connection)
{
    SetRootName({});
    SetFlag(false);
    SetText({});
    m_master = std::make_unique<platform::DbTable>();
    m_detail = std::make_unique<platform::DbTable>();
    m_detail2 = std::make_unique<platform::DbTable>();
    m_source = std::make_unique<widgets::TDataSource>();
    Open(connection);
}

// Does nothing before Create has made the tables, or when the master is already open. A null
// connection is thrown inside the try block, so it is reported like the other failures.
void TRootClass::Open(platform::DbConnection *connection)
{
    if (!m_master || m_master->active())
        return;
    core::BusyCursorScope busy;
    try {
        if (!connection)
            throw std::invalid_argument("Keine Datenbankverbindung.");
        const std::string folder = core::AddTrailingBackslash(connection->connectPath());
        platform::DbTable probe(connection, MasterTableName());
        // Only the master table is probed. When it is missing, CreateTables goes through both, and
        // createTable leaves a detail table that is already there untouched.
        if (!probe.exists() && !CreateTables(folder, connection->serverType()))
            throw std::runtime_error(CannotCreate);
        m_master->setConnection(connection);
        m_master->setTableName(MasterTableName());
        m_master->open();
        m_detail->setConnection(connection);
        m_detail->setTableName(DetailTableName());
        m_detail->open();
        m_detail2->setConnection(connection);
        m_detail2->setTableName(DetailTableName());
        m_source->setDataSet(m_master.get());
        // With master ID 7 current, the detail table shows the records whose ID_ORDER_M is 7.
        m_detail->setMasterLink(m_master.get(), "ID", "ID_ORDER_M");
    } catch (...) {
        const std::string text = exceptionText();
        qCWarning(lcShipping) << "Opening the root tables"
                              << platform::Cp1252::toQString(m_rootName)
                              << "failed:" << platform::Cp1252::toQString(text);
        // The literal is split after \xF6 because the following ff would otherwise be read as more
        // hex digits.
        core::ShowInfoBox("<B>" + m_rootName
                              + " kann nicht ge\xF6"
                                "ffnet werden:<BR></B>"
                              + text,
                          {},
                          {});
    }
}

// Works on a connection of its own to the same folder. A failure leaves as an exception, not as
// false.
bool TRootClass::CreateTables(const std::string &folder, platform::ServerType serverTypes)
{
    core::BusyCursorScope busy;
    platform::DbConnection connection(core::AddTrailingBackslash(folder), serverTypes);
    connection.connect();
    createTable(connection, MasterTableName(), MasterFields(), MasterIndexes());
    createTable(connection, DetailTableName(), DetailFields(), DetailIndexes());
    return true;
}

// Details go first, while their master is still current and the link selects them. If a deletion
// throws, the master stays, so no details are left without one.
void TRootClass::deleteCurrentWithDetails()
{
    m_detail->first();
    while (!m_detail->isEmpty())
        m_detail->deleteRecord();
    m_master->deleteRecord();
}

// Kind picks the records: 0 the current one, 1 to 4 those with Value in one of four ID fields, 5
// those with CLOSED=0, where Value is ignored. Takes over the filter and frees it on return.
void TRootClass::DeleteRecords(std::unique_ptr<TRootFilter> filter)
{
    try {
        if (!filter)
            throw std::invalid_argument("Kein Filter angegeben.");
        if (!m_master || !m_master->active() || !m_detail->active())
            throw std::runtime_error("Die Tabelle " + MasterTableName()
                                     + " ist nicht ge\xF6"
                                       "ffnet.");
        // The order is tied to Kind: 3 with the value 42 reads entry 2 and gives ID_ORDER=42.
        static const char *const FilterFields[]
            = {"ADRESSIDF", "ADRESSIDC", "ID_ORDER", "ID_ORG_ORDER"};
        if (filter->Kind == 0) {
            if (!m_master->isEmpty() && !m_master->eof())
                deleteCurrentWithDetails();
            return;
        }
        std::string text;
        if (filter->Kind >= 1 && filter->Kind <= 4) {
            std::int64_t value = 0;
            if (!readInteger(filter->Value, value))
                throw std::invalid_argument("Ung\xFCltiger Filterwert \"" + filter->Value + "\".");
            text = std::string(FilterFields[filter->Kind - 1]) + "=" + std::to_string(value);
        } else if (filter->Kind == 5) {
            text = "CLOSED=0";
        } else {
            throw std::invalid_argument("Unbekannte Filterart " + std::to_string(filter->Kind)
                                        + ".");
        }
        m_master->setFilter(text);
        m_master->setFiltered(true);
        m_master->first();
        // A deleted record drops out of the filtered view, so the loop asks for emptiness and does
        // not step on.
        while (!m_master->isEmpty())
            deleteCurrentWithDetails();
    } catch (...) {
        const std::string reason = exceptionText();
        qCWarning(lcShipping) << "Deleting root records of"
                              << platform::Cp1252::toQString(m_rootName)
                              << "failed:" << platform::Cp1252::toQString(reason);
        std::string message;
        core::ErrorMessagePrefix(message);
        core::ShowInfoBox(message + reason, {}, {});
    }
}

// The list is built on the first call and shared after that. The number is the length of a string
// field and 0 for the rest. Tables that exist are not altered, so a new field reaches only tables
// created later; DeleteRecords, the link in Open and MasterIndexes use these names as text and
// must change with them.
const std::vector<platform::FieldDef> &TRootClass::MasterFields()
{
    static const std::vector<platform::FieldDef> fields = {
        {"ID", K::AutoInc, 0},
        {"ADRESSIDF", K::Integer, 0},
        {"ADRESSIDC", K::Integer, 0},
        {"ID_ORDER", K::Integer, 0},
        {"ID_ORG_ORDER", K::Integer, 0},
        {"DATE", K::DateTime, 0},
        {"OKDATE", K::DateTime, 0},
        {"INFO1", K::String, 100},
        {"INFO2", K::String, 100},
        {"INFO3", K::String, 100},
        {"INFO4", K::String, 100},
        {"INFO5", K::String, 100},
        {"CLOSED", K::Integer, 0},
        {"MEM", K::Memo, 0},
        {"SMEM", K::Memo, 0},
        {"ARTMENGEIN", K::Float, 0},
        {"ARTMENGECURRENT", K::Float, 0},
        {"ARTMENGEOUT", K::Float, 0},
        {"AdressName", K::String, 100},
        {"Einheit", K::String, 10},
        {"Bezeichnung1", K::String, 50},
        {"Bezeichnung2", K::String, 50},
        {"BestellNummer", K::String, 50},
        {"Seriennummer", K::String, 50},
        {"Artikelnummer", K::String, 50},
        {"Einzelbetrag", K::Float, 0},
        {"intern", K::String, 10},
        {"ID_Artikel", K::Integer, 0},
        {"Rabatt", K::Float, 0},
        {"Steuer", K::Float, 0},
    };
    return fields;
}

const std::vector<platform::IndexDef> &TRootClass::MasterIndexes()
{
    static const std::vector<platform::IndexDef> indexes = {
        {"ADRESSIDF", "ADRESSIDF", false},
        {"ADRESSIDC", "ADRESSIDC", false},
        {"ID_ORDER", "ID_ORDER", false},
        {"INFO1", "INFO1", false},
        {"DATE", "DATE", false},
        {"CLOSED", "CLOSED", false},
        {"ID", "ID", true},
        {"AdressName", "AdressName", false},
        {"Seriennummer", "Seriennummer", false},
    };
    return indexes;
}

// ID_ORDER_M holds the ID of the master record and is what the link in Open compares.
const std::vector<platform::FieldDef> &TRootClass::DetailFields()
{
    static const std::vector<platform::FieldDef> fields = {
        {"ID", K::AutoInc, 0},
        {"ADRESSIDF", K::Integer, 0},
        {"ADRESSIDC", K::Integer, 0},
        {"ID_ORDER", K::Integer, 0},
        {"ID_ORDER_M", K::Integer, 0},
        {"INID", K::Integer, 0},
        {"DATE", K::DateTime, 0},
        {"OKDATE", K::DateTime, 0},
        {"INFO", K::String, 20},
        {"ARTMENGEOUT", K::Float, 0},
        {"Bezeichnung1", K::String, 50},
        {"Seriennummer", K::String, 50},
        {"Artikelnummer", K::String, 50},
    };
    return fields;
}

const std::vector<platform::IndexDef> &TRootClass::DetailIndexes()
{
    static const std::vector<platform::IndexDef> indexes = {
        {"ADRESSIDF", "ADRESSIDF", false},
        {"ADRESSIDC", "ADRESSIDC", false},
        {"ID_ORDER", "ID_ORDER", false},
        {"ID_ORDER_M", "ID_ORDER_M", false},
        {"DATE", "DATE", false},
        {"ID", "ID", true},
        {"Seriennummer", "Seriennummer", false},
    };
    return indexes;
}

// Must run before the class is looked up by this name.
void RegisterRootClass()
{
    platform::ClassRegistry::registerClass<TRootClass>("TRootClass");
}

} // namespace shipping
