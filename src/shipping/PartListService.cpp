/*
 * Keeps part lists in the PARTLIST table, one record per IdOrgPart, and prices, costs or expands
 * them with the list class that parses their text. The table object is one shared instance:
 * LinkTable opens or creates it on first use, TPutPartList reads and writes through it, and
 * FreeLinkTable lets it go. Article prices come from a separate cursor on the caller's table.
 * RegisterPartListClasses makes the classes findable by name and sets the hook, through which
 * PartListTextHook fetches a text.
 */
#include "shipping/PartListService.h"

#include "controls/stringgrid/TDataGrid.h"
#include "core/CurrencyFormats.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "platform/Logging.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"
#include "shipping/Logging.h"
#include "shipping/PartList.h"
#include "shipping/TableFiles.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace shipping {

namespace {

using K = platform::FieldKind;

const char *const TableName = "PARTLIST";
const char *const TableFile = "PARTLIST.ADT";

std::string exceptionText()
{
    return platform::Cp1252::fromQString(platform::currentExceptionText());
}

// Must be called inside a catch block, as the reason is taken from the exception being handled.
// `what` goes to the log alone; the user sees the reason.
void showError(const char *what)
{
    const std::string reason = exceptionText();
    qCWarning(lcShipping) << what << "failed:" << platform::Cp1252::toQString(reason);
    std::string message;
    core::ErrorMessagePrefix(message);
    core::ShowInfoBox(message + reason, {}, {});
}

// Guards the pointer below, not the use of the table: LinkTable releases the lock on return, so
// FreeLinkTable must not run while a caller still works with the object.
std::mutex g_linkMutex;
std::unique_ptr<TLinkTableClass> g_linkTable;
std::atomic<TPartListTextHookFunc> g_hook{nullptr};

// A second cursor on the article table that `dataSet` is, ordered by "ID"; null for anything
// that is no table of the database.
std::unique_ptr<platform::DbTable> articleTable(platform::DataSet *dataSet)
{
    auto *table = dynamic_cast<platform::DbTable *>(dataSet);
    if (!table || !table->connection())
        return nullptr;
    // Seeking on a cursor of its own leaves the caller's current record where it is. The "ID"
    // index has to be set because seekArticle looks for article ids.
    auto articles = std::make_unique<platform::DbTable>(table->connection(), table->tableName());
    articles->open();
    articles->setIndexName("ID");
    return articles;
}

// Moves the article cursor to the part's article; false when the part names none.
bool seekArticle(platform::DbTable &articles, const std::string &idText)
{
    const auto id = platform::TryStrToInt(core::Trim(idText));
    return id && articles.seek(std::to_string(*id));
}

} // namespace

TLinkTableClass::TLinkTableClass()
    : m_table(std::make_unique<platform::DbTable>())
{}

TLinkTableClass::~TLinkTableClass() = default;

const std::vector<platform::FieldDef> &TLinkTableClass::Fields()
{
    static const std::vector<platform::FieldDef> fields = {
        {"ID", K::AutoInc, 0},
        {"IdOrgPart", K::Integer, 0},
        {"Flags", K::Integer, 0},
        {"GR", K::Integer, 0},
        {"INFO", K::String, 100},
        {"DATA", K::Blob, 0},
        {"BZK", K::String, 100},
        {"ARTN", K::String, 50},
    };
    return fields;
}

void TLinkTableClass::Create(platform::DbConnection *connection, bool createIfMissing)
{
    if (!m_table)
        m_table = std::make_unique<platform::DbTable>();
    Open(connection, createIfMissing);
}

// Failures end in a message box and not in an exception, so callers look at the table's active()
// to learn the outcome. An absent table that is not to be created stays closed without a message.
void TLinkTableClass::Open(platform::DbConnection *connection, bool createIfMissing)
{
    if (m_table->active())
        return;
    core::BusyCursorScope busy;
    try {
        if (!connection)
            throw std::invalid_argument("Keine Datenbankverbindung.");
        const std::string folder = core::AddTrailingBackslash(connection->connectPath());
        platform::DbTable probe(connection, TableFile);
        if (!probe.exists()) {
            if (!createIfMissing)
                return;
            if (!CreateTable(folder, connection->serverType()))
                throw std::runtime_error("Tabelle kann nicht eingerichtet werden.");
        }
        m_table->setConnection(connection);
        m_table->setTableName(TableFile);
        m_table->open();
        m_table->setIndexName("IDORGPART");
    } catch (...) {
        const std::string reason = exceptionText();
        qCWarning(lcShipping) << "Opening PARTLIST failed:" << platform::Cp1252::toQString(reason);
        // Closes a table whose index could not be set; left open, the next Open would return at
        // once and take it for ready.
        if (m_table->active())
            m_table->close();
        // The literal is split because the "f" after \xF6 would be read as one more hex digit.
        core::ShowInfoBox("<B>PARTLIST kann nicht ge\xF6"
                          "ffnet werden:<BR></B>"
                              + reason,
                          {},
                          {});
    }
}

// Works on a connection of its own. A table that is already there counts as success and is left
// unchanged; failures come as exceptions, which Open catches.
bool TLinkTableClass::CreateTable(const std::string &folder, platform::ServerType serverTypes)
{
    core::BusyCursorScope busy;
    const std::string dir = core::AddTrailingBackslash(folder);
    platform::DbConnection connection(dir, serverTypes);
    connection.connect();
    platform::DbTable table(&connection, TableName);
    if (table.exists())
        return true;
    // Only the leftovers of a table whose file is gone (its journal) are deleted here.
    DeleteTableFiles(dir, TableName, false);
    table.createTable(Fields());
    table.open();
    table.addIndex("ID", "ID", platform::IndexUnique);
    table.addIndex("IDORGPART", "IdOrgPart");
    table.addIndex("Flags", "Flags");
    table.addIndex("BZK", "BZK");
    table.close();
    return true;
}

// An orgId of -1 reads the record the cursor stands on instead of searching. The text is empty
// when there is no such record, and also after a failure, which is shown to the user.
void TLinkTableClass::ReadText(int orgId, std::string &text)
{
    text.clear();
    try {
        if (!m_table->active())
            return;
        if (orgId != -1 && !m_table->locate("IdOrgPart", std::to_string(orgId)))
            return;
        if (m_table->isEmpty() || m_table->eof())
            return;
        text = m_table->fieldByName("DATA").asBytes();
    } catch (...) {
        text.clear();
        showError("Reading a part list");
    }
}

// Overwrites the record of orgId when there is one, which keeps a single record per id. Unlike in
// ReadText, -1 is an ordinary key here.
void TLinkTableClass::WriteText(const std::string &text, int orgId)
{
    try {
        if (!m_table->active())
            throw std::runtime_error("Die Tabelle PARTLIST ist nicht ge\xF6"
                                     "ffnet.");
        if (m_table->locate("IdOrgPart", std::to_string(orgId)))
            m_table->edit();
        else
            m_table->append();
        // Starts after edit or append has succeeded: cancel drops the half-filled record so that
        // the table does not stay in edit state, and the rethrow hands the error to the outer
        // catch for display.
        try {
            m_table->fieldByName("DATA").setAsBytes(text);
            m_table->fieldByName("IdOrgPart").setAsInteger(orgId);
            m_table->post();
        } catch (...) {
            m_table->cancel();
            throw;
        }
    } catch (...) {
        showError("Writing a part list");
    }
}

// Returns null when the table could not be opened. The object stays owned here, and the pointer
// ends with FreeLinkTable or when a later call finds the table closed and builds a new one. While
// the table is open, `connection` is not used.
TLinkTableClass *LinkTable(platform::DbConnection *connection)
{
    std::lock_guard lock(g_linkMutex);
    if (g_linkTable && g_linkTable->GetTable()->active())
        return g_linkTable.get();
    g_linkTable = std::make_unique<TLinkTableClass>();
    g_linkTable->Create(connection, true);
    return g_linkTable->GetTable()->active() ? g_linkTable.get() : nullptr;
}

void FreeLinkTable()
{
    std::lock_guard lock(g_linkMutex);
    g_linkTable.reset();
}

TPutPartList::TPutPartList() = default;

void TPutPartList::GetPartListText(platform::DataSet *dataSet,
                                   int orgId,
                                   bool addPrices,
                                   TPartListResult &result)
{
    result = {};
    auto *table = dynamic_cast<platform::DbTable *>(dataSet);
    if (!table)
        return;
    TLinkTableClass *link = LinkTable(table->connection());
    if (!link)
        return;
    link->ReadText(orgId, result.Text);
    if (!addPrices || result.Text.empty())
        return;
    try {
        TGetDataGridDataPartList list;
        list.SetText(result.Text);
        const auto articles = articleTable(dataSet);
        // A part found among the articles gets the article's VKEU as unit price; the others keep
        // the price from the text.
        for (TPartListLine &line : list.Lines()) {
            if (seekArticle(*articles, line.Fields[plIDArtikel]))
                line.Fields[plEinzelbetrag]
                    = platform::FloatToStr(articles->fieldByName("VKEU").asFloat());
        }
        // Assigned only after the parts are priced, so a failure before this leaves the stored
        // text in the result.
        list.GetText(result.Text);
        result.Sum = list.Sum();
        result.Count = list.GetCount();
    } catch (...) {
        qCWarning(lcShipping) << "Pricing part list" << orgId
                              << "failed:" << platform::currentExceptionText();
    }
}

void TPutPartList::StorePartListText(platform::DataSet *dataSet, int orgId, const std::string &text)
{
    auto *table = dynamic_cast<platform::DbTable *>(dataSet);
    if (!table)
        return;
    if (TLinkTableClass *link = LinkTable(table->connection()))
        link->WriteText(text, orgId);
}

// Adds up quantity times EKEU into `cost`: 2 at 5 and 3 at 4 give 22. Parts without an article add
// nothing to it but still reach the callback, with group -1 and a purchase price of 0. `weighted`
// sums quantity times the callback's answer. After a logged failure the sums reached so far stay,
// and the result tells only whether the text held lines.
bool TPutPartList::CalculatePartListCost(platform::DataSet *dataSet,
                                         const std::string &text,
                                         const TPartListCostCallback &callback,
                                         double &weighted,
                                         double unitPrice,
                                         double &cost)
{
    cost = 0;
    weighted = 0;
    if (!dynamic_cast<platform::DbTable *>(dataSet) || text.empty())
        return false;
    TGetDataGridDataPartList list;
    list.SetText(text);
    // Makes the parts add up to the set's unit price before the callback sees their prices.
    list.DistributePrice(false, unitPrice);
    try {
        const auto articles = articleTable(dataSet);
        for (const TPartListLine &line : list.Lines()) {
            const double quantity = platform::StrToFloatDef(line.Fields[plStueck], 0);
            const double price = platform::StrToFloatDef(line.Fields[plEinzelbetrag], 0);
            if (seekArticle(*articles, line.Fields[plIDArtikel])) {
                const double purchase = articles->fieldByName("EKEU").asFloat();
                cost += quantity * purchase;
                if (callback) {
                    const int group = static_cast<int>(articles->fieldByName("GRUP").asInteger());
                    weighted += quantity * callback(group, true, purchase, price, quantity);
                }
            } else if (callback) {
                weighted += quantity * callback(-1, false, 0, price, quantity);
            }
        }
    } catch (...) {
        qCWarning(lcShipping) << "Costing a part list failed:" << platform::currentExceptionText();
    }
    return !list.IsEmpty();
}

// Hands the set to the callback first and then its parts. An item without part lines is left
// unchanged and gives false.
bool TPutPartList::ExpandBookItem(TBookItem &item, const TBookItemCallback &callback)
{
    const double net = core::SubtractPercent(
        false, static_cast<double>(item.UnitPrice), static_cast<double>(item.DiscountPercent));
    TGetDataGridDataPartList list;
    list.SetText(item.PartListText);
    if (list.IsEmpty())
        return false;
    item.IsSet = true;
    // Taken before the description is rewritten, because the parts carry it in brackets.
    const std::string label = item.Description.substr(0, 20);
    item.Description = item.Description.substr(0, 40) + "[SET="
                       + platform::FormatFloat(core::AmountFormatMask(),
                                               static_cast<double>(item.UnitPrice * item.Quantity))
                       + "]";
    if (callback) {
        // The set belongs to the caller, so there is no ownership to pass along with it.
        std::unique_ptr<TBookItem> none;
        callback(item, none);
    }
    // The net price already contains the discount, which is why the parts get a DiscountPercent of
    // 0 below.
    list.DistributePrice(false, net);
    for (const TPartListLine &line : list.Lines()) {
        std::unique_ptr<TBookItem> part = NewBookItem();
        part->IsSetPart = true;
        const auto id = platform::TryStrToInt(core::Trim(line.Fields[plIDArtikel]));
        // An id that is unreadable or does not fit into 32 bits becomes -1; 3000000000, for one,
        // is above 2147483647.
        part->ArticleId
            = id && *id >= INT32_MIN && *id <= INT32_MAX ? static_cast<std::int32_t>(*id) : -1;
        // Parts per set times sets: 4 in each of 3 sets give 12.
        part->Quantity = platform::StrToFloatDef(line.Fields[plStueck], 0) * item.Quantity;
        part->SerialText = line.Fields[plSeriennummer];
        part->SerialTextUpper = platform::Cp1252::upper(part->SerialText);
        part->Copied1 = item.Copied1;
        part->Copied2 = item.Copied2;
        part->Copied3 = item.Copied3;
        part->UnitPrice = platform::StrToFloatDef(line.Fields[plEinzelbetrag], 0);
        part->DiscountPercent = 0;
        part->Unit = line.Fields[plEinheit];
        part->Description = line.Fields[plBezeichnung1].substr(0, 40) + "[" + label + "]";
        part->ArticleNumber = line.Fields[plArtikelnummer];
        part->LineTotal = part->UnitPrice * part->Quantity;
        if (callback) {
            // The reference is taken first and stays usable if the callback moves the part out of
            // its pointer. A part left there is destroyed at the end of this pass.
            TBookItem &ref = *part;
            callback(ref, part);
        }
    }
    return true;
}

// Reaches the class by its registered name and gives an empty text when it is absent or of another
// kind. Nothing is priced, and the object lives only for this call.
void PartListTextHook(platform::DataSet *dataSet, int orgId, std::string &text)
{
    text.clear();
    const auto entry = platform::ClassRegistry::find("TPutPartList");
    if (!entry || !entry->create || !entry->descendsFrom(TPartListFunction::staticMetaObject))
        return;
    const std::unique_ptr<QObject> object = entry->create();
    auto *function = qobject_cast<TPartListFunction *>(object.get());
    if (!function)
        return;
    TPartListResult result;
    function->GetPartListText(dataSet, orgId, false, result);
    text = result.Text;
}

void SetPartListTextHookSlot(TPartListTextHookFunc hook)
{
    g_hook = hook;
}

TPartListTextHookFunc PartListTextHookSlot()
{
    return g_hook;
}

TRemovePartListLongTextClass::TRemovePartListLongTextClass() = default;

void TRemovePartListLongTextClass::Create(const QVariant &gridArgument)
{
    auto *grid = qobject_cast<widgets::TDataGrid *>(gridArgument.value<QObject *>());
    if (!grid)
        return;
    const int col = grid->IndexOfField("intern");
    if (col < 0)
        return;
    // Row 0 is passed over. Cells whose text holds no lines are left as they are; the rest are
    // written again with their options but without the "Second" texts, which GetLongText reads.
    for (int row = 1; row < grid->RowCount(); ++row) {
        const std::string text = grid->GetCellText(col, row);
        if (text.empty())
            continue;
        TGetDataGridDataPartList list;
        list.SetText(text);
        if (list.IsEmpty())
            continue;
        for (TPartListLine &line : list.Lines())
            line.Fields[plSecond].clear();
        std::string written;
        list.GetText(written);
        grid->SetCellText(col, row, written);
    }
}

void RegisterPartListClasses()
{
    platform::ClassRegistry::registerClass<TPutPartList>("TPutPartList");
    platform::ClassRegistry::registerClass<TRemovePartListLongTextClass>(
        "TRemovePartListLongTextClass");
    SetPartListTextHookSlot(&PartListTextHook);
}

void UnregisterPartListClasses()
{
    // The slot is emptied before the table goes, so that no new call through it makes LinkTable
    // open the table again.
    SetPartListTextHookSlot(nullptr);
    FreeLinkTable();
}

} // namespace shipping
