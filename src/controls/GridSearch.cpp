/*
 * Adds type-ahead search and clickable titles to a database grid by filtering its events. A
 * keystroke goes from eventFilter to AutoSearchKey, which first offers it to a finder dialog, then
 * builds the search text, converts it to the field's type and moves the data set to the match. The
 * text typed so far lives only in the bubble window, so closing the bubble resets the search; a
 * timer does that when typing pauses. Mouse presses and releases on the viewport are paired to
 * tell a title click from a drag.
 */
#include "controls/GridSearch.h"

#include "controls/ColSelectFrm.h"
#include "controls/EditTools.h"
#include "controls/GridFinder.h"
#include "controls/MessageWindow.h"
#include "controls/TI_CustomDBGrid.h"
#include "platform/ClassRegistry.h"
#include "platform/Cp1252.h"
#include "platform/DataSetField.h"
#include "platform/FormatSettings.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

namespace widgets {

namespace {

// The cell column of the last search keystroke, shared by all grids: typing into another
// column starts a new search.
int g_lastSearchColumn = -1;

// CR LF, a lone CR and a lone LF each count as one break. Blank lines in between are kept, but a
// break at the very end adds none: "A\r\n\r\nB\r\n" gives "A", "" and "B". An empty text gives no
// lines.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string> &lines, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (i > from)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

} // namespace

// The grid holds the search object as a direct child, so repeated calls find the same one and it
// is destroyed with the grid.
TDBGridSearch &TDBGridSearch::Of(TI_CustomDBGrid &grid)
{
    if (auto *existing = grid.findChild<TDBGridSearch *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TDBGridSearch(grid);
}

TDBGridSearch::TDBGridSearch(TI_CustomDBGrid &grid) : QObject(&grid), m_grid(grid)
{
    // Both filters are needed: keys and focus are watched on the grid, the mouse on its viewport.
    grid.installEventFilter(this);
    grid.viewport()->installEventFilter(this);
}

TDBGridSearch::~TDBGridSearch()
{
    StopTimer();
    delete m_bubble.data();
}

TI_MessageWindow *TDBGridSearch::SearchBubble() const
{
    return m_bubble;
}

void TDBGridSearch::StopTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void TDBGridSearch::CloseSearch()
{
    StopTimer();
    if (m_bubble) {
        m_bubble->CancelHideTimer();
        m_bubble->ClosePopup();
        // This discards the search text too. Nothing resets m_bubble by hand: ShowBubble counts on
        // it being null once its window is deleted.
        delete m_bubble.data();
    }
}

void TDBGridSearch::SearchTimeout()
{
    CloseSearch();
}

void TDBGridSearch::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        SearchTimeout();
}

// False means the text is no value for the field's type; AutoSearchKey then skips the locate but
// still shows the text, so typing can go on. A Boolean field accepts any text: whatever is not
// "True" or "1" searches for "False".
bool TDBGridSearch::ConvertValue(const platform::DataSetField &field, const std::string &text,
                                 std::string &value) const
{
    using platform::FieldKind;
    switch (field.kind()) {
    case FieldKind::String:
        value = text;
        // At most 51 characters remain here: the raised first one and up to 50 more.
        if (m_grid.FirstCharUpperAdress && !value.empty())
            value = std::string(1, platform::Cp1252::upper(value[0])) + value.substr(1, 50);
        return true;
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        if (!IsIntegerText(text))
            return false;
        value = text;
        return true;
    case FieldKind::Boolean:
        value = platform::Cp1252::sameText(text, "True") || text == "1" ? "True" : "False";
        return true;
    case FieldKind::Float:
        if (!IsNumberText(text))
            return false;
        value = text;
        return true;
    case FieldKind::Currency:
        if (!IsNumberWithinDecimals(text, platform::formatSettings().currencyDecimals))
            return false;
        value = text;
        return true;
    case FieldKind::Date:
    case FieldKind::DateTime: {
        std::string normalized;
        if (!NormalizeDateText(text, normalized, false))
            return false;
        value = text;
        return true;
    }
    default:
        return false;
    }
}

void TDBGridSearch::ShowBubble(const std::string &text)
{
    const platform::Rect cell = m_grid.CellRect(m_grid.Col(), m_grid.Row());
    // Aims at the middle of the cell's width, 17 pixels below its top: a cell from 100 to 180 with
    // top 40 gives (140, 57), then mapped to the screen.
    const QPoint middle = m_grid.viewport()->mapToGlobal(
        QPoint((cell.Left + cell.Right) / 2, cell.Top + 17));
    if (!m_bubble) {
        auto *bubble = new TI_MessageWindow(&m_grid);
        bubble->ClosePopup();
        bubble->SetAutoHide(true);
        bubble->SetHideDelay(SearchDelay);
        bubble->SetAlignment(paScreen);
        bubble->SetShape(2);
        if (m_grid.Images() && m_grid.Images()->Count() > 0) {
            bubble->SetGlyph(m_grid.Images()->Image(0));
            bubble->SetKind(2);
        } else {
            bubble->SetKind(0);
        }
        m_bubble = bubble;
    }
    m_bubble->SetText(text);
    m_bubble->SetPopupRect(middle.x(), middle.y(), m_bubble->width(), m_bubble->height());
    m_bubble->Popup();
}

// False means that no finder applies. True says only that one was tried: result may still be
// empty, and key may have been replaced by the one the finder handed back.
bool TDBGridSearch::RunFinder(char &key, std::string &result, std::string &caption,
                              std::string &keyField)
{
    platform::DataSet *ds = m_grid.DataSet();
    platform::DataSetField *field = m_grid.SelectedField();
    if (!OnEditorGetConvert || !ds || !field)
        return false;
    std::string showValues;
    std::string keyValues;
    OnEditorGetConvert(*ds, showValues, keyValues, field);
    if (showValues.empty())
        return false;
    std::vector<std::string> keyLines = splitLines(keyValues);
    if (!keyLines.empty()) {
        keyField = keyLines.front();
        keyLines.erase(keyLines.begin());
    } else {
        keyField = field->fieldName();
    }
    std::vector<std::string> showLines = splitLines(showValues);
    // showValues is not empty here, so there is at least one line to read. The lines after the
    // class name become the finder's LinesText.
    const std::string className = showLines.front();
    auto registered = platform::ClassRegistry::find(className);
    if (!registered || !registered->descendsFrom(TFCustomGridFinder::staticMetaObject))
        return false; // not registered: the ordinary search runs
    try {
        // The text typed so far goes with the bubble, so a finder that gives no result leaves the
        // ordinary search to begin afresh.
        CloseSearch();
        std::unique_ptr<QObject> object = registered->create();
        auto *finder = qobject_cast<TFCustomGridFinder *>(object.get());
        if (!finder)
            return false;
        const platform::Rect cell = m_grid.CellRect(m_grid.Col(), m_grid.Row());
        const QPoint corner = m_grid.viewport()->mapToGlobal(cell.TopLeft());
        finder->ShowLeft = corner.x();
        finder->ShowTop = corner.y();
        finder->Param = className;
        finder->LinesText = joinLines(showLines, 1);
        finder->SortFieldName = field->fieldName();
        finder->Key = key == ' ' ? 0 : static_cast<unsigned char>(key);
        finder->exec();
        key = static_cast<char>(finder->TakeKey());
        result = finder->Result1;
        caption = finder->Result2;
    } catch (...) {
        // a failing finder leaves the ordinary search
    }
    return true;
}

// The key is checked before text is looked at: 0, Tab and Return are ignored and Escape ends the
// search even when a text is given.
void TDBGridSearch::AutoSearchKey(char key, const std::string &text)
{
    if (key == 0 || key == '\t' || key == '\r' || !m_grid.DataSet())
        return;
    // Stopped first, so that the old timer cannot end the search while a finder is open; the last
    // line starts a new one.
    StopTimer();
    if (key == 27) {
        CloseSearch();
        return;
    }
    std::string result;
    std::string caption;
    platform::DataSetField *field = m_grid.SelectedField();
    if (field) {
        std::string keyField;
        if (RunFinder(key, result, caption, keyField)) {
            if (key == 27) {
                CloseSearch();
                return;
            }
            if (!keyField.empty() && OnLocate) {
                // Preset to true, unlike in the ordinary search below: an OnLocate that leaves
                // handled alone ends the step here, and one that sets it to false lets the
                // ordinary search go on with the result.
                bool handled = true;
                OnLocate(*m_grid.DataSet(), keyField, result, {true, true}, handled, caption);
                if (handled)
                    return;
            }
        }
    }
    std::string search;
    if (!result.empty()) {
        CloseSearch();
        search = result;
    } else {
        // Extends what the bubble shows: "Mei" and the key "e" give "Meie", while Backspace on "M"
        // leaves nothing and closes the search. Codes below 42 other than the space, such as "("
        // with 40, add nothing and close it as well. The unsigned cast lets umlauts through where
        // char is signed.
        const std::string shown = m_bubble ? m_bubble->Text() : std::string();
        if (!text.empty())
            search = text;
        else if (key == 8)
            search = shown.empty() ? std::string() : shown.substr(0, shown.size() - 1);
        else if (key == ' ' || static_cast<unsigned char>(key) >= 42)
            search = shown + key;
        if (search.empty()) {
            CloseSearch();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Active only if the wait cursor was set above, that is without a finder result; the
    // destructor restores it even when an exception leaves the method.
    struct RestoreCursor
    {
        bool active;
        ~RestoreCursor()
        {
            if (active)
                QApplication::restoreOverrideCursor();
        }
    } restore{result.empty()};
    if (field) {
        std::string value;
        if (ConvertValue(*field, search, value)) {
            try {
                bool handled = false;
                if (OnLocate)
                    OnLocate(*m_grid.DataSet(), field->fieldName(), value, {true, true}, handled,
                             search);
                // A locate that finds nothing without raising leaves the new text in the bubble.
                if (!handled)
                    m_grid.DataSet()->locate(field->fieldName(), value, {true, true});
            } catch (...) {
                // a failed locate keeps the text the bubble showed
                if (m_bubble)
                    search = m_bubble->Text();
            }
        }
    }
    ShowBubble(search);
    m_timerId = startTimer(SearchDelay);
}

// Without Shift the other indexed columns fall back to idxNone; with Shift they keep their style.
// OnTitleClick is called for columns without an index too.
void TDBGridSearch::GroupItemClick(Qt::KeyboardModifiers shift, int column)
{
    TColumn *clicked = m_grid.Columns().Items(column);
    if (!clicked)
        return;
    if (clicked->Indexed()) {
        clicked->setIndexStyle(idxDescending);
        if (!(shift & Qt::ShiftModifier)) {
            for (int i = 0; i < m_grid.Columns().Count(); ++i) {
                TColumn *other = m_grid.Columns().Items(i);
                if (other != clicked && other->Indexed() && other->IndexStyle() != idxNone)
                    other->setIndexStyle(idxNone);
            }
        }
        m_grid.InvalidateTitles();
    }
    if (OnTitleClick)
        OnTitleClick(*clicked);
}

void TDBGridSearch::ShowCustomizeDialog()
{
    ShowColumnSelector(m_grid, m_grid.LayoutName, false);
    m_grid.ApplyScrollBarStyles();
    m_grid.viewport()->update();
    if (OnAfterCustomizeDialog)
        OnAfterCustomizeDialog(m_grid);
}

// Only a search key and a right click that opens the column dialog are kept from the grid; other
// events pass on, even if they closed a search or counted as a title click.
bool TDBGridSearch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched != &m_grid)
            break;
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            CloseSearch();
            break;
        }
        if (!m_grid.AutoSearch || e->text().isEmpty()
            || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            break;
        const std::string typed = platform::Cp1252::fromQString(e->text());
        if (typed.size() != 1 || !m_grid.HasData())
            break;
        // Compared before the column is stored below; closing the bubble is what makes the new
        // column start with an empty text.
        if (m_grid.Col() != g_lastSearchColumn)
            CloseSearch();
        g_lastSearchColumn = m_grid.Col();
        AutoSearchKey(typed[0]);
        return true;
    }
    case QEvent::FocusOut:
        // Losing the focus to a popup leaves the search open.
        if (watched == &m_grid && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            CloseSearch();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (watched != m_grid.viewport())
            break;
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = e->position().toPoint();
        const GridCoord cell = m_grid.MouseCoord(p.x(), p.y());
        const bool title = cell.Y >= 0 && cell.Y < m_grid.TitleOffset()
                           && (m_grid.Options() & dgTitles);
        const int dataColumn = m_grid.GridToDataColumn(cell.X);
        const bool dataTitle = title && dataColumn >= 0 && dataColumn < m_grid.Columns().Count();
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressedTitle = dataTitle && e->button() == Qt::LeftButton ? dataColumn : -1;
            m_pressPoint = p;
            if (dataTitle && e->button() == Qt::RightButton && m_grid.UseCustomizeDialog) {
                ShowCustomizeDialog();
                return true;
            }
            break;
        }
        // a click, not a drag of the title, sets the index arrows
        const int pressed = m_pressedTitle;
        m_pressedTitle = -1;
        // The release must hit the title that was pressed, at most 5 pixels away, across and down
        // added: from (100, 8) to (103, 10) is 5 and a click, to (104, 10) is 6 and a drag.
        if (e->button() == Qt::LeftButton && dataTitle && pressed == dataColumn
            && (p - m_pressPoint).manhattanLength() <= 5 && (m_grid.Options() & dgTitleClicked))
            GroupItemClick(e->modifiers(), dataColumn);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
