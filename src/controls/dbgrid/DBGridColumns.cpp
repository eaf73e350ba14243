/*
 * Owns a grid's columns and tells the grid when they change. Changes go through Update, which
 * calls the grid's columnsUpdate or, between BeginUpdate and EndUpdate, only sets a flag that the
 * last EndUpdate turns into a single notification. Adding a column outside such a bracket relies
 * on the grid's BeginLayout and EndLayout instead. Whether the collection counts as customized or
 * default follows from the stored flag of its first column.
 */
#include "controls/dbgrid/DBGridColumns.h"

#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/FormatSettings.h"

namespace widgets {

TDBGridColumns::TDBGridColumns(TI_CustomDBGrid *grid, ColumnFactory factory)
    : m_grid(grid)
    , m_factory(std::move(factory))
{
    // An empty factory is replaced by one making plain TColumn objects, so addItem can call
    // m_factory without a test.
    if (!m_factory)
        m_factory = [](TDBGridColumns *owner) { return std::make_unique<TColumn>(owner); };
}

TDBGridColumns::~TDBGridColumns()
{
    // The columns go without telling the grid, which is being torn down or replacing them.
    m_grid = nullptr;
    m_items.clear();
}

TColumn *TDBGridColumns::Items(int index) const
{
    // Any index may be passed; one out of range gives nullptr, so callers test the result and not
    // the index.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

int TDBGridColumns::IndexOf(const TColumn *column) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<std::size_t>(i)].get() == column)
            return i;
    return -1;
}

TColumn *TDBGridColumns::addItem(bool stored)
{
    // Inside BeginUpdate the layout waits for EndUpdate, so that columns added one by one are
    // laid out (and fitted) once, all together.
    if (m_updateCount > 0) {
        m_items.push_back(m_factory(this));
        m_items.back()->setStored(stored);
        m_changedWhileUpdating = true;
        return m_items.back().get();
    }
    // The layout lock holds until the column is in the collection; its end lays the grid out.
    if (m_grid)
        m_grid->BeginLayout();
    m_items.push_back(m_factory(this));
    TColumn *column = m_items.back().get();
    column->setStored(stored);
    if (m_grid)
        m_grid->EndLayout();
    return column;
}

TColumn *TDBGridColumns::Add()
{
    return addItem(true);
}

TColumn *TDBGridColumns::InternalAdd()
{
    return addItem(false);
}

void TDBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    Update(nullptr);
}

void TDBGridColumns::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Update(nullptr);
}

void TDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // The target is the final position, since the item is taken out before it goes back in: moving
    // 0 to 2 in A B C gives B C A.
    auto item = std::move(m_items[static_cast<std::size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    Update(nullptr);
}

TDBGridColumnsState TDBGridColumns::State() const
{
    // Only the first column is asked, and an empty collection counts as Default.
    return (!m_items.empty() && m_items.front()->IsStored()) ? TDBGridColumnsState::Customized
                                                             : TDBGridColumnsState::Default;
}

void TDBGridColumns::setState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    if (state == TDBGridColumnsState::Customized)
        RebuildColumns();
    else
        Clear();
}

void TDBGridColumns::RebuildColumns()
{
    platform::DataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    if (!ds) {
        Clear();
        return;
    }
    // The layout lock encloses the update bracket, so the notification sent by EndUpdate reaches
    // the grid while its layout is still held back.
    m_grid->BeginLayout();
    BeginUpdate();
    m_items.clear();
    TCallBackRebuildColRC record;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        platform::DataSetField &field = ds->fieldAtPosition(i);
        if (!OnRebuildColumn) {
            Add()->setFieldName(field.fieldName());
            continue;
        }
        record.WidthText.clear();
        OnRebuildColumn(field, record);
        // An empty caption leaves the field out just as "hide" does.
        if (record.Caption.empty() || record.WidthText == "hide")
            continue;
        TColumn *column = Add();
        column->setFieldName(field.fieldName());
        column->Title().setCaption(record.Caption);
        // With a client width of 800, "25" gives 200 pixels, while "-60" gives 60. Text that is
        // not a number yields 0 and is itself measured in the column's font, so it serves as a
        // sample of the widest content. Empty text leaves the width alone.
        const int w = static_cast<int>(platform::StrToIntDef(record.WidthText, 0));
        if (w > 0) {
            column->SetWidth(m_grid->viewport()->width() * w / 100);
        } else if (w < 0) {
            column->SetWidth(-w);
        } else if (!record.WidthText.empty()) {
            platform::Canvas canvas;
            canvas.font().Assign(column->Font());
            column->SetWidth(canvas.TextWidth(record.WidthText));
        }
    }
    EndUpdate();
    m_grid->EndLayout();
}

void TDBGridColumns::BeginUpdate()
{
    ++m_updateCount;
}

void TDBGridColumns::EndUpdate()
{
    // The count is tested first so that a surplus EndUpdate cannot take it below zero. The flag is
    // cleared before Update, so changes made during the notification are recorded anew.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        Update(nullptr);
    }
}

void TDBGridColumns::Update(TColumn *item)
{
    if (!m_grid)
        return;
    // The single item is not remembered; EndUpdate later reports nullptr, which stands for all
    // columns.
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    m_grid->columnsUpdate(item);
}

} // namespace widgets
