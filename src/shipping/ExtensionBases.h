#pragma once

#include "platform/tables/DbForward.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
class DataSet;
enum class ServerType;
} // namespace platform

namespace shipping {

// Raised by an operation that a base leaves to its descendants, when it is called on the base.
class EAbstractError final : public std::logic_error
{
public:
    explicit EAbstractError(const char *operation);
};

// Base of the suite's one-table wrappers; descendants give the table.
class TSimpleAdsTable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TSimpleAdsTable() = default;

    virtual bool CreateTable(const std::string &folder, platform::ServerType serverTypes);
    virtual platform::DbTable *GetTable();
    virtual void Open(platform::DbConnection *connection, bool createIfMissing);
    // The creation step called right after the registry has made the object.
    virtual void Create(platform::DbConnection *connection);
};

// Base of the special-price calculators that other programs of the suite register.
class TCustomSPrice : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TCustomSPrice() = default;

    // The creation step called right after the registry has made the object.
    virtual void Create() { Value = 0; }

    std::int32_t Value = 0;
};

// One booking item of a document line, as the part-list services read and produce it.
struct TBookItem
{
    std::int32_t ArticleId = -1;
    double Quantity = 0;
    std::string SerialText;
    std::string SerialTextUpper;
    // Values a set hands on to its parts unchanged.
    std::int32_t Copied1 = 0;
    std::int32_t Copied2 = 0;
    std::int16_t Copied3 = 0;
    long double UnitPrice = 0;
    long double DiscountPercent = 0;
    std::string Unit;
    std::string Description;
    bool IsSet = false;
    bool IsSetPart = false;
    std::string PartListText;
    std::int32_t Int1 = 0;
    std::int32_t Int2 = 0;
    std::int32_t Int3 = 0;
    long double LineTotal = 0;
    std::string ArticleNumber;
    std::int32_t Int4 = 0;
    std::int32_t Int5 = 0;
    std::int32_t Int6 = 0;
};

// A booking item with its initial values; the receiver owns it.
std::unique_ptr<TBookItem> NewBookItem();

// A part-list text with its price sum and its number of lines.
struct TPartListResult
{
    std::string Text;
    double Sum = 0;
    int Count = 0;
};

// The value a cost calculation weighs each part with: (article group, found, purchase price,
// the part's unit price, quantity).
using TPartListCostCallback = std::function<double(int, bool, double, double, double)>;
// Receives the set item (with `owned` empty), then each part item made from it with `owned`
// holding it: the callback takes it over by moving it out, else it is freed afterwards.
using TBookItemCallback = std::function<void(TBookItem &item, std::unique_ptr<TBookItem> &owned)>;

// Base of the part-list services.
class TPartListFunction : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TPartListFunction() = default;

    virtual void
    GetPartListText(platform::DataSet *dataSet, int orgId, bool addPrices, TPartListResult &result);
    virtual void StorePartListText(platform::DataSet *dataSet, int orgId, const std::string &text);
    virtual bool CalculatePartListCost(platform::DataSet *dataSet,
                                       const std::string &text,
                                       const TPartListCostCallback &callback,
                                       double &weighted,
                                       double unitPrice,
                                       double &cost);
    virtual bool ExpandBookItem(TBookItem &item, const TBookItemCallback &callback);
};

// Registers the bases above by name.
void RegisterExtensionBases();

} // namespace shipping
