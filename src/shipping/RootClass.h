#pragma once

#include "platform/tables/DataSet.h"
#include "platform/tables/DbTable.h"

#include <QObject>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
enum class ServerType;
} // namespace platform

namespace widgets {
class TDataSource;
}

namespace shipping {

// Which master records `TRootClass::DeleteRecords` deletes with their details.
struct TRootFilter
{
    int Kind = 0;      // 0 the current record; 1 ADRESSIDF, 2 ADRESSIDC, 3 ID_ORDER,
                       // 4 ID_ORG_ORDER equal to Value; 5 the records not closed
    std::string Value; // an integer, as text
};

// The suite's pair of tables recording article movements by document and address: a master
// table named after the root name and its detail table "S_" + root name, linked by the
// detail's "ID_ORDER_M" to the master's "ID". A descendant gives the root name in
// SetRootName. Created by name through the class registry, then `Create(connection)`.
class TRootClass : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TRootClass();
    ~TRootClass() override;

    virtual void SetRootName(const std::string &name);
    virtual void SetFlag(bool value);
    virtual void SetText(const std::string &text);
    // The creation step: empty name, flag and text (a descendant sets its root name here), the
    // tables and the data source, then Open.
    virtual void Create(platform::DbConnection *connection);
    // Deletes the chosen master records with their details and takes the filter; the master's
    // filter stays on afterwards. A value that is no integer deletes nothing and is reported.
    virtual void DeleteRecords(std::unique_ptr<TRootFilter> filter);

    // Opens both tables, creating the missing ones; a failure is shown to the user.
    void Open(platform::DbConnection *connection);
    // Creates whichever of the two tables is missing in the folder, on a connection of its
    // own; an existing table file is never touched. Raises when a table cannot be created.
    bool CreateTables(const std::string &folder, platform::ServerType serverTypes);

    const std::string &RootName() const { return m_rootName; }
    bool Flag() const { return m_flag; }
    const std::string &Text() const { return m_text; }
    platform::DbTable *Master() const { return m_master.get(); }
    platform::DbTable *Detail() const { return m_detail.get(); }
    platform::DbTable *Detail2() const { return m_detail2.get(); }
    widgets::TDataSource *MasterSource() const { return m_source.get(); }

    std::string MasterTableName() const { return m_rootName + ".ADT"; }
    std::string DetailTableName() const { return "S_" + m_rootName + ".ADT"; }

    static const std::vector<platform::FieldDef> &MasterFields();
    static const std::vector<platform::IndexDef> &MasterIndexes();
    static const std::vector<platform::FieldDef> &DetailFields();
    static const std::vector<platform::IndexDef> &DetailIndexes();

private:
    void deleteCurrentWithDetails();

    platform::Bookmark m_bookmark;
    bool m_flag = false;
    std::string m_text;
    std::string m_rootName;
    std::unique_ptr<widgets::TDataSource> m_source;
    std::unique_ptr<platform::DbTable> m_master;
    std::unique_ptr<platform::DbTable> m_detail;
    std::unique_ptr<platform::DbTable> m_detail2;
};

// Registers TRootClass by name.
void RegisterRootClass();

} // namespace shipping
