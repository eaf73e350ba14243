#pragma once

#include "controls/popups/PopupListBox.h"
#include "platform/paint/CanvasRect.h"
#include "ui/SuggestStore.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QKeyEvent;
class QPainter;
class QRect;

namespace platform {
class Canvas;
}

namespace widgets {

class TSuggestListBox;

// The hosting program's editor of a list's lines: true when the user changed them.
class TSuggestEditor
{
public:
    virtual ~TSuggestEditor() = default;
    virtual bool Edit(
        TSuggestListBox *box, std::vector<std::string> &lines, bool flag2, bool flag1, bool &shared)
        = 0;
};

// Where the lists are kept: empty = the program folder; without a prefix nothing is read or
// written and the lists live in memory only.
extern std::string SuggestFolder;
extern std::string SuggestFilePrefix;
// Replaces the prefix test of the search when set: (entry, search text) -> offered.
using TSuggestMatchFunc = std::function<bool(const std::string &entry, const std::string &search)>;
extern TSuggestMatchFunc SuggestMatchFunc;

// A..Z and the capital umlauts lower-cased, every other byte as it is.
std::string LowerCaseGerman(std::string_view text);

// Word completion for a line edit, a plain-text edit or a rich edit: the word before the caret
// is looked up in the list's earlier entries and the matches are offered in a popup list under
// the caret. The box watches the edit through an event filter and passes on whatever it does
// not use; each list has a number and a file of its own, and boxes on one number share it.
class TSuggestListBox : public QObject
{
    Q_OBJECT

public:
    explicit TSuggestListBox(QObject *owner = nullptr);
    ~TSuggestListBox() override;

    // QLineEdit, QTextEdit or QPlainTextEdit (subclasses too); other widgets are not hooked.
    void AttachTo(QWidget *edit);
    QWidget *Edit() const { return m_edit; }
    TI_PopupListBox *Popup() const { return m_popup; }
    bool IsPopupActive() const;
    void ClosePopup();
    // The list's file for ListIndex, "" without a prefix.
    std::string SuggestFileName() const;
    // The search with the selected (or whole) text, as a double click starts it.
    void DblClickSearch();

    virtual bool
    MeasureItem(int &width, platform::Canvas &canvas, int data, const std::string &text);
    virtual void AddSuggestion(const std::string &text, int data);
    virtual void PopupOpened(TI_PopupListBox *popupList);
    virtual void LoadSuggestions();
    virtual void SaveSuggestions();
    virtual void ClearSuggestions();
    virtual void InsertSuggestion(QWidget *edit, const std::string &text, int data);
    virtual void FormatItem(std::string &typed, std::string &rest, int data);
    virtual bool DrawItem(platform::Canvas &canvas,
                          int index,
                          int data,
                          bool selected,
                          const platform::Rect &rect,
                          const std::string &text);

    std::unique_ptr<TSuggestEditor> SuggestEditor;
    bool Shared = true;
    bool WholeText = false;
    std::string LegacyFileName;
    int PopupWidth = 0;
    int WordStart = 0;
    int WordLength = 0;
    bool InBatch = false;
    bool Clearing = false;
    bool PopupShown = false;
    bool EnterPending = false;
    bool DblClickPopup = false;
    bool F2Popup = false;
    bool AllowEmptySearch = false;
    int ItemHeight = 0;
    int ListIndex = -1;
    std::string SearchText;
    // Below 1 counts as 3.
    int MinWordLength = 0;
    bool Flag1 = false;
    bool Flag2 = false;
    bool IgnoreMouseDown = false;
    int StoredCount = 0;
    TSuggestStore Store;
    bool Loaded = false;

    // The entries shown in the popup, in its order.
    const std::vector<TSuggestStore::Entry> &Shown() const { return m_shown; }
    int EffectiveMinWordLength() const { return MinWordLength < 1 ? 3 : MinWordLength; }

    // The menu items added to the edit's context menu while an editor is set.
    void EditSuggestionsManually();
    void TakeSelectionAsSuggestion();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void detach();
    void textChanged();
    bool keyPress(QKeyEvent *event);
    void runSearch(const std::string &text);
    void createPopup();
    void showPopup();
    void pick();
    void drawSuggestion(int index, QPainter &painter, const QRect &rect, bool selected);
    bool contextMenu(QEvent *event);

    QPointer<QWidget> m_edit;
    QPointer<QWidget> m_viewport;
    QPointer<TI_PopupListBox> m_popup;
    std::vector<TSuggestStore::Entry> m_shown;
    std::string m_foldedSearch;
    bool m_picking = false;
    bool m_inDblClick = false;
};

// Adds the lines of Text as entries (whole lines of at least 4 characters).
void AddTextAsSuggestions(TSuggestListBox *box, std::string_view text);
// Fills the list from lines, emptied and saved empty first with ClearFirst; whole lines or
// their words. Nothing while the popup is open.
void ReplaceSuggestions(TSuggestListBox *box,
                        const std::vector<std::string> &lines,
                        bool clearFirst,
                        int minLength,
                        bool wholeLines);
// The other boxes on the same list read it again.
void ReloadOtherSuggestLists(TSuggestListBox *box);
// Every box alive, in creation order.
std::vector<TSuggestListBox *> SuggestListBoxes();

// Above this size a saved list is deleted: it must not grow without end.
inline constexpr long long MaxSuggestFileSize = 12582912;

} // namespace widgets
