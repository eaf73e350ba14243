#pragma once

// Order and address tables for the search and row tests: the fields the module reads, an
// "EXTB" delivery address as the suite stores it (zlib over the component stream), the extra
// values in the address memo and end texts in both stored forms.

#include "platform/tables/ComponentStream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "records/AdressExtra.h"
#include "shipping/ShippingRows.h"
#include "support/SuiteTable.h"

#include <memory>
#include <string>
#include <vector>

namespace shippingtest {

inline testsupport::SuiteTable OrdersTable()
{
    testsupport::SuiteTable t("Auftraege");
    t.autoInc("ID").integer("ID_ORDER").dateTime("DATE").integer("STATUS").integer("POT");
    t.blob("Endtext").integer("AdressID");
    for (int i = 1; i <= 10; ++i)
        t.text("INFO" + std::to_string(i), 100);
    t.text("Caption", 50).blob("EXTB").floating("OPEN_");
    t.index("ID_ORDER", "ID_ORDER").index("ID", "ID");
    return t;
}

inline testsupport::SuiteTable AddressesTable()
{
    testsupport::SuiteTable t("Adressen");
    t.autoInc("ID").text("Abt", 100).text("Strasse", 60).text("VName", 60).text("NName", 60);
    t.text("ADR_42_", 20).text("Ort", 60).text("ADR_43_", 10).text("ADR_44_", 40);
    t.text("KNR", 20).memo("MEMO").blob("EXTB").text("adr_47_", 20);
    t.index("ID", "ID");
    return t;
}

// A delivery address with its flag, as "EXTB" holds it: the component stream, zlib level 1.
inline std::string DeliveryExtb(const records::TLieferAnschrift &delivery)
{
    records::TAdressExInfo info;
    info.Lieferanschrift = delivery;
    return records::StoredAdressExInfo(info);
}

inline records::TLieferAnschrift Delivery(std::string abt,
                                          std::string vname,
                                          std::string nname,
                                          std::string strasse,
                                          std::string plz,
                                          std::string ort,
                                          std::string region,
                                          bool use = true)
{
    records::TLieferAnschrift d;
    d.Abt = std::move(abt);
    d.VName = std::move(vname);
    d.NName = std::move(nname);
    d.Strasse = std::move(strasse);
    d.PLZ = std::move(plz);
    d.Ort = std::move(ort);
    d.Region = std::move(region);
    d.Use = use;
    return d;
}

// The address memo: the marker line and values 0, 1, ... one per line, CR LF after each.
inline std::string ExtraMemo(const std::vector<std::string> &values)
{
    std::string memo = std::string(records::TAdressExObject::kMarker) + "\r\n";
    for (const std::string &v : values)
        memo += v + "\r\n";
    return memo;
}

// An end text in the comma-separated form linking the given ids.
inline std::string EndTextCsv(const std::vector<int> &orgIds)
{
    std::string text;
    for (int id : orgIds)
        text += "Verkn\xFCpft," + platform::IntToStr(id) + ",a,b,,,,,,,0\r\n";
    return text;
}

// The same in the component form.
inline std::string EndTextComponent(const std::vector<int> &orgIds)
{
    platform::Component c;
    c.className = "TAddInfoLinesWrapper";
    std::vector<platform::ComponentItem> items;
    for (int id : orgIds) {
        platform::ComponentItem item;
        item.properties.push_back({"ORG_ID", platform::ComponentValue::integer(id)});
        item.properties.push_back({"_1", platform::ComponentValue::text("Lieferung")});
        items.push_back(std::move(item));
    }
    c.properties.push_back({"Info1", platform::ComponentValue::text("")});
    c.properties.push_back(
        {"AddInfoLines", platform::ComponentValue::collection(std::move(items))});
    return platform::ComponentStream::write(c);
}

// The module's tables opened on a folder, as the main form holds them.
struct OpenTables
{
    // The remote server type: a folder whose "DBSERVER.INI" names a server is read there.
    explicit OpenTables(const std::string &folder)
        : connection(folder, platform::ServerType::Remote)
    {
        connection.connect();
        orders.setConnection(&connection);
        orders.setTableName("Auftraege");
        link.setConnection(&connection);
        link.setTableName("Auftraege");
        adr.setConnection(&connection);
        adr.setTableName("Adressen");
        orders.open();
        link.open();
        link.setIndexName("ID");
        adr.open();
        km.setFieldDefinitions(shipping::ShippingRowFields());
        km.open();
    }

    platform::DbConnection connection;
    platform::DbTable orders;
    platform::DbTable link;
    platform::DbTable adr;
    platform::MemTable km;
};

} // namespace shippingtest
