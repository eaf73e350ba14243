// The demo database: the module's search finds its invoices with their delivery notes,
// delivery addresses and extra values, and a second run never overwrites it.
#include "OrderFixture.h"

#include "core/UserMode.h"
#include "platform/text/Clock.h"
#include "shipping/DemoDatabase.h"
#include "shipping/InvoiceSearch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(DemoDatabase, GivesRowsForEveryListedInvoice)
{
    testsupport::TempDir dir;
    const std::string folder = dir.path() + "demo/";
    shipping::DemoDatabase::Create(folder);
    shippingtest::OpenTables t(folder);
    shipping::ShippingRowOptions options;
    options.telIndex = core::UserModeReadInteger("LPK.AdressExObjectIDs_tel", -1, folder);
    options.mailIndex = core::UserModeReadInteger("LPK.AdressExObjectIDs_mail", -1, folder);
    ASSERT_EQ(options.mailIndex, 3);
    shipping::InvoiceSearch search;
    ASSERT_TRUE(search.Run("", "", {t.orders, t.link, t.adr, t.km}, options));

    std::map<std::string, std::map<std::string, std::string>> rows;
    for (t.km.first(); !t.km.eof(); t.km.next()) {
        auto &row = rows[t.km.fieldByName("ID_ORDER").asString()];
        for (int i = 0; i < t.km.fieldCount(); ++i)
            row[t.km.field(i).fieldName()] = t.km.field(i).asString();
    }
    EXPECT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.count("7004"), 0u); // status 3
    // A delivery note linked after the order's offer, in the component form.
    ASSERT_EQ(rows.count("5003 7003"), 1u);
    EXPECT_EQ(rows["5003 7003"]["ADRESSLAND"], "CH");
    EXPECT_EQ(rows["5003 7003"]["ADRESSEMAIL"], "urs@kaeserei-mueller.example");
    EXPECT_EQ(rows["5003 7003"]["BETRAG"], ",50");
    // The customer's delivery address, inherited by the invoice.
    ASSERT_EQ(rows.count("7011"), 1u);
    EXPECT_EQ(rows["7011"]["ADRESSFIRMA"], "Gruber Lager Halle 3");
    EXPECT_EQ(rows["7011"]["ADRESSLAND"], "AT");
    EXPECT_EQ(rows["7011"]["OUTLAND_TELEFON"], "+43 1 5236655");
    // A delivery note to a site of its own.
    ASSERT_EQ(rows.count("5014 7014"), 1u);
    EXPECT_EQ(rows["5014 7014"]["ADRESSFIRMA"], "Weingut Lang Baustelle");
    EXPECT_EQ(rows["5014 7014"]["ADRESSSTRASSE"], "Am Neubau 1");
    EXPECT_EQ(rows["5014 7014"]["UPSGEWICHT"], "22,500");
    ASSERT_EQ(rows.count("5006 7006"), 1u);
    EXPECT_EQ(rows["5006 7006"]["ADRESSLAND"], "IT");
    // A compressed memo and a country given by name.
    EXPECT_EQ(rows["7005"]["ADRESSEMAIL"], "petra.schmidt@example.org");
    EXPECT_EQ(rows["7005"]["ADRESSLAND"], "DE");
    EXPECT_EQ(rows["7005"]["BETRAG"], "1234,50");
    EXPECT_EQ(rows["7001"]["BETRAG"], "");
}

TEST(DemoDatabase, NeverOverwritesAnExistingDatabase)
{
    testsupport::TempDir dir;
    shipping::DemoDatabase::Create(dir.path());
    const std::string before = testsupport::readFileBytes(dir.file("Auftraege.ADT"));
    EXPECT_THROW(shipping::DemoDatabase::Create(dir.path()), std::runtime_error);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Auftraege.ADT")), before);
}

} // namespace
