/*
 * Reads rows out of a string grid and produces their long texts with placeholders filled in.
 * GetLongText passes a row's text to the installed handler if the row carries a long-text object,
 * and otherwise to ReplaceLongTextVariables, which takes names and values from the data set of the
 * installed TLongTextVarFunc. Handler and variable source are shared by the whole process, the
 * first under a mutex, the second as an atomic pointer. One of the Create methods has to set the
 * grid first, as a null grid yields empty texts.
 */
#include "shipping/GridDataSource.h"

#include "controls/stringgrid/LongText.h"
#include "controls/stringgrid/T_StringGrid.h"
#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/Logging.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "shipping/Logging.h"

#include <atomic>
#include <mutex>

namespace shipping {

namespace {

std::mutex g_handlerMutex;
std::shared_ptr<const TGridLongTextHandler> g_handler;
// Not owned: the object registers itself in Install and withdraws in its destructor.
std::atomic<TLongTextVarFunc *> g_varFunc{nullptr};

} // namespace

void SetGridLongTextHandler(std::shared_ptr<const TGridLongTextHandler> handler)
{
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

// Returns a copy of the pointer, so the handler stays alive for the caller even if another is set
// meanwhile, and it runs with the mutex already released.
std::shared_ptr<const TGridLongTextHandler> GridLongTextHandler()
{
    std::lock_guard lock(g_handlerMutex);
    return g_handler;
}

TGetDataGridData::TGetDataGridData() = default;
TGetDataGridData::~TGetDataGridData() = default;

int TGetDataGridData::GetCount()
{
    return m_count;
}

int TGetDataGridData::GetIndex()
{
    return m_index;
}

void TGetDataGridData::SetIndex(int value)
{
    m_index = value;
}

void TGetDataGridData::GetRowKey(int row, std::string &text)
{
    text = m_grid ? m_grid->GetCellText(0, row) : std::string();
}

bool TGetDataGridData::IsPartList()
{
    return false;
}

void TGetDataGridData::GetCellText(int col, int row, const std::string &, std::string &text)
{
    text = m_grid ? m_grid->GetCellText(col, row) : std::string();
}

// The object hangs on column 0 of the row; the result is null when that cell holds none or one of
// another type.
widgets::TLongTextObject2 *TGetDataGridData::longTextObject(int row) const
{
    if (!m_grid)
        return nullptr;
    return dynamic_cast<widgets::TLongTextObject2 *>(m_grid->GetCellObject(0, row));
}

void TGetDataGridData::GetLongText(int row, std::string &text)
{
    text.clear();
    if (!m_grid)
        return;
    // The text is read under column -2, whereas the row's object comes from column 0.
    const std::string longText = m_grid->GetCellText(-2, row);
    const auto handler = GridLongTextHandler();
    widgets::TLongTextObject2 *object = longTextObject(row);
    if (handler && handler->Text && object)
        handler->Text(*object, longText, text);
    else
        ReplaceLongTextVariables(longText, text);
}

int TGetDataGridData::GetLongTextInfo(int row)
{
    const auto handler = GridLongTextHandler();
    if (!handler || !handler->Info)
        return 0;
    widgets::TLongTextObject2 *object = longTextObject(row);
    return object ? handler->Info(*object) : 0;
}

void TGetDataGridData::Create(widgets::T_StringGrid *grid,
                              const std::string &,
                              bool secondCurrency,
                              bool gross,
                              double taxRate,
                              const QVariant &,
                              const QVariant &)
{
    m_grid = grid;
    m_secondCurrency = secondCurrency;
    m_gross = gross;
    m_taxRate = taxRate;
    m_count = 0;
    // -1 stands before the first row, so no row is current yet.
    m_index = -1;
}

void TGetDataGridData::CreateForRow(widgets::T_StringGrid *grid,
                                    int,
                                    bool secondCurrency,
                                    bool gross)
{
    m_grid = grid;
    m_secondCurrency = secondCurrency;
    m_gross = gross;
    m_taxRate = 0;
    m_count = 0;
    m_index = -1;
}

// Leaves currency, gross and tax settings as they were; only the grid, count and index are set.
void TGetDataGridData::CreateForGrid(widgets::T_StringGrid *grid)
{
    m_grid = grid;
    m_count = 0;
    m_index = -1;
}

void TGetDataGridData::GetExtraText(const std::string &, std::string &result)
{
    result.clear();
}

TLongTextVarFunc::TLongTextVarFunc(platform::DataSet *dataSet,
                                   std::string nameField,
                                   std::string valueField)
    : m_dataSet(dataSet)
    , m_nameField(std::move(nameField))
    , m_valueField(std::move(valueField))
{}

TLongTextVarFunc::~TLongTextVarFunc()
{
    // A failed exchange overwrites its first argument, hence the local copy. The pointer is
    // cleared only if it still names this object: when B was installed after A, destroying A
    // leaves B in place.
    TLongTextVarFunc *self = this;
    g_varFunc.compare_exchange_strong(self, nullptr);
}

void TLongTextVarFunc::Install()
{
    g_varFunc = this;
}

TLongTextVarFunc *TLongTextVarFunc::Installed()
{
    return g_varFunc;
}

void ReplaceLongTextVariables(const std::string &text, std::string &result)
{
    // Copying first means that without a variable source the caller gets the text unchanged, and
    // after an exception the text with the replacements made so far.
    result = text;
    TLongTextVarFunc *vars = TLongTextVarFunc::Installed();
    if (!vars || !vars->DataSet())
        return;
    try {
        platform::DataSet &set = *vars->DataSet();
        platform::DataSetField &nameField = set.fieldByName(vars->NameField());
        platform::DataSetField &valueField = set.fieldByName(vars->ValueField());
        // Walks the data set's own cursor, which is left at the end. Records apply in order to the
        // growing result, so a value that itself contains a placeholder can be filled by a later
        // record.
        for (set.first(); !set.eof(); set.next()) {
            std::string name = nameField.asString();
            // Names may be stored with or without braces: both "{City}" and "City" end up
            // searching for "{City}".
            std::erase(name, '{');
            std::erase(name, '}');
            core::ReplaceAllText(result, "{" + core::Trim(name) + "}", valueField.asString());
        }
    } catch (...) {
        qCWarning(lcShipping) << "Replacing the long-text variables failed:"
                              << platform::currentExceptionText();
    }
}

// Returns whether the rule applied, not whether characters remain. With field type 1, "ABCDE" and
// count "2" give "CDE", while count "9" empties the text; both return true. A count that is zero,
// negative or not a number leaves the text alone and returns false.
bool DropLeadingChars(std::string &text, int fieldType, const std::string &countText)
{
    const std::int64_t count = platform::StrToIntDef(countText, 0);
    if (count <= 0 || (fieldType != 1 && fieldType != 5))
        return false;
    text.erase(0, std::min<std::size_t>(static_cast<std::size_t>(count), text.size()));
    return true;
}

void RegisterGridDataSource()
{
    platform::ClassRegistry::registerClass<TGetDataGridData>("TGetDataGridData");
}

} // namespace shipping
