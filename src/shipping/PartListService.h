#pragma once

#include "core/ChannelClasses.h"
#include "platform/tables/DataSetField.h"
#include "platform/tables/DbForward.h"
#include "shipping/ExtensionBases.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DataSet;
enum class ServerType;
} // namespace platform

namespace shipping {

// The table "PARTLIST" of the database folder, which keeps each document line's part-list
// text by the line's record id ("IdOrgPart").
class TLinkTableClass final : public TSimpleAdsTable
{
    Q_OBJECT

public:
    Q_INVOKABLE TLinkTableClass();
    ~TLinkTableClass() override;

    void Create(platform::DbConnection *connection, bool createIfMissing);
    void Create(platform::DbConnection *connection) override { Create(connection, true); }
    // Opens the table when its file exists, else creates it first when asked to; a failure is
    // shown to the user.
    void Open(platform::DbConnection *connection, bool createIfMissing) override;
    // Creates the table in the folder on a connection of its own, unless it exists.
    bool CreateTable(const std::string &folder, platform::ServerType serverTypes) override;
    platform::DbTable *GetTable() override { return m_table.get(); }

    // The text stored for that line (-1: the current record's), empty when there is none.
    void ReadText(int orgId, std::string &text);
    void WriteText(const std::string &text, int orgId);

    static const std::vector<platform::FieldDef> &Fields();

private:
    std::unique_ptr<platform::DbTable> m_table;
};

// The process's one link table, open on `connection` (or on whichever connection it is open
// already); null when it cannot be opened.
TLinkTableClass *LinkTable(platform::DbConnection *connection);
// Frees the process's link table.
void FreeLinkTable();

// The part-list service that other programs of the suite look up as "TPutPartList".
class TPutPartList final : public TPartListFunction
{
    Q_OBJECT

public:
    Q_INVOKABLE TPutPartList();

    void GetPartListText(platform::DataSet *dataSet,
                         int orgId,
                         bool addPrices,
                         TPartListResult &result) override;
    void StorePartListText(platform::DataSet *dataSet, int orgId, const std::string &text) override;
    bool CalculatePartListCost(platform::DataSet *dataSet,
                               const std::string &text,
                               const TPartListCostCallback &callback,
                               double &weighted,
                               double unitPrice,
                               double &cost) override;
    bool ExpandBookItem(TBookItem &item, const TBookItemCallback &callback) override;
};

// The part-list text of a document line through whatever class is registered as
// "TPutPartList"; empty when none is.
void PartListTextHook(platform::DataSet *dataSet, int orgId, std::string &text);

// The process's slot for the part-list text hook.
using TPartListTextHookFunc = void (*)(platform::DataSet *dataSet, int orgId, std::string &text);
void SetPartListTextHookSlot(TPartListTextHookFunc hook);
TPartListTextHookFunc PartListTextHookSlot();

// Empties the long (second) line of every part in the part lists of a typed data grid's rows.
// Made by the class registry; the one-argument creation step, given the grid, does the work.
class TRemovePartListLongTextClass final : public core::TFTarvoSimpleFunction
{
    Q_OBJECT

public:
    Q_INVOKABLE TRemovePartListLongTextClass();

    void Create(const QVariant &grid) override;
};

// Registers the part-list classes by name and installs the hook.
void RegisterPartListClasses();
// Takes the hook out and frees the link table, at the end of the program.
void UnregisterPartListClasses();

} // namespace shipping
