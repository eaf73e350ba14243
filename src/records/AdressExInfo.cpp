/*
 * Loads, holds and stores the extended data of an address, kept compressed in the field EXTB as a
 * component stream of items, each a text with a type code. A full load inflates the field, reads
 * the items and applies each to its member by code; saving turns the members back into items. For
 * searches a shorter route scans the same stream and builds only the delivery address. Both routes
 * share ItemScan, so they accept the same streams. Damaged data is logged and gives cleared values
 * instead of an exception.
 */
#include "records/AdressExInfo.h"

#include "core/BlobCompression.h"
#include "core/CurrencyFormats.h"
#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Stream.h"
#include "platform/tables/ComponentStream.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/Countries.h"
#include "records/Logging.h"
#include "records/TrimText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace records {

namespace {

using platform::Component;
using platform::ComponentItem;
using platform::ComponentProperty;
using platform::ComponentStream;
using platform::ComponentValue;

constexpr const char *kWrapperClass = "TAdressExInfoDatasWrapper";
// The most an unpacking buffer keeps between two delivery addresses.
constexpr std::size_t kKeptBuffer = 64 * 1024;
// Has to stay an array: isName takes the length from the array type, which a pointer would not
// carry.
constexpr const char kCollectionProperty[] = "AdressExInfoDatas";

// New and cleared records take the euro value of the second currency of the settings.
double CurrencyEuroValue()
{
    return core::CurrencySetup().AltCurrency.Rate;
}

// Beyond 32 bits the result is 0, not a wrapped value: "3000000000" gives 0.
int intOrZero(std::string_view text)
{
    const auto v = platform::TryStrToInt(text);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : 0;
}

// Uses the process-wide decimal separator, the one FloatToStr writes in appendItems; with "," the
// text "2,5" gives 2.5.
double floatOrZero(std::string_view text)
{
    return platform::TryStrToFloat(text).value_or(0.0);
}

// Flags stored as integers: the low byte decides, an unreadable text takes the default.
bool lowByteFlag(std::string_view text, int fallback)
{
    // "256" has the low byte 0 and is false, "-1" has 0xFF and is true; an unreadable text with
    // fallback 1 is true.
    const auto v = platform::TryStrToInt(text);
    return ((v ? *v : fallback) & 0xFF) != 0;
}

std::string flagText(bool value)
{
    return value ? "1" : "0";
}

// Passes 0 to 3 and 7 to 11. Everything else, such as "5" or unreadable text, becomes -1, the
// value Clear sets.
int conditionIndex(std::string_view text)
{
    const auto v = platform::TryStrToInt(text);
    if (v && ((*v >= 0 && *v <= 3) || (*v >= 7 && *v <= 11)))
        return static_cast<int>(*v);
    return -1;
}

// One item as the stream holds it; its text still in the stream's own form.
struct RawItem
{
    platform::ComponentValueType textKind = platform::ComponentValueType::String;
    // A view into the scanned stream, so an item must not be used after the stream's bytes are
    // gone.
    std::string_view text;
    // An item without the property "DataType" keeps the code 0.
    int code = 0;
};

// The two plain string kinds are copied byte for byte; other kinds go through the conversion of
// ComponentValue, and a text that cannot be converted becomes empty.
std::string itemText(const RawItem &item)
{
    using VT = platform::ComponentValueType;
    if (item.textKind == VT::String || item.textKind == VT::LString)
        return std::string(item.text);
    return ComponentValue::raw(item.textKind, std::string(item.text)).toText().value_or("");
}

// Names match without regard to case; the name as written is tried first, since a search
// compares the names of every item: with the length known here, that compare is a few loads.
template<std::size_t N>
bool isName(std::string_view name, const char (&wanted)[N])
{
    constexpr std::size_t length = N - 1;
    // The length is compared first, which also keeps memcmp within both texts.
    return name.size() == length
           && (std::memcmp(name.data(), wanted, length) == 0
               || platform::Cp1252::sameText(name, std::string_view(wanted, length)));
}

// Takes the items of the collection and checks what the item classes accept: the collection
// property only, and items of a text "SimpleData" and an integer "DataType". The stream is
// scanned, not built: addresses are read for every row of a search.
class ItemScan : public platform::ComponentScanSink
{
public:
    // False when the stream holds something the item classes do not have.
    bool accepted() const { return m_accepted; }
    // Hands on the last item; call once after the scan.
    void finish()
    {
        // The sink gets no call at the end of an item. The start of the next one or the end of the
        // scan hands it on, so without this the last item would be lost.
        if (m_inItem)
            take(m_item);
        // Makes a further call harmless: an item is handed on once.
        m_inItem = false;
    }

    void property(std::string_view name, platform::ComponentValueType type) override
    {
        if (!isName(name, kCollectionProperty) || type != platform::ComponentValueType::Collection)
            m_accepted = false;
    }
    void itemStart() override
    {
        finish();
        // Resets text and code, so a property missing in this item does not inherit the value of
        // the one before.
        m_item = RawItem();
        m_inItem = true;
    }
    void itemProperty(std::string_view name, const platform::ComponentScanValue &value) override
    {
        // After a refusal the scan runs on, but nothing more is stored; scanItems discards the
        // result at the end.
        if (!m_accepted)
            return;
        if (isName(name, "SimpleData")) {
            if (!platform::isTextType(value.type)) {
                m_accepted = false;
                return;
            }
            m_item.textKind = value.type;
            m_item.text = value.payload;
        } else if (isName(name, "DataType")) {
            if (!value.isInt32()) {
                m_accepted = false;
                return;
            }
            m_item.code = static_cast<int>(value.integer);
        } else {
            m_accepted = false;
        }
    }

protected:
    // May be called before the stream proves damaged or unacceptable, so whatever an
    // implementation collects counts only when scanItems returns true.
    virtual void take(const RawItem &item) = 0;

private:
    RawItem m_item;
    bool m_inItem = false;
    bool m_accepted = true;
};

// Scans `stream` into `scan`; false when it is damaged or not accepted.
bool scanItems(std::string_view stream, ItemScan &scan)
{
    try {
        platform::ComponentStream::scan(stream, scan);
        scan.finish();
        // A stream with foreign properties is refused without a log entry; only damage is logged.
        return scan.accepted();
    } catch (const platform::ComponentStreamError &e) {
        qCWarning(lcRecords) << "The component stream of the extended address data is damaged:"
                             << platform::exceptionText(e);
        return false;
    }
}

class AllItems final : public ItemScan
{
public:
    std::vector<TAdressExInfoData> items;

protected:
    // Copies the text, so these items outlive the stream.
    void take(const RawItem &item) override { items.push_back({itemText(item), item.code}); }
};

// Only what a delivery address needs: were there items, and the last delivery address item
// (applying the items in order lets the last one win).
class DeliveryItem final : public ItemScan
{
public:
    bool any = false;
    // Still holds a view into the stream; its text has to be taken before the stream's bytes are
    // released.
    std::optional<RawItem> address;

protected:
    void take(const RawItem &item) override
    {
        any = true;
        if (item.code == aeLieferanschrift)
            address = item;
    }
};

} // namespace

// Prefers the class registered as "TExtraCalcProvider" and otherwise gives the base class, so the
// result is never null and TAdressExInfo can use its provider unchecked.
std::unique_ptr<TCustomExtraCalcProvider> CreateExtraCalcProvider()
{
    const auto entry = platform::ClassRegistry::find("TExtraCalcProvider");
    // Checks by the registered meta-object first, so that no object of an unrelated class is
    // created; an entry without a factory is passed over.
    if (entry && entry->descendsFrom(TCustomExtraCalcProvider::staticMetaObject) && entry->create) {
        std::unique_ptr<QObject> object = entry->create();
        // The object made is checked as well before its ownership moves to the result; if it does
        // not fit, it is destroyed here and the base class is used.
        if (qobject_cast<TCustomExtraCalcProvider *>(object.get())) {
            return std::unique_ptr<TCustomExtraCalcProvider>(
                static_cast<TCustomExtraCalcProvider *>(object.release()));
        }
    }
    return std::make_unique<TCustomExtraCalcProvider>();
}

void RegisterAdressExInfoClasses()
{
    platform::ClassRegistry::registerClass<TCustomExtraCalcProvider>("TCustomExtraCalcProvider");
    platform::ClassRegistry::registerClass(
        "TFTarvoMathFunction", TFTarvoMathFunction::staticMetaObject, {});
}

// On failure the list is left empty rather than partly filled, because items move over only after
// a complete scan. An empty stream counts as success without items.
bool ReadAdressExInfoItems(std::string_view stream, std::vector<TAdressExInfoData> &items)
{
    items.clear();
    if (stream.empty())
        return true;
    AllItems scan;
    if (!scanItems(stream, scan))
        return false;
    items = std::move(scan.items);
    return true;
}

DeliveryAddressInfo ReadDeliveryAddressInfo(std::string_view stream)
{
    DeliveryAddressInfo info;
    if (stream.empty())
        return info;
    DeliveryItem scan;
    if (!scanItems(stream, scan))
        return info;
    // Tells "items, but no delivery address" apart from "nothing readable", where it keeps its
    // initial value.
    info.hasItems = scan.any;
    if (scan.address)
        info.address.LoadFromText(itemText(*scan.address));
    return info;
}

std::string WriteAdressExInfoItems(const std::vector<TAdressExInfoData> &items)
{
    std::vector<ComponentItem> collection;
    collection.reserve(items.size());
    for (const TAdressExInfoData &data : items) {
        ComponentItem item;
        // An empty text is left out; reading gives it back as empty, since RawItem starts with an
        // empty view. The code is always written.
        if (!data.SimpleData.empty())
            item.properties.push_back({"SimpleData", ComponentValue::text(data.SimpleData)});
        item.properties.push_back({"DataType", ComponentValue::integer(data.DataType)});
        collection.push_back(std::move(item));
    }
    Component c;
    c.className = kWrapperClass;
    c.properties.push_back(
        {kCollectionProperty, ComponentValue::collection(std::move(collection))});
    return ComponentStream::write(c);
}

void LoadAdressExInfo(platform::DataSet &dataSet, TAdressExInfo &info)
{
    // Stands before the try, so a field that cannot be read leaves cleared values and not those of
    // the previous record.
    info.Clear();
    try {
        platform::MemoryStream stream;
        if (auto *table = dynamic_cast<platform::DbTable *>(&dataSet)) {
            // The suite's tables hold EXTB as zlib only: anything else is no data here.
            core::ReadCompressedAdsField(*table, "EXTB", stream);
            if (stream.bytes().empty())
                return;
        } else {
            core::LoadCompressedBlob(dataSet, "EXTB", stream);
        }
        info.LoadFromStream(stream.bytes());
    } catch (const std::exception &e) {
        // Whatever was read stays; at worst the cleared values.
        qCWarning(lcRecords) << "Loading the extended address data from field EXTB failed:"
                             << platform::exceptionText(e);
    }
}

DeliveryAddressInfo LoadDeliveryAddressInfo(platform::DataSet &dataSet)
{
    try {
        // For these tables the raw bytes go to ReadStoredDeliveryAddressInfo, which inflates them
        // into its own reused buffer; other data sets are unpacked by LoadCompressedBlob into a
        // new stream.
        if (auto *table = dynamic_cast<platform::DbTable *>(&dataSet))
            return ReadStoredDeliveryAddressInfo(core::ReadAdsFieldRaw(*table, "EXTB"));
        platform::MemoryStream stream;
        core::LoadCompressedBlob(dataSet, "EXTB", stream);
        return ReadDeliveryAddressInfo(stream.bytes());
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Loading the delivery address from field EXTB failed:"
                             << platform::exceptionText(e);
        return {};
    }
}

// Gives the bytes in packed form, which ReadStoredDeliveryAddressInfo can inflate again. The
// parameter is not const because SaveToStream rebuilds the item list of the object.
std::string StoredAdressExInfo(TAdressExInfo &info)
{
    platform::MemoryStream plain(info.SaveToStream());
    platform::MemoryStream packed;
    core::CompressStream(plain, packed);
    return packed.bytes();
}

DeliveryAddressInfo ReadStoredDeliveryAddressInfo(std::string_view stored)
{
    try {
        // As ReadCompressedAdsField inflates it: zlib only, nothing read is no data.
        if (stored.empty())
            return {};
        // Read for every row of a search: one buffer for all of them, unless a blob made it
        // large.
        thread_local std::string buffer;
        const std::string_view stream
            = core::InflateInto(buffer, stored.data(), stored.size(), stored.size() + 2048);
        // Read out completely before the buffer may be released below, since the stream can be a
        // view into it; the returned address holds its own strings.
        DeliveryAddressInfo info = ReadDeliveryAddressInfo(stream);
        // Swapping with a new string gives the memory back, which clear() need not do. A buffer of
        // more than 65536 bytes is dropped, a smaller one is kept for the next row of this thread.
        if (buffer.size() > kKeptBuffer)
            std::string().swap(buffer);
        return info;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Loading the delivery address from field EXTB failed:"
                             << platform::exceptionText(e);
        return {};
    }
}

// --- TLieferAnschrift

bool TLieferAnschrift::Valid() const
{
    // Ort, Strasse and PLZ are required, together with at least one of NName and Abt. Use plays no
    // part.
    return !Ort.empty() && !Strasse.empty() && !PLZ.empty() && (!NName.empty() || !Abt.empty());
}

void TLieferAnschrift::LoadFromText(std::string_view text)
{
    Clear();
    // The first eleven lines as views into the text: read for every row of a search, so no
    // list of copies. Lines break at CR, LF or CR LF, as TextToLines splits them.
    std::array<std::string_view, 11> lines{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && count < lines.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines[count++] = text.substr(start, i - start);
        // Counts CR LF as one break. In "A\r\nB" the break at 1 stores "A", the LF is skipped and
        // start becomes 3, so "B" follows as the second line and not an empty one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Takes a last line without a break. The count has to be tested first, because after eleven
    // lines there is no slot left; lines that are missing stay empty.
    if (count < lines.size() && start < text.size())
        lines[count] = text.substr(start);
    Abt = lines[0];
    Anrede1 = lines[1];
    Anrede2 = lines[2];
    VName = lines[3];
    NName = lines[4];
    Strasse = lines[5];
    Ort = lines[6];
    PLZ = lines[7];
    // SaveToText leaves the ninth line empty and puts Region into the tenth, so texts written here
    // arrive with an empty first argument.
    Region = CountryName(lines[8], lines[9]);
    // Any text in the eleventh line sets it, not only "1"; this replaces the value that Clear
    // preserved.
    Use = !lines[10].empty();
}

std::string TLieferAnschrift::SaveToText() const
{
    // The position of a line is its meaning for LoadFromText, so the order and the empty ninth
    // line belong to the stored format.
    return core::LinesToText({Abt,
                              Anrede1,
                              Anrede2,
                              VName,
                              NName,
                              Strasse,
                              Ort,
                              PLZ,
                              std::string(),
                              Region,
                              Use ? "1" : ""});
}

void TLieferAnschrift::Clear()
{
    // Use survives clearing, so TAdressExInfo::Clear does not reset it either, and its constructor
    // sets it separately.
    const bool use = Use;
    *this = TLieferAnschrift();
    Use = use;
}

void TLieferAnschrift::CopyFrom(const TLieferAnschrift &source)
{
    // The target keeps its own Use; only the address itself is taken over.
    const bool use = Use;
    *this = source;
    Use = use;
}

// --- TMathExpression

std::string TMathExpression::Save() const
{
    return TrimText(Source) + "\r\n" + TrimText(Dest) + "\r\n" + TrimText(DestFormatA) + "\r\n"
           + TrimText(DestFormatB);
}

void TMathExpression::Load(std::string_view text)
{
    std::vector<std::string> lines = core::TextToLines(text);
    // Makes the four accesses below valid for short or empty texts; further lines are ignored.
    lines.resize(std::max<std::size_t>(lines.size(), 4));
    Source = lines[0];
    Dest = lines[1];
    DestFormatA = lines[2];
    DestFormatB = lines[3];
}

// --- TAdressExInfo

TAdressExInfo::TAdressExInfo()
    : m_provider(CreateExtraCalcProvider())
{
    // Needs the provider, which the initializer list has created by now, because Clear calls it.
    TAdressExInfo::Clear();
    Lieferanschrift.Use = false;
}

TAdressExInfo::~TAdressExInfo() = default;

void TAdressExInfo::Clear()
{
    LUID.clear();
    LINKUID.clear();
    FirstDoc.clear();
    EndDoc.clear();
    FirstDoc_SuperLayoutName.clear();
    EndDoc_SuperLayoutName.clear();
    // Taken from the settings at each clearing, so a later change of the rate reaches newly
    // cleared records.
    CurrencyInfo_2EURO = CurrencyEuroValue();
    CurrentGewinn = 0;
    Lieferanschrift.Clear();
    SkontoProz = 0;
    SkontoDay = 0;
    ZZDays = 0;
    Default_Worker.clear();
    SuperLayoutname.clear();
    Vertreter.clear();
    VertreterID = 0;
    ArtikelRabatt.clear();
    Vertreter_DirectProvsion = 0;
    // Not every member returns to zero: this one starts as true, and ZConditionIndex as -1.
    Vertreter_Print = true;
    Vertreter_Provision = 0;
    Vertreter_Provision_IsClose = false;
    ProvisionsInfo.clear();
    ProvisionsPayInfo.clear();
    AdressExInfoCareOfAdress.Clear();
    ZConditionIndex = -1;
    Expression.Clear();
    m_provider->Clear();
    Warnings.clear();
    CryptedData.clear();
    Auto0Tax = false;
    AdressBookKonto = 0;
    LongTextMacro.clear();
    m_items.clear();
}

// Resets what belongs to a single order and keeps the rest, among it Lieferanschrift, the Skonto
// values, Vertreter, VertreterID and Warnings. The document names go only on request.
void TAdressExInfo::ClearOrderpart(bool clearDocuments)
{
    CurrentGewinn = 0;
    Vertreter_DirectProvsion = 0;
    Vertreter_Print = true;
    Vertreter_Provision = 0;
    Vertreter_Provision_IsClose = false;
    ProvisionsInfo.clear();
    if (clearDocuments) {
        FirstDoc.clear();
        EndDoc.clear();
        FirstDoc_SuperLayoutName.clear();
        EndDoc_SuperLayoutName.clear();
    }
    LUID.clear();
    LINKUID.clear();
    Expression.Clear();
    Auto0Tax = false;
    AdressBookKonto = 0;
    CurrencyInfo_2EURO = CurrencyEuroValue();
}

// The item list is not copied: SaveToStream rebuilds it from the members. A member added to the
// class needs a line here as well as in Clear, appendItems and applyItem.
void TAdressExInfo::Assign(const TAdressExInfo &s)
{
    if (&s == this)
        return;
    LUID = s.LUID;
    LINKUID = s.LINKUID;
    FirstDoc = s.FirstDoc;
    EndDoc = s.EndDoc;
    FirstDoc_SuperLayoutName = s.FirstDoc_SuperLayoutName;
    EndDoc_SuperLayoutName = s.EndDoc_SuperLayoutName;
    CurrencyInfo_2EURO = s.CurrencyInfo_2EURO;
    CurrentGewinn = s.CurrentGewinn;
    // Through CopyFrom and not by assignment, so the Use of this object stays.
    Lieferanschrift.CopyFrom(s.Lieferanschrift);
    SkontoProz = s.SkontoProz;
    SkontoDay = s.SkontoDay;
    ZZDays = s.ZZDays;
    Default_Worker = s.Default_Worker;
    SuperLayoutname = s.SuperLayoutname;
    Vertreter = s.Vertreter;
    VertreterID = s.VertreterID;
    ArtikelRabatt = s.ArtikelRabatt;
    Vertreter_DirectProvsion = s.Vertreter_DirectProvsion;
    Vertreter_Print = s.Vertreter_Print;
    Vertreter_Provision = s.Vertreter_Provision;
    Vertreter_Provision_IsClose = s.Vertreter_Provision_IsClose;
    ProvisionsInfo = s.ProvisionsInfo;
    ProvisionsPayInfo = s.ProvisionsPayInfo;
    AdressExInfoCareOfAdress = s.AdressExInfoCareOfAdress;
    ZConditionIndex = s.ZConditionIndex;
    Expression = s.Expression;
    // Copies into the provider this object owns; the two never share one.
    m_provider->Assign(*s.m_provider);
    Warnings = s.Warnings;
    CryptedData = s.CryptedData;
    Auto0Tax = s.Auto0Tax;
    AdressBookKonto = s.AdressBookKonto;
    LongTextMacro = s.LongTextMacro;
}

// Writes an item for every stored member, empty ones included. Each code used here has its case in
// applyItem, which must read the text in the same form.
void TAdressExInfo::appendItems()
{
    auto add = [this](int code, std::string text) { m_items.push_back({std::move(text), code}); };
    using platform::FloatToStr;
    using platform::IntToStr;
    add(aeLieferanschrift, Lieferanschrift.SaveToText());
    add(aeSkontoProz, FloatToStr(SkontoProz));
    add(aeSkontoDay, IntToStr(SkontoDay));
    add(aeZZDays, IntToStr(ZZDays));
    add(aeDefaultWorker, Default_Worker);
    add(aeVertreter, Vertreter);
    add(aeVertreterID, IntToStr(VertreterID));
    add(aeArtikelRabatt, core::LinesToText(ArtikelRabatt));
    add(aeProvisionsInfo, core::LinesToText(ProvisionsInfo));
    add(aeFirstDocSuperLayoutName, FirstDoc_SuperLayoutName);
    add(aeEndDocSuperLayoutName, EndDoc_SuperLayoutName);
    add(aeFirstDoc, FirstDoc);
    add(aeEndDoc, EndDoc);
    add(aeCurrentGewinn, FloatToStr(CurrentGewinn));
    add(aeVertreterDirectProvsion, FloatToStr(Vertreter_DirectProvsion));
    add(aeVertreterProvision, FloatToStr(Vertreter_Provision));
    add(aeVertreterPrint, flagText(Vertreter_Print));
    add(aeVertreterProvisionIsClose, flagText(Vertreter_Provision_IsClose));
    add(aeCareOfName, AdressExInfoCareOfAdress.Name);
    add(aeCareOfID, IntToStr(AdressExInfoCareOfAdress.ID));
    add(aeProvisionsPayInfo, ProvisionsPayInfo);
    add(aeZConditionIndex, IntToStr(ZConditionIndex));
    add(aeExpression, Expression.Save());
    add(aeSuperLayoutname, SuperLayoutname);
    add(aeCurrencyInfo2EURO, FloatToStr(CurrencyInfo_2EURO));
    add(aeExtraCalcProvider, m_provider->Text);
    add(aeWarnings, Warnings);
    add(aeCryptedData, CryptedData);
    add(aeAuto0Tax, flagText(Auto0Tax));
    add(aeAdressBookKonto, IntToStr(AdressBookKonto));
    add(aeLongTextMacro, LongTextMacro);
    add(aeLUID, LUID);
    add(aeLINKUID, LINKUID);
}

// With clearFirst false the new items follow those already in the list. TAdressExInfo2 relies on
// this to put its own item in front. The items remain in the list after writing.
std::string TAdressExInfo::SaveToStream(bool clearFirst)
{
    if (clearFirst)
        m_items.clear();
    appendItems();
    try {
        return WriteAdressExInfoItems(m_items);
    } catch (const platform::ComponentStreamError &e) {
        qCWarning(lcRecords) << "Writing the extended address data failed, it is stored empty:"
                             << platform::exceptionText(e);
        return {};
    }
}

void TAdressExInfo::LoadFromStream(std::string_view stream)
{
    Clear();
    std::vector<TAdressExInfoData> items;
    // The result can be ignored: on failure the list is empty, no item is applied and the cleared
    // values stand.
    ReadAdressExInfoItems(stream, items);
    // The list keeps items with codes that applyItem skips, so TAdressExInfo2 can find its own
    // afterwards.
    m_items = std::move(items);
    // Applied in stream order, so of two items with the same code the later wins; DeliveryItem
    // follows the same rule.
    for (const TAdressExInfoData &item : m_items)
        applyItem(item);
}

void TAdressExInfo::applyItem(const TAdressExInfoData &item)
{
    const std::string &t = item.SimpleData;
    switch (item.DataType) {
    case aeLieferanschrift:
        Lieferanschrift.LoadFromText(t);
        break;
    case aeSkontoProz:
        SkontoProz = floatOrZero(t);
        break;
    case aeSkontoDay:
        SkontoDay = intOrZero(t);
        break;
    case aeZZDays:
        ZZDays = intOrZero(t);
        break;
    case aeDefaultWorker:
        Default_Worker = t;
        break;
    case aeVertreter:
        Vertreter = t;
        break;
    case aeVertreterID:
        VertreterID = intOrZero(t);
        break;
    case aeArtikelRabatt:
        ArtikelRabatt = core::TextToLines(t);
        break;
    case aeProvisionsInfo:
        ProvisionsInfo = core::TextToLines(t);
        break;
    case aeFirstDocSuperLayoutName:
        FirstDoc_SuperLayoutName = t;
        break;
    case aeEndDocSuperLayoutName:
        EndDoc_SuperLayoutName = t;
        break;
    case aeFirstDoc:
        FirstDoc = t;
        break;
    case aeEndDoc:
        EndDoc = t;
        break;
    case aeCurrentGewinn:
        CurrentGewinn = floatOrZero(t);
        break;
    case aeVertreterDirectProvsion:
        Vertreter_DirectProvsion = floatOrZero(t);
        break;
    case aeVertreterProvision:
        Vertreter_Provision = floatOrZero(t);
        break;
    case aeVertreterPrint:
        // Unreadable text means true here, matching the value after Clear; the closed flag below
        // falls back to false.
        Vertreter_Print = lowByteFlag(t, 1);
        break;
    case aeVertreterProvisionIsClose:
        Vertreter_Provision_IsClose = lowByteFlag(t, 0);
        break;
    case aeCareOfName:
        AdressExInfoCareOfAdress.Name = t;
        break;
    case aeCareOfID:
        AdressExInfoCareOfAdress.ID = intOrZero(t);
        break;
    case aeProvisionsPayInfo:
        ProvisionsPayInfo = t;
        break;
    case aeZConditionIndex:
        ZConditionIndex = conditionIndex(t);
        break;
    case aeExpression:
        Expression.Load(t);
        break;
    case aeSuperLayoutname:
        SuperLayoutname = t;
        break;
    case aeCurrencyInfo2EURO:
        // Unreadable text gives 0, not the rate of the settings; that rate stays only when the
        // item is absent.
        CurrencyInfo_2EURO = floatOrZero(t);
        break;
    case aeExtraCalcProvider:
        m_provider->Text = t;
        break;
    case aeWarnings:
        Warnings = t;
        break;
    case aeCryptedData:
        CryptedData = t;
        break;
    case aeAuto0Tax:
        // Stricter than the flags above: only exactly "1" is true, so "2" or " 1" is false.
        Auto0Tax = t == "1";
        break;
    case aeAdressBookKonto:
        AdressBookKonto = intOrZero(t);
        break;
    case aeLongTextMacro:
        LongTextMacro = t;
        break;
    case aeLUID:
        LUID = t;
        break;
    case aeLINKUID:
        LINKUID = t;
        break;
    default: // unknown codes (and item 100 here) are skipped
        break;
    }
}

// --- TAdressExInfo2

void TAdressExInfo2::Clear()
{
    TAdressExInfo::Clear();
    MoreData.clear();
}

void TAdressExInfo2::Assign(const TAdressExInfo &source)
{
    TAdressExInfo::Assign(source);
    // A source of the base class has no MoreData, and this object then keeps what it had.
    if (const auto *s = dynamic_cast<const TAdressExInfo2 *>(&source))
        MoreData = s->MoreData;
}

// Ignores its parameter, because the list has to start empty on each save; otherwise older items
// would be written again.
std::string TAdressExInfo2::SaveToStream(bool /*clearFirst*/)
{
    m_items.clear();
    m_items.push_back({core::LinesToText(MoreData), aeMoreData});
    // Must pass false: true would empty the list and lose the MoreData item just added.
    return TAdressExInfo::SaveToStream(false);
}

void TAdressExInfo2::LoadFromStream(std::string_view stream)
{
    TAdressExInfo::LoadFromStream(stream);
    // Searches the list that the base class has kept, since applyItem passes over this code. The
    // first match counts here, unlike the other codes, where the last one wins.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [](const TAdressExInfoData &d) {
        return d.DataType == aeMoreData;
    });
    if (it != m_items.end())
        MoreData = core::TextToLines(it->SimpleData);
}

} // namespace records
