#pragma once

#include "platform/tables/DataSetField.h"

#include <string>
#include <vector>

namespace records {
class TLieferAnschrift;
}

namespace shipping {

// Writes a small suite database to try the module on: the settings table, customers with
// extra values in the memo and delivery addresses in "EXTB", and invoices, delivery notes and
// offers linked through end texts, dated around today.
class DemoDatabase final
{
public:
    DemoDatabase() = delete;

    // Creates "setup.ADT", "Adressen.ADT", "Auftraege.ADT" and the module keys in
    // "UserMode.INI" in `folder` (made when missing). With `server` (a libpq URI without
    // password; one with a password is refused) the tables go to that database and the
    // folder's "DBSERVER.INI" names it.
    // Raises std::runtime_error when the folder or database already holds one of the tables:
    // the generator never overwrites a database.
    static void Create(const std::string &folder, const std::string &server = {});

    // The fields of the suite's order and address tables that the module reads, with the
    // sizes the suite gives them, and of the settings table.
    static std::vector<platform::FieldDef> OrderFields();
    static std::vector<platform::FieldDef> AddressFields();
    static std::vector<platform::FieldDef> SettingsFields();

    // A delivery address as "EXTB" holds it: the extended address data streamed and
    // compressed with zlib.
    static std::string Extb(const records::TLieferAnschrift &delivery);
    // The address memo with the 21 extra values behind their marker line.
    static std::string ExtraMemo(const std::vector<std::string> &values);
    // An end text linking the records with these ids: comma-separated lines, or the component
    // form.
    static std::string EndText(const std::vector<int> &linkedIds, bool componentForm);
};

} // namespace shipping
