#include "records/AdressExInfo.h"

#include "core/BlobCompression.h"
#include "core/CurrencyFormats.h"
#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/ComponentStream.h"
#include "platform/Cp1252.h"
#include "platform/DataSet.h"
#include "platform/FormatSettings.h"
#include "platform/SqliteTable.h"
#include "platform/Stream.h"
#include "records/Countries.h"
#include "records/Logging.h"
#include "records/TrimText.h"

#include <algorithm>
#include <array>

namespace records {

namespace {

using platform::Component;
using platform::ComponentItem;
using platform::ComponentProperty;
using platform::ComponentStream;
using platform::ComponentValue;

constexpr const char *kWrapperClass = "TAdressExInfoDatasWrapper";
constexpr const char *kCollectionProperty = "AdressExInfoDatas";

// New and cleared records take the euro value of the second currency of the settings.
double CurrencyEuroValue()
{
    return core::CurrencySetup().AltCurrency.Rate;
}

int intOrZero(std::string_view text)
{
    const auto v = platform::TryStrToInt(text);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : 0;
}

double floatOrZero(std::string_view text)
{
    return platform::TryStrToFloat(text).value_or(0.0);
}

// Flags stored as integers: the low byte decides, an unreadable text takes the default.
bool lowByteFlag(std::string_view text, int fallback)
{
    const auto v = platform::TryStrToInt(text);
    return ((v ? *v : fallback) & 0xFF) != 0;
}

std::string flagText(bool value)
{
    return value ? "1" : "0";
}

int conditionIndex(std::string_view text)
{
    const auto v = platform::TryStrToInt(text);
    if (v && ((*v >= 0 && *v <= 3) || (*v >= 7 && *v <= 11)))
        return static_cast<int>(*v);
    return -1;
}

// The text of the item's stored value; a property of the wrong kind makes the stream unreadable.
bool readItem(const ComponentItem &item, TAdressExInfoData &data)
{
    for (const ComponentProperty &p : item.properties) {
        if (platform::Cp1252::sameText(p.name, "SimpleData")) {
            const auto text = p.value.toText();
            if (!text)
                return false;
            data.SimpleData = *text;
        } else if (platform::Cp1252::sameText(p.name, "DataType")) {
            const auto v = p.value.toInteger();
            if (!v || *v < INT32_MIN || *v > INT32_MAX)
                return false;
            data.DataType = static_cast<int>(*v);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<TCustomExtraCalcProvider> CreateExtraCalcProvider()
{
    const auto entry = platform::ClassRegistry::find("TExtraCalcProvider");
    if (entry && entry->descendsFrom(TCustomExtraCalcProvider::staticMetaObject) && entry->create) {
        std::unique_ptr<QObject> object = entry->create();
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

bool ReadAdressExInfoItems(std::string_view stream, std::vector<TAdressExInfoData> &items)
{
    items.clear();
    if (stream.empty())
        return true;
    try {
        const Component c = ComponentStream::read(stream);
        std::vector<TAdressExInfoData> read;
        for (const ComponentProperty &p : c.properties) {
            if (!platform::Cp1252::sameText(p.name, kCollectionProperty)
                || p.value.type() != platform::ComponentValueType::Collection)
                return false;
            for (const ComponentItem &item : p.value.items()) {
                TAdressExInfoData data;
                if (!readItem(item, data))
                    return false;
                read.push_back(std::move(data));
            }
        }
        items = std::move(read);
        return true;
    } catch (const platform::ComponentStreamError &e) {
        qCWarning(lcRecords) << "The component stream of the extended address data is damaged:"
                             << platform::exceptionText(e);
        return false;
    }
}

std::string WriteAdressExInfoItems(const std::vector<TAdressExInfoData> &items)
{
    std::vector<ComponentItem> collection;
    collection.reserve(items.size());
    for (const TAdressExInfoData &data : items) {
        ComponentItem item;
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
    info.Clear();
    try {
        platform::MemoryStream stream;
        if (auto *table = dynamic_cast<platform::SqliteTable *>(&dataSet)) {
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

// --- TLieferAnschrift

bool TLieferAnschrift::Valid() const
{
    return !Ort.empty() && !Strasse.empty() && !PLZ.empty() && (!NName.empty() || !Abt.empty());
}

void TLieferAnschrift::LoadFromText(std::string_view text)
{
    Clear();
    std::vector<std::string> lines = core::TextToLines(text);
    lines.resize(std::max<std::size_t>(lines.size(), 11));
    Abt = lines[0];
    Anrede1 = lines[1];
    Anrede2 = lines[2];
    VName = lines[3];
    NName = lines[4];
    Strasse = lines[5];
    Ort = lines[6];
    PLZ = lines[7];
    Region = CountryName(lines[8], lines[9]);
    Use = !lines[10].empty();
}

std::string TLieferAnschrift::SaveToText() const
{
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
    const bool use = Use;
    *this = TLieferAnschrift();
    Use = use;
}

void TLieferAnschrift::CopyFrom(const TLieferAnschrift &source)
{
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
    m_provider->Assign(*s.m_provider);
    Warnings = s.Warnings;
    CryptedData = s.CryptedData;
    Auto0Tax = s.Auto0Tax;
    AdressBookKonto = s.AdressBookKonto;
    LongTextMacro = s.LongTextMacro;
}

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
    ReadAdressExInfoItems(stream, items);
    m_items = std::move(items);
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
    if (const auto *s = dynamic_cast<const TAdressExInfo2 *>(&source))
        MoreData = s->MoreData;
}

std::string TAdressExInfo2::SaveToStream(bool /*clearFirst*/)
{
    m_items.clear();
    m_items.push_back({core::LinesToText(MoreData), aeMoreData});
    return TAdressExInfo::SaveToStream(false);
}

void TAdressExInfo2::LoadFromStream(std::string_view stream)
{
    TAdressExInfo::LoadFromStream(stream);
    const auto it = std::find_if(m_items.begin(), m_items.end(), [](const TAdressExInfoData &d) {
        return d.DataType == aeMoreData;
    });
    if (it != m_items.end())
        MoreData = core::TextToLines(it->SimpleData);
}

} // namespace records
