#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// One outside address program as its description file in "ExternAdressProviderPlugin/" names
// it.
struct TExternProviderItem
{
    std::string Caption;
    std::string Parameters;
};

// A described provider whose program file was found: the resolved path and its description.
struct TAddressProviderEntry
{
    std::string Path;
    TExternProviderItem Item;
};

// What one start of a provider hands it.
struct TStartParameter
{
    std::string ConnectPath;
    std::string Name;
    std::int32_t AdressId = 0;
    std::int32_t Unused = 0;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;
    std::string CustomerNumber;
    std::uint32_t Key = 0;
    std::string Folder;
};

struct TKX7AdressParameter
{
    std::int32_t AdressId = 0;
    std::string KNR;
    std::string PLZ;
    std::string Ort;
    std::string ABT;
    std::string NNAME;
};

struct TKX7OrderParameter
{
    std::string OrderNumber;
    std::string OrderText;
};

// What the send dialog needs to open the document manager's folders of a document.
struct TKX7Parameter
{
    std::string ConnectPath;
    TKX7AdressParameter Adress;
    TKX7OrderParameter Order;
};

void ClearKX7Parameter(TKX7Parameter &parameter);

// The program folder + "ExternAdressProviderPlugin/", created when missing.
std::string AddressProviderFolder();
// The file part of Name in the program folder, else in the provider folder (either found in any
// letter case), else Name itself.
std::string ResolvePluginPath(std::string_view name);
// Every description whose program file exists, in the order the folder lists them; a
// description that cannot be read is left out.
void LoadAddressProviders(std::vector<TAddressProviderEntry> &list);
// The path of the document manager "KX7.EXE" (any letter case, ".exe" optional) among the
// providers; empty when none is described.
std::string FindKX7Program();
bool IsKX7Available();

// The twelve arguments of a provider start, in order; an empty value is a single blank.
std::vector<std::string> AddressProviderArguments(const TStartParameter &parameter);
// Starts the provider directly with the twelve arguments; not waited for. False when it could
// not be started.
bool RunAddressProvider(std::string_view programPath, const TStartParameter &parameter);

// ConnectPath + "Dokumente Aufträge/" + OrderNumber + "/", the number without "\", "/" and
// "..". Empty (and logged) for a blank number, one with control characters, or a folder that
// does not lie inside "Dokumente Aufträge/" once its links are resolved.
std::string OrderDocumentFolder(std::string_view connectPath, std::string_view orderNumber);
// Opens the order's folder in the document manager, when there is one.
void OpenOrderDocumentFolder(std::string_view connectPath,
                             std::string_view orderNumber,
                             std::string_view orderText,
                             std::uint32_t key);
// The file links of Text, one a line, in the temporary folder as "<ELF hash of the order
// number>.INTERN", where the document manager picks them up. Nothing for an empty number.
void WriteOrderLinks(std::string_view text, std::string_view orderNumber);
// The file WriteOrderLinks writes.
std::string OrderLinksFile(std::string_view orderNumber);

// The customer's folder from the pattern "Adress.Plugin.DirLnk.FormatDir" (default
// "[FULLDBPATH]Dokumente\[KNR]"), with "/" at its end. The address values lose "\", "/" and
// "..", and the folder must lie inside the one the pattern names before its first address
// value ("Dokumente/" by default), with no broken link on the way; else it is empty and the log
// says why.
std::string CustomerFolder(std::string_view connectPath,
                           std::string_view customerNumber,
                           std::string_view postcode,
                           std::string_view place,
                           std::string_view company,
                           std::string_view surname);
// Opens the customer's folder in the document manager, creating it first; without a customer
// number the user is told that there is no folder, and without a folder nothing starts.
void OpenCustomerFolder(std::string_view connectPath,
                        std::int32_t adressId,
                        std::string_view customerNumber,
                        std::string_view postcode,
                        std::string_view place,
                        std::string_view company,
                        std::string_view surname,
                        std::uint32_t key);

} // namespace office
