/*
 * Supplies the bodies of the extension base classes. Operations that a descendant has to provide
 * throw EAbstractError with their own name, where a pure virtual would make the class impossible
 * to instantiate; the bases thus stay constructible. The throwing bodies read none of their
 * parameters, so output arguments keep the caller's values.
 */
#include "shipping/ExtensionBases.h"

#include "platform/ClassRegistry.h"

namespace shipping {

EAbstractError::EAbstractError(const char *operation)
    : std::logic_error(std::string("Abstrakter Fehler: ") + operation)
{}

bool TSimpleAdsTable::CreateTable(const std::string &, platform::ServerType)
{
    throw EAbstractError("TSimpleAdsTable.CreateTable");
}

platform::DbTable *TSimpleAdsTable::GetTable()
{
    throw EAbstractError("TSimpleAdsTable.GetTable");
}

void TSimpleAdsTable::Open(platform::DbConnection *, bool)
{
    throw EAbstractError("TSimpleAdsTable.Open");
}

// Unlike its siblings this does nothing, so a descendant without setup work can leave it out and
// still be created.
void TSimpleAdsTable::Create(platform::DbConnection *) {}

std::unique_ptr<TBookItem> NewBookItem()
{
    return std::make_unique<TBookItem>();
}

void TPartListFunction::GetPartListText(platform::DataSet *, int, bool, TPartListResult &)
{
    throw EAbstractError("TPartListFunction.GetPartListText");
}

void TPartListFunction::StorePartListText(platform::DataSet *, int, const std::string &)
{
    throw EAbstractError("TPartListFunction.StorePartListText");
}

bool TPartListFunction::CalculatePartListCost(platform::DataSet *,
                                              const std::string &,
                                              const TPartListCostCallback &,
                                              double &,
                                              double,
                                              double &)
{
    throw EAbstractError("TPartListFunction.CalculatePartListCost");
}

bool TPartListFunction::ExpandBookItem(TBookItem &, const TBookItemCallback &)
{
    throw EAbstractError("TPartListFunction.ExpandBookItem");
}

void RegisterExtensionBases()
{
    // The string is the lookup key, so it has to stay equal to the name callers ask for.
    platform::ClassRegistry::registerClass<TSimpleAdsTable>("TSimpleAdsTable");
    platform::ClassRegistry::registerClass<TCustomSPrice>("TCustomSPrice");
    platform::ClassRegistry::registerClass<TPartListFunction>("TPartListFunction");
}

} // namespace shipping
