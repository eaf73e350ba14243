#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace records {

// The delivery address of an address or order: ten texts and the flag that it is in use,
// stored as eleven lines.
class TLieferAnschrift final
{
public:
    std::string Abt, Anrede1, Anrede2, VName, NName, Strasse, Ort, PLZ, Country, Region;
    bool Use = false;

    // Town, street and postcode all set, and a last name or a company line.
    bool Valid() const;
    // Line 8 (the country key) and line 9 go through CountryName into Region; any text in
    // line 10 means the address is used.
    void LoadFromText(std::string_view text);
    // The eleven lines, each followed by CR LF; the country key line is written empty.
    std::string SaveToText() const;
    // The texts emptied; Use stays.
    void Clear();
    // The ten texts, not Use.
    void CopyFrom(const TLieferAnschrift &source);
};

// The care-of address of an address record.
struct TAdressExInfoCareOfAdress
{
    std::string Name;
    int ID = 0;
    void Clear() { *this = {}; }
};

// A calculation rule of an order: source, target and two target formats, stored as four
// trimmed lines joined by CR LF.
struct TMathExpression
{
    std::string Source, Dest, DestFormatA, DestFormatB;
    std::string Save() const;
    void Load(std::string_view text);
    void Clear() { *this = {}; }
};

// Base of an optional calculation provider that other programs of the suite register under the
// name "TExtraCalcProvider"; this module keeps only its stored text.
class TCustomExtraCalcProvider : public QObject
{
    Q_OBJECT

public:
    TCustomExtraCalcProvider() = default;

    virtual void Assign(const TCustomExtraCalcProvider &source) { Text = source.Text; }
    virtual void Clear() { Text.clear(); }

    std::string Text;
};

// Base that other programs of the suite derive math functions from; registered by name so they
// find it, never instantiated here.
class TFTarvoMathFunction : public QObject
{
    Q_OBJECT

public:
    TFTarvoMathFunction() = default;

    // The function's value for its argument text.
    virtual double Calculate(const std::string &arguments) = 0;
};

// The class registered as "TExtraCalcProvider" when it derives from the base, else the base.
std::unique_ptr<TCustomExtraCalcProvider> CreateExtraCalcProvider();
// Registers the base classes by name, as the suite does at start; the abstract math-function
// base is found by name but gives no instance.
void RegisterAdressExInfoClasses();

// Item codes of the stored extended address data.
enum AdressExInfoCode : int {
    aeLieferanschrift = 1,
    aeSkontoProz = 2,
    aeZZDays = 3,
    aeSkontoDay = 4,
    aeDefaultWorker = 5,
    aeVertreter = 6,
    aeArtikelRabatt = 8,
    aeCurrentGewinn = 9,
    aeVertreterID = 12,
    aeVertreterDirectProvsion = 14,
    aeVertreterPrint = 15,
    aeVertreterProvision = 16,
    aeVertreterProvisionIsClose = 17,
    aeCareOfName = 18,
    aeCareOfID = 19,
    aeProvisionsInfo = 20,
    aeProvisionsPayInfo = 21,
    aeZConditionIndex = 24,
    aeFirstDoc = 27,
    aeExpression = 28,
    aeSuperLayoutname = 30,
    aeMoreData = 100,
    aeCurrencyInfo2EURO = 110,
    aeExtraCalcProvider = 120,
    aeWarnings = 140,
    aeCryptedData = 141,
    aeLongTextMacro = 142,
    aeAuto0Tax = 145,
    aeAdressBookKonto = 146,
    aeLUID = 150,
    aeLINKUID = 152,
    aeEndDoc = 270,
    aeFirstDocSuperLayoutName = 271,
    aeEndDocSuperLayoutName = 272,
};

// One stored item: a value as text and the code that says which value it is.
struct TAdressExInfoData
{
    std::string SimpleData;
    int DataType = 0;
    bool operator==(const TAdressExInfoData &) const = default;
};

// The extended address data of an address or order ("EXTB"): delivery address, payment terms,
// representative and commission, layouts, care-of address and further texts, streamed as a
// collection of coded text items.
class TAdressExInfo
{
public:
    TAdressExInfo();
    virtual ~TAdressExInfo();
    TAdressExInfo(const TAdressExInfo &) = delete;
    TAdressExInfo &operator=(const TAdressExInfo &) = delete;

    std::string LUID, LINKUID, FirstDoc, EndDoc, FirstDoc_SuperLayoutName, EndDoc_SuperLayoutName;
    double CurrencyInfo_2EURO = 0;
    double CurrentGewinn = 0;
    TLieferAnschrift Lieferanschrift;
    double SkontoProz = 0;
    int SkontoDay = 0;
    int ZZDays = 0;
    std::string Default_Worker, SuperLayoutname, Vertreter;
    int VertreterID = 0;
    std::vector<std::string> ArtikelRabatt;
    double Vertreter_DirectProvsion = 0;
    bool Vertreter_Print = true;
    double Vertreter_Provision = 0;
    bool Vertreter_Provision_IsClose = false;
    std::vector<std::string> ProvisionsInfo;
    std::string ProvisionsPayInfo;
    TAdressExInfoCareOfAdress AdressExInfoCareOfAdress;
    int ZConditionIndex = -1;
    TMathExpression Expression;
    std::string Warnings, CryptedData;
    bool Auto0Tax = false;
    int AdressBookKonto = 0;
    std::string LongTextMacro;

    TCustomExtraCalcProvider &ExtraCalcProvider() const { return *m_provider; }
    // The items of the last load or save.
    const std::vector<TAdressExInfoData> &Items() const { return m_items; }

    // Every value back to its start value (the delivery address keeps its Use flag).
    virtual void Clear();
    // Copies every value, not the items.
    virtual void Assign(const TAdressExInfo &source);
    // The component stream of the items (uncompressed); failures give an empty result.
    virtual std::string SaveToStream(bool clearFirst = true);
    // Clears, reads the items and applies them by code; an unreadable stream leaves the
    // cleared values.
    virtual void LoadFromStream(std::string_view stream);
    // Resets what belongs to one order rather than to the customer.
    void ClearOrderpart(bool clearDocuments);

protected:
    std::vector<TAdressExInfoData> m_items;

private:
    void applyItem(const TAdressExInfoData &item);
    void appendItems();

    std::unique_ptr<TCustomExtraCalcProvider> m_provider;
};

// The extended address data with one more line list (item 100, written first).
class TAdressExInfo2 final : public TAdressExInfo
{
public:
    std::vector<std::string> MoreData;

    void Clear() override;
    void Assign(const TAdressExInfo &source) override;
    std::string SaveToStream(bool clearFirst = true) override;
    void LoadFromStream(std::string_view stream) override;
};

// Clears `info` and loads it from the "EXTB" of the current record: a table of the suite's
// database holds it as zlib (any other form gives no data); another data set's blob is inflated
// when compressed, else taken as stored. Failures are swallowed.
void LoadAdressExInfo(platform::DataSet &dataSet, TAdressExInfo &info);

// The bytes a table of the suite's database stores in "EXTB" for `info`: its component stream,
// zlib-packed, as LoadAdressExInfo reads them back.
std::string StoredAdressExInfo(TAdressExInfo &info);

// What a shipping row reads of an "EXTB": whether it holds any item, and the delivery address
// as a new TAdressExInfo holds it after loading the same stream.
struct DeliveryAddressInfo
{
    bool hasItems = false;
    TLieferAnschrift address;
};
// The same as LoadAdressExInfo followed by reading Items() and Lieferanschrift, decoding
// nothing else.
DeliveryAddressInfo LoadDeliveryAddressInfo(platform::DataSet &dataSet);
// From the bytes a table of the suite's database stores in "EXTB" (zlib).
DeliveryAddressInfo ReadStoredDeliveryAddressInfo(std::string_view stored);
// From the inflated component stream.
DeliveryAddressInfo ReadDeliveryAddressInfo(std::string_view stream);

// Parses the items of a stored "EXTB" component stream. Returns false (and no items) for a
// stream that is damaged or holds a property the item classes do not have.
bool ReadAdressExInfoItems(std::string_view stream, std::vector<TAdressExInfoData> &items);
// The component stream of a list of items.
std::string WriteAdressExInfoItems(const std::vector<TAdressExInfoData> &items);

} // namespace records
