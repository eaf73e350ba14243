/*
 * Adds type-to-search, the popup of marked rows and the column dialog to a grid by filling the
 * grid's hooks. A typed key passes from KeyTyped to AutoSearchKey, which first offers it to a
 * registered finder dialog and otherwise extends the text shown in a bubble. The text is converted
 * to suit the selected field, located in the data set and shown again. The bubble is thus the
 * memory of the search: when the timer or another column closes it, the next key starts afresh.
 */
#include "controls/dbgrid/GridSearch.h"

#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/GridFinder.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "controls/edits/EditTools.h"
#include "controls/popups/ClipPopup.h"
#include "controls/popups/MessageWindow.h"
#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QTimerEvent>

namespace widgets {

namespace {

// The cell column of the last search keystroke, shared by all grids: typing into another
// column starts a new search.
int g_lastSearchColumn = -1;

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

TDBGridSearch &TDBGridSearch::Of(TI_CustomDBGrid &grid)
{
    if (auto *existing = grid.findChild<TDBGridSearch *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The constructor makes the grid its parent, so the grid deletes the object and later calls
    // find it again.
    return *new TDBGridSearch(grid);
}

TDBGridSearch::TDBGridSearch(TI_CustomDBGrid &grid)
    : QObject(&grid)
    , m_grid(grid)
{
    grid.OnAutoSearchKey = [this](char key, Qt::KeyboardModifiers shift) { KeyTyped(key, shift); };
    grid.OnRightClickSearch = [this] { RightClickSearch(); };
    grid.OnCloseSearchWindow = [this] { CloseSearch(); };
    grid.OnCustomize = [this] { ShowCustomizeDialog(); };
    grid.OnMarkerTitleClick = [this] {
        if (m_grid.ClipPopupOpen())
            CloseClipPopup();
        else
            ShowClipPopup();
    };
    grid.OnCloseClipPopup = [this] { CloseClipPopup(); };
    grid.ClipPopupKey = [this](int key) {
        // Without a popup the key goes to CloseClipPopup as well, which resets the grid's open
        // flag.
        if (key == Qt::Key_Escape || !m_clipPopup) {
            CloseClipPopup();
            return;
        }
        // sendEvent delivers at once, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_clipPopup, &press);
    };
}

void TDBGridSearch::KeyTyped(char key, Qt::KeyboardModifiers shift)
{
    // Compared before the column is stored, so text typed in one column is not continued in
    // another.
    if (m_grid.Col() != g_lastSearchColumn)
        CloseSearch();
    g_lastSearchColumn = m_grid.Col();
    std::string text;
    if (shift & Qt::ControlModifier) {
        // with Ctrl the clipboard is the search text
        text = platform::Cp1252::fromQString(QApplication::clipboard()->text().trimmed().left(20));
        if (text.empty())
            return;
    }
    AutoSearchKey(key, text);
}

void TDBGridSearch::RightClickSearch()
{
    platform::DataSet *ds = m_grid.DataSet();
    platform::DataSetField *field = m_grid.SelectedField();
    if (!OnEditorGetConvert || !ds || !field)
        return;
    std::string showValues;
    std::string keyValues;
    // The values only tell whether a list exists; RunFinder asks for them again.
    OnEditorGetConvert(*ds, showValues, keyValues, field);
    // a lookup list for this field: its finder opens as if a blank had been typed
    if (!showValues.empty())
        KeyTyped(' ', Qt::NoModifier);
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
        // The other methods rely on m_bubble reading as null from here on: ShowBubble then builds
        // a new bubble, and the search text starts empty.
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

// False means that the text does not suit the field's kind. AutoSearchKey then skips the locate
// but still shows the text, so the user can go on typing.
bool TDBGridSearch::ConvertValue(const platform::DataSetField &field,
                                 const std::string &text,
                                 std::string &value) const
{
    using platform::FieldKind;
    switch (field.kind()) {
    case FieldKind::String:
        value = text;
        // "meier" becomes "Meier"; on this path the value is also cut to 51 characters, the first
        // one plus 50.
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
        // No text is refused here: "True" and "1" give True, anything else, even "T", gives False.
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
    const QPoint middle
        = m_grid.viewport()->mapToGlobal(QPoint((cell.Left + cell.Right) / 2, cell.Top + 17));
    // These settings are made once per bubble, so a changed SearchDelay affects its hide delay
    // only after the bubble was closed and built again.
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

// Returns false when no finder applies and the caller goes straight to the ordinary search. True
// means that one was started, even if it failed; key then holds what the finder left, 27 after a
// cancel.
bool TDBGridSearch::RunFinder(char &key,
                              std::string &result,
                              std::string &caption,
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
    std::vector<std::string> keyLines = core::TextToLines(keyValues);
    // The first line of the key values names the field to locate in; without any lines the
    // selected field itself is used.
    if (!keyLines.empty()) {
        keyField = keyLines.front();
        keyLines.erase(keyLines.begin());
    } else {
        keyField = field->fieldName();
    }
    std::vector<std::string> showLines = core::TextToLines(showValues);
    // The first line of the show values is the class name of the finder, and the lines after it
    // are its data.
    const std::string className = showLines.front();
    auto registered = platform::ClassRegistry::find(className);
    // Checked on the registered class, so an object of an unsuitable class is not even created.
    if (!registered || !registered->descendsFrom(TFCustomGridFinder::staticMetaObject))
        return false; // not registered: the ordinary search runs
    try {
        // The bubble has to go before exec, which blocks here while the finder is open.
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
        // A blank only opens the finder and is passed as 0. The cast keeps characters above 127
        // positive: code 228 stays 228 where a signed char would give -28.
        finder->Key = key == ' ' ? 0 : static_cast<unsigned char>(key);
        finder->exec();
        // Has to be read after exec, since done() sets the 27 of a cancelled finder.
        key = static_cast<char>(finder->TakeKey());
        result = finder->Result1;
        caption = finder->Result2;
    } catch (...) {
        // a failing finder leaves the ordinary search
        qCWarning(lcWidgets) << "The finder" << platform::Cp1252::toQString(className) << "of grid"
                             << m_grid.objectName()
                             << "failed:" << platform::currentExceptionText();
    }
    return true;
}

void TDBGridSearch::AutoSearchKey(char key, const std::string &text)
{
    // Tab and Enter leave before the timer is stopped, so an open bubble still times out.
    if (key == 0 || key == '\t' || key == '\r' || !m_grid.DataSet())
        return;
    // Stopped before anything else, so the old delay cannot close the bubble during a finder, and
    // only one timer runs at a time.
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
                // Starts as true, unlike in the ordinary search below: a handler that leaves it
                // alone ends the search here, while there the grid's own locate still runs.
                bool handled = true;
                OnLocate(*m_grid.DataSet(), keyField, result, {true, true}, handled, caption);
                if (handled)
                    return;
            }
        }
    }
    std::string search;
    // A finder's result replaces the typed text altogether, so the old bubble is dropped first.
    if (!result.empty()) {
        CloseSearch();
        search = result;
    } else {
        const std::string shown = m_bubble ? m_bubble->Text() : std::string();
        // With "Me" in the bubble, "i" gives "Mei" and backspace gives "M". Backspace on a single
        // character leaves nothing, which closes the search.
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
    // Gives the cursor back on every way out of the function. The flag has to match the branch
    // above, because the wait cursor is set only when there is no finder result.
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
                // The handler gets the first chance; the data set's own locate runs only if
                // handled is still false.
                if (OnLocate)
                    OnLocate(*m_grid.DataSet(),
                             field->fieldName(),
                             value,
                             {true, true},
                             handled,
                             search);
                if (!handled)
                    m_grid.DataSet()->locate(field->fieldName(), value, {true, true});
            } catch (...) {
                // a failed locate keeps the text the bubble showed
                qCWarning(lcWidgets)
                    << "Locating" << platform::Cp1252::toQString(value) << "in field"
                    << platform::Cp1252::toQString(field->fieldName())
                    << "failed:" << platform::currentExceptionText();
                // Going back to the old text keeps the failing key from becoming part of the next
                // search.
                if (m_bubble)
                    search = m_bubble->Text();
            }
        }
    }
    ShowBubble(search);
    // Each key starts the full delay again, and timerEvent closes the search when it runs out.
    m_timerId = startTimer(SearchDelay);
}

void TDBGridSearch::IndexTitleClick(Qt::KeyboardModifiers shift, int column)
{
    TColumn *clicked = m_grid.Columns().Items(column);
    if (!clicked)
        return;
    if (clicked->Indexed()) {
        clicked->setIndexStyle(idxDescending);
        // A plain click leaves the clicked column as the only one with an index style; with Shift
        // the other columns keep theirs.
        if (!(shift & Qt::ShiftModifier)) {
            for (int i = 0; i < m_grid.Columns().Count(); ++i) {
                TColumn *other = m_grid.Columns().Items(i);
                if (other != clicked && other->Indexed() && other->IndexStyle() != idxNone)
                    other->setIndexStyle(idxNone);
            }
        }
        m_grid.InvalidateTitles();
    }
}

TDBClipPopup *TDBGridSearch::ClipPopup() const
{
    return m_clipPopup;
}

void TDBGridSearch::ShowClipPopup()
{
    // The popup is built once and reused, so it is closed and filled anew each time it is opened.
    if (!m_clipPopup)
        m_clipPopup = new TDBClipPopup(&m_grid);
    TDBClipPopup *popup = m_clipPopup;
    m_grid.setClipPopupOpen(true);
    const platform::Rect cell = m_grid.GetCellRect(0, 0);
    const QPoint corner = m_grid.viewport()->mapTo(&m_grid, QPoint(cell.Left, cell.Bottom));
    popup->ClosePopup();
    TBookmarkList &marks = m_grid.MarkedRows();
    // Of 25 marks the first 20 are listed and Fill gets 19 as its last argument; without marks it
    // gets -1.
    const int count = std::min(20, marks.Count());
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        texts.push_back(marks.Texts(i));
    popup->Fill(texts, count - 1);
    popup->SetPopupRect(corner.x(), corner.y(), popup->width(), popup->height());
    bool show = true;
    // The handler sees the popup filled and placed but not yet shown. If it clears show,
    // CloseClipPopup also takes back the open flag set above.
    if (OnClipClick)
        OnClipClick(popup, corner.x(), corner.y(), show);
    if (!show) {
        CloseClipPopup();
        return;
    }
    // Assigned after OnClipClick, so it replaces a button handler set there.
    popup->OnButtonClick = [this](TI_EditButton *button) { ClipButtonClick(button); };
    popup->Popup();
}

void TDBGridSearch::CloseClipPopup()
{
    m_grid.setClipPopupOpen(false);
    if (m_clipPopup)
        m_clipPopup->ClosePopup();
}

void TDBGridSearch::ClipButtonClick(TI_EditButton *button)
{
    try {
        CloseClipPopup();
        if (OnClipButtonClick)
            OnClipButtonClick(button);
        const int n = button ? button->Index : -1;
        TBookmarkList &marks = m_grid.MarkedRows();
        platform::DataSet *ds = m_grid.DataSet();
        // Button 0 clears the marks and button n visits mark n - 1, so button 3 goes to Items(2).
        // A null button counts as -1 and does nothing.
        if (n == 0) {
            marks.Clear();
        } else if (n > 0 && n <= marks.Count() && ds) {
            const platform::Bookmark bookmark = marks.Items(n - 1);
            // The record may have gone since it was marked, so the bookmark is tested before the
            // jump.
            if (ds->bookmarkValid(bookmark))
                ds->gotoBookmark(bookmark);
        }
    } catch (...) {
        // a mark whose record went away is not visited
        qCWarning(lcWidgets) << "Visiting marked row" << (button ? button->Index : -1) << "of grid"
                             << m_grid.objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

void TDBGridSearch::ShowCustomizeDialog()
{
    ShowColumnSelector(m_grid, m_grid.LayoutName, false);
    m_grid.ApplyScrollBarStyles();
    // update() only queues the repaint, so what OnAfterCustomizeDialog changes in the grid can
    // still be part of it.
    m_grid.viewport()->update();
    if (OnAfterCustomizeDialog)
        OnAfterCustomizeDialog(m_grid);
}

} // namespace widgets
