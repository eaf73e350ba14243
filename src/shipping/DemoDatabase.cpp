/*
 * Builds a small demo database of settings, addresses and documents from the fixed tables below.
 * Create() makes the folder, connects and refuses when one of the tables exists; only then does it
 * write the three tables and the settings that depend on them. Records are tied together by
 * number: a document's AdressID is the customer's position in the array plus one, and an invoice's
 * end text names the record ids of its offer and delivery note. Those documents are therefore
 * stored before the invoices. The field lists and blob builders are members of DemoDatabase, and
 * the writers here use the same ones.
 */
#include "shipping/DemoDatabase.h"

#include "core/BlobCompression.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Stream.h"
#include "platform/tables/ComponentStream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "records/Countries.h"

#include <filesystem>
#include <map>
#include <stdexcept>

namespace shipping {

namespace {

using platform::FieldKind;

// Texts are Windows-1252 bytes and go into the fields unchanged. The members with defaults come
// last, so an entry can end after the e-mail. A shipAbt that is not null marks a delivery address,
// and then the other ship members must be set too, since customerShipTo copies them without a
// test.
struct DemoCustomer
{
    const char *abt, *strasse, *vname, *nname, *plz, *ort, *countryKey, *countryName, *knr;
    const char *telefon, *mobil, *email;
    // A delivery address in use: company line, street, postcode, town, country text.
    const char *shipAbt = nullptr, *shipStrasse = nullptr, *shipPlz = nullptr, *shipOrt = nullptr,
               *shipRegion = nullptr;
    // Chooses how the memo is stored, compressed or as plain bytes, so the demo holds records of
    // both kinds.
    bool compressedMemo = false;
};

// The order matters: invoices name customers by index, and the record id is taken to be index + 1.
// Add new customers at the end, or each later index in Invoices points at someone else.
const DemoCustomer Customers[] = {
    {"Brauerei Huber GmbH",
     "Hauptstr. 12",
     "Anna",
     "Huber",
     "80331",
     "M\xFCnchen",
     "D",
     "",
     "10001",
     "089 1234560",
     "0171 2233440",
     "versand@huber-brauerei.example"},
    {"Tischlerei Gruber",
     "Lindengasse 5",
     "Josef",
     "Gruber",
     "1070",
     "Wien",
     "A",
     "",
     "10002",
     "+43 1 5236655",
     "",
     "office@gruber.example",
     "Gruber Lager\xACHalle 3",
     "Industriestr. 8",
     "2351",
     "Wiener Neudorf",
     "\xD6STERREICH"},
    {"K\xE4serei M\xFCller AG",
     "Dorfstrasse 3",
     "Urs",
     "M\xFCller",
     "3011",
     "Bern",
     "CH",
     "",
     "10003",
     "+41 31 3118800",
     "+41 79 5550101",
     "urs@kaeserei-mueller.example"},
    {"",
     "Am Markt 7",
     "Petra",
     "Schmidt",
     "20095",
     "Hamburg",
     "",
     "Deutschland",
     "10004",
     "040 887766",
     "0152 9988776",
     "petra.schmidt@example.org",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     true},
    {"Verde Srl",
     "Via Roma 1",
     "Giulia",
     "Rossi",
     "39100",
     "Bozen",
     "I",
     "",
     "10005",
     "+39 0471 300200",
     "",
     "ordini@verde.example"},
    {"Bakkerij de Vries",
     "Kerkstraat 4",
     "Jan",
     "de Vries",
     "1012",
     "Amsterdam",
     "NL",
     "",
     "10006",
     "+31 20 6240011",
     "",
     "jan@devries.example"},
    {"Weingut Lang",
     "Moselweg 21",
     "",
     "Lang",
     "54290",
     "Trier",
     "D",
     "",
     "10007",
     "0651 445566",
     "",
     "",
     "Weingut Lang\xB6Kellerei",
     "Kelterhaus 2",
     "54296",
     "Trier",
     "Deutschland",
     true},
    {"Atelier Blanc S.\xE0 r.l.",
     "Rue du Fort 9",
     "Claire",
     "Blanc",
     "1140",
     "Luxembourg",
     "LU",
     "",
     "10008",
     "+352 441122",
     "",
     "claire@atelier-blanc.example"},
};

// One invoice of the demo, its delivery note and what its end text links.
struct DemoInvoice
{
    // Also the source of the linked documents' numbers and the key under which their ids are
    // collected, so it must be unique. Invoice 7003 has delivery note 5003 and offer 3003.
    int number;
    int daysAgo;
    int status;   // 2 unpaid, 4 paid, others are not listed
    int customer; // index into Customers
    // Stored in OPEN_; the entries with status 4 have 0 here.
    double open;
    const char *caption;
    const char *info1;
    bool deliveryNote = false; // a delivery note 5000 + (number - 7000), linked
    // Adds an offer dated seven days before the invoice; its id comes first in the list of links.
    bool offerFirst = false;   // the end text links the order's offer before the note
    bool ownShipTo = false;    // the delivery note goes to another address than the customer's
    // The end text is stored as a component stream instead of plain text lines; it has an effect
    // only when there is something to link.
    bool componentForm = false;
};

// Covers the combinations a reader of the tables must handle: no link, a note alone, a note with
// an offer, a note with its own address, and both forms of the end text. Leaving off the trailing
// flags means false for each.
const DemoInvoice Invoices[] = {
    {7001, 40, 4, 0, 0, "12,5 11,8", "Bestellung 4711"},
    {7002, 38, 2, 1, 249.9, "3,2", "Auftrag 88", true},
    {7003, 35, 2, 2, 0.5, "2,5 3,75", "Kommission A", true, true, false, true},
    {7004, 33, 3, 3, 80, "1", "offen in Kl\xE4rung"},
    {7005, 30, 2, 3, 1234.5, "", "Telefonbestellung"},
    {7006, 28, 4, 4, 0, "7,25", "Bestellung 12/77", true, false, true},
    {7007, 25, 2, 5, 0, "0,8 0", "Muster"},
    {7008, 21, 2, 6, 56.1, "18 17,5", "Fass 225 l", true, false, false, true},
    {7009, 18, 4, 7, 0, "1,1", "Katalog"},
    {7010, 15, 2, 0, 980, "30,0 28,4", "Fest 2 Paletten", true, true},
    {7011, 12, 2, 1, 45, "4,4", "Nachlieferung"},
    {7012, 10, 4, 2, 0, "6", "Bestellung 5521", true},
    {7013, 8, 2, 4, 19.99, "0,35", "Ersatzteil"},
    {7014, 6, 2, 6, 310.4, "22,5", "Bestellung Herbst", true, false, true, true},
    {7015, 4, 4, 5, 0, "9,9 9,1", "Lieferung 3"},
    {7016, 2, 2, 7, 74.5, "2,05", "Eilauftrag"},
    {7017, 1, 2, 3, 12, "1,5", "Nachbestellung", true},
};

// Counts back from the current day, so the documents have the same age whenever the demo is
// created. The 0.4 is a part of a day: 0.4 times 24 hours is 9:36.
double demoDate(int daysAgo)
{
    // Dated in the morning, so a date search with an exclusive end takes the day before it.
    return platform::Clock::today() - daysAgo + 0.4;
}

// The name comes from the customer and the rest from the ship members. Without a delivery address
// the result is a default object, so callers test shipAbt first and store nothing in that case.
records::TLieferAnschrift customerShipTo(const DemoCustomer &c)
{
    records::TLieferAnschrift d;
    if (c.shipAbt) {
        d.Abt = c.shipAbt;
        d.VName = c.vname;
        d.NName = c.nname;
        d.Strasse = c.shipStrasse;
        d.PLZ = c.shipPlz;
        d.Ort = c.shipOrt;
        d.Region = c.shipRegion;
        d.Use = true;
    }
    return d;
}

// Writes two records that are told apart by Ident: 1 with a company name in StringItem, and 1510
// with the captions as lines of MemoItem.
void writeSettings(platform::DbConnection &connection)
{
    platform::DbTable table(&connection, "setup.ADT");
    table.createTable(DemoDatabase::SettingsFields());
    table.open();
    table.addIndex("IDENT", "Ident");
    table.append();
    table.fieldByName("Ident").setAsInteger(1);
    table.fieldByName("StringItem").setAsString("Demo Versand GmbH");
    table.post();
    // The captions of the address extra fields: right fields on lines 10 to 19, left fields on
    // lines 20 to 29.
    std::vector<std::string> captions(81);
    captions[10] = "Homepage";
    captions[20] = "Telefon";
    captions[21] = "Telefax";
    captions[22] = "Mobil";
    captions[23] = "eMail";
    table.append();
    table.fieldByName("Ident").setAsInteger(1510);
    table.fieldByName("MemoItem").setAsLines(captions);
    table.post();
    table.close();
}

// Adds the customers in array order to an empty table, which is what makes the automatic ID of
// each one its index + 1. Skipping an entry or sorting them would break the AdressID of the
// documents.
void writeAddresses(platform::DbConnection &connection)
{
    platform::DbTable table(&connection, "Adressen.ADT");
    table.createTable(DemoDatabase::AddressFields());
    table.open();
    table.addIndex("ID", "ID", platform::IndexUnique);
    table.addIndex("KNR", "KNR");
    for (const DemoCustomer &c : Customers) {
        table.append();
        table.fieldByName("Abt").setAsString(c.abt);
        table.fieldByName("Strasse").setAsString(c.strasse);
        table.fieldByName("VName").setAsString(c.vname);
        table.fieldByName("NName").setAsString(c.nname);
        table.fieldByName("ADR_42_").setAsString(c.plz);
        table.fieldByName("Ort").setAsString(c.ort);
        table.fieldByName("ADR_43_").setAsString(c.countryKey);
        table.fieldByName("ADR_44_").setAsString(c.countryName);
        table.fieldByName("KNR").setAsString(c.knr);
        // The places follow the captions: telephone 0, telefax 1, mobile 2, e-mail 3. The empty
        // text keeps the telefax line, without which the mobile number would move up under the
        // wrong caption.
        const std::string memo = DemoDatabase::ExtraMemo({c.telefon, "", c.mobil, c.email});
        // The same memo text goes in either way; only the stored form differs.
        if (c.compressedMemo) {
            platform::MemoryStream plain(memo);
            core::SaveCompressedBlob(table, plain, "MEMO");
        } else {
            table.fieldByName("MEMO").setAsBytes(memo);
        }
        // Customers without a delivery address leave EXTB unset and do not store an address marked
        // as not in use.
        if (c.shipAbt)
            table.fieldByName("EXTB").setAsBytes(DemoDatabase::Extb(customerShipTo(c)));
        table.fieldByName("adr_47_").setAsString("20260101 120000000");
        table.post();
    }
    table.close();
}

// Works in two passes over the invoices. The first stores offers and delivery notes and collects
// their record ids, the second stores the invoices with those ids in their end texts. In a single
// pass with the invoice first, the ids would not be known yet.
void writeOrders(platform::DbConnection &connection)
{
    platform::DbTable table(&connection, "Auftraege.ADT");
    table.createTable(DemoDatabase::OrderFields());
    table.open();
    table.addIndex("ID", "ID", platform::IndexUnique);
    table.addIndex("ID_ORDER", "ID_ORDER");

    // Writes one document and gives its record id.
    auto add = [&table](int number,
                        double date,
                        int status,
                        int type,
                        int customer,
                        const char *caption,
                        const std::string &extb) {
        table.append();
        table.fieldByName("ID_ORDER").setAsInteger(number);
        table.fieldByName("DATE").setAsDateTime(date);
        table.fieldByName("STATUS").setAsInteger(status);
        table.fieldByName("POT").setAsInteger(type);
        // Turns the zero-based index into the address record's id: customer 3 is record 4.
        table.fieldByName("AdressID").setAsInteger(customer + 1);
        table.fieldByName("Caption").setAsString(caption);
        // An empty text means no address, and the field stays unset.
        if (!extb.empty())
            table.fieldByName("EXTB").setAsBytes(extb);
        table.post();
        // Read after the post, while the new record is still the current one, since the table
        // gives out the automatic number itself.
        return static_cast<int>(table.fieldByName("ID").asInteger());
    };

    // Offers and delivery notes first: the invoices' end texts name their record ids.
    std::map<int, std::vector<int>> links;
    // The ids of each invoice are collected in the order in which they are linked. An invoice
    // without offer and note gets no entry in the map, which the second pass uses to leave its end
    // text unset.
    for (const DemoInvoice &inv : Invoices) {
        const DemoCustomer &c = Customers[inv.customer];
        // A document inherits the customer's delivery address.
        const std::string inherited = c.shipAbt ? DemoDatabase::Extb(customerShipTo(c)) : "";
        // Type 2 is an offer. For invoice 7003, which is 35 days old, this stores document 3003
        // with a date 42 days ago. It must run before the delivery note so that the offer's id
        // comes first.
        if (inv.offerFirst)
            links[inv.number].push_back(add(
                inv.number - 4000, demoDate(inv.daysAgo + 7), 1, 2, inv.customer, "", inherited));
        if (inv.deliveryNote) {
            std::string extb = inherited;
            // Replaces the inherited address completely, so invoice 7014 carries the customer's
            // own delivery address while its note 5014 goes to the building site.
            if (inv.ownShipTo) {
                records::TLieferAnschrift site;
                // The literal is split because B is a hexadecimal digit: written as one, the
                // escape would run on into "Baustelle" and no longer stand for the single byte AC.
                site.Abt = std::string(c.abt)
                           + "\xAC"
                             "Baustelle";
                site.VName = c.vname;
                site.NName = c.nname;
                site.Strasse = "Am Neubau 1";
                site.PLZ = c.plz;
                site.Ort = c.ort;
                // The country text is made from key and name, as a customer can have just one of
                // them: Hamburg has no key but the name "Deutschland".
                site.Region = records::CountryName(c.countryKey, c.countryName);
                site.Use = true;
                extb = DemoDatabase::Extb(site);
            }
            // Type 6 is a delivery note, dated one day before the invoice. Invoice 7003 gives note
            // 5003 with a date 36 days ago.
            links[inv.number].push_back(add(inv.number - 2000,
                                            demoDate(inv.daysAgo + 1),
                                            1,
                                            6,
                                            inv.customer,
                                            inv.caption,
                                            extb));
        }
    }
    // Documents that are not invoices, in the middle of the numbers.
    add(7100, demoDate(3), 2, 7, 0, "", "");
    // Has the type of a delivery note, but no invoice links it.
    add(7101, demoDate(3), 2, 6, 1, "", "");

    // Does not use `add`, because an invoice fills more fields: the open amount, the info texts
    // and the end text.
    for (const DemoInvoice &inv : Invoices) {
        const DemoCustomer &c = Customers[inv.customer];
        table.append();
        table.fieldByName("ID_ORDER").setAsInteger(inv.number);
        table.fieldByName("DATE").setAsDateTime(demoDate(inv.daysAgo));
        table.fieldByName("STATUS").setAsInteger(inv.status);
        // Type 1 marks an invoice.
        table.fieldByName("POT").setAsInteger(1);
        table.fieldByName("AdressID").setAsInteger(inv.customer + 1);
        table.fieldByName("Caption").setAsString(inv.caption);
        table.fieldByName("OPEN_").setAsFloat(inv.open);
        table.fieldByName("INFO1").setAsString(inv.info1);
        table.fieldByName("INFO2").setAsString(std::string("Kunde ") + c.knr);
        // Always the customer's address, even when the linked delivery note has one of its own.
        if (c.shipAbt)
            table.fieldByName("EXTB").setAsBytes(DemoDatabase::Extb(customerShipTo(c)));
        const auto linked = links.find(inv.number);
        // Invoices that link nothing keep an unset Endtext, not an empty one.
        if (linked != links.end())
            table.fieldByName("Endtext").setAsBytes(
                DemoDatabase::EndText(linked->second, inv.componentForm));
        table.post();
    }
    table.close();
}

} // namespace

// The field names are the ones writeOrders uses, so a renamed field must be changed in both
// places. Kinds without a length of their own have 0 as size.
std::vector<platform::FieldDef> DemoDatabase::OrderFields()
{
    std::vector<platform::FieldDef> defs = {
        {"ID", FieldKind::AutoInc, 0},
        {"ID_ORDER", FieldKind::Integer, 0},
        {"DATE", FieldKind::DateTime, 0},
        {"STATUS", FieldKind::Integer, 0},
        {"POT", FieldKind::Integer, 0},
        {"AdressID", FieldKind::Integer, 0},
        {"Caption", FieldKind::String, 50},
        {"OPEN_", FieldKind::Float, 0},
        {"Endtext", FieldKind::Blob, 0},
        {"EXTB", FieldKind::Blob, 0},
    };
    // Adds INFO1 to INFO10; the demo records fill the first two and leave the others unset.
    for (int i = 1; i <= 10; ++i)
        defs.push_back({"INFO" + std::to_string(i), FieldKind::String, 100});
    return defs;
}

// The sizes must hold the texts in Customers; a longer entry needs a longer field here. MEMO takes
// the extra values and EXTB the delivery address.
std::vector<platform::FieldDef> DemoDatabase::AddressFields()
{
    return {
        {"ID", FieldKind::AutoInc, 0},
        {"KNR", FieldKind::String, 20},
        {"Abt", FieldKind::String, 100},
        {"VName", FieldKind::String, 40},
        {"NName", FieldKind::String, 40},
        {"Strasse", FieldKind::String, 60},
        {"ADR_42_", FieldKind::String, 10},
        {"Ort", FieldKind::String, 50},
        {"ADR_43_", FieldKind::String, 5},
        {"ADR_44_", FieldKind::String, 40},
        {"MEMO", FieldKind::Memo, 0},
        {"EXTB", FieldKind::Blob, 0},
        {"adr_47_", FieldKind::String, 20},
    };
}

// One record uses either StringItem or MemoItem, depending on its Ident; Logo stays unset in the
// demo.
std::vector<platform::FieldDef> DemoDatabase::SettingsFields()
{
    return {
        {"ID", FieldKind::AutoInc, 0},
        {"Ident", FieldKind::Integer, 0},
        {"MemoItem", FieldKind::Memo, 0},
        {"StringItem", FieldKind::String, 100},
        {"Logo", FieldKind::Blob, 0},
    };
}

// Only the delivery address is filled in; everything else in the stored block has the default
// values of TAdressExInfo.
std::string DemoDatabase::Extb(const records::TLieferAnschrift &delivery)
{
    records::TAdressExInfo info;
    info.Lieferanschrift = delivery;
    return records::StoredAdressExInfo(info);
}

// Writes the marker line and then 20 lines, however many values are given: missing ones become
// empty lines and those past the twentieth are left out. A value is found by its line, so value 3
// is on the fourth line after the marker, whatever the others hold.
std::string DemoDatabase::ExtraMemo(const std::vector<std::string> &values)
{
    std::string memo(records::TAdressExObject::kMarker);
    memo += "\r\n";
    for (int i = 0; i < 20; ++i) {
        if (static_cast<std::size_t>(i) < values.size())
            memo += values[static_cast<std::size_t>(i)];
        memo += "\r\n";
    }
    return memo;
}

// Gives the links in one of two forms with the same ids in the same order. As text, each id has a
// line of its own: ids 2 and 3 give two lines that begin with "Verknüpfung,2," and
// "Verknüpfung,3,". As a component, each id is an item of the AddInfoLines collection. An empty
// list gives an empty text in the first form, but still a component in the second.
std::string DemoDatabase::EndText(const std::vector<int> &linkedIds, bool componentForm)
{
    if (!componentForm) {
        std::string text;
        for (int id : linkedIds)
            text += "Verkn\xFCpfung," + platform::IntToStr(id) + ",,,,,,,,,0\r\n";
        return text;
    }
    platform::Component c;
    c.className = "TAddInfoLinesWrapper";
    std::vector<platform::ComponentItem> items;
    for (int id : linkedIds) {
        platform::ComponentItem item;
        // The id is stored as a number here, while the text form writes it as digits.
        item.properties.push_back({"ORG_ID", platform::ComponentValue::integer(id)});
        item.properties.push_back({"_1", platform::ComponentValue::text("Verkn\xFCpfung")});
        items.push_back(std::move(item));
    }
    c.properties.push_back({"Info1", platform::ComponentValue::text("")});
    c.properties.push_back({"Info2", platform::ComponentValue::integer(0)});
    c.properties.push_back(
        {"AddInfoLines", platform::ComponentValue::collection(std::move(items))});
    return platform::ComponentStream::write(c);
}

// Throws when a table is already there, and lets errors from the file system and the connection
// through to the caller. With a server text the tables go to that server, but the folder is still
// needed for the server file and the user settings.
void DemoDatabase::Create(const std::string &folder, const std::string &server)
{
    std::string path = folder;
    // The path is used as a prefix for names, so "demo" becomes "demo/".
    if (path.empty() || path.back() != '/')
        path += '/';
    // Does nothing when the folder is already there, so an existing folder without these tables
    // can be used.
    std::filesystem::create_directories(platform::osPath(path));
    platform::DbConnection connection(path);
    if (!server.empty())
        connection.setServerConnection(server);
    connection.connect();
    // All three names are tested before the first table is created, so a refusal leaves the
    // database as it was. The message for a server leaves the password out of the connection text.
    for (const char *table : {"setup", "Adressen", "Auftraege"}) {
        if (connection.tableExists(table))
            throw std::runtime_error(
                server.empty() ? "The folder " + path + " already holds the table " + table + ".ADT"
                               : "The database " + platform::connectionWithoutPassword(server)
                                     + " already holds the table " + table);
    }
    writeSettings(connection);
    writeAddresses(connection);
    writeOrders(connection);
    // Only once the tables are there does the folder point at them.
    if (!server.empty())
        platform::DbConnection::writeServerFile(path, server);
    // Telephone from extra value 0 ("Telefon"), e-mail from value 3 ("eMail").
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_tel", 0, path);
    // The numbers are places in the list given to ExtraMemo; moving a value there means changing
    // them here and the caption lines in writeSettings.
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_mail", 3, path);
}

} // namespace shipping
