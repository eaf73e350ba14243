#pragma once

#include "platform/tables/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

namespace platform {
class DataSetField;
}

namespace widgets {

class TColumn;
class TDBClipPopup;
class TI_CustomDBGrid;
class TI_EditButton;
class TI_MessageWindow;

// The interactive part of the data-aware grid beyond browsing: the search by typing with its
// bubble (and the hooks and registered finder it may use), the clip popup of the marked
// records, the index arrows of a title click and the column selector opened from a title. It
// takes the grid's search, clip-popup and customize hooks; one belongs to each grid (Of).
class TDBGridSearch final : public QObject
{
    Q_OBJECT
public:
    // The grid's companion, made at the first call.
    static TDBGridSearch &Of(TI_CustomDBGrid &grid);
    explicit TDBGridSearch(TI_CustomDBGrid &grid);
    ~TDBGridSearch() override;

    // One search step for a typed character (0, Tab and Enter do nothing; Esc closes; 8 is
    // Backspace), or for a complete search text.
    void AutoSearchKey(char key, const std::string &text = {});
    void CloseSearch();
    // A character typed into the grid (Ctrl held: the clipboard text is the search text);
    // typing into another column than the last keystroke starts a new search.
    void KeyTyped(char key, Qt::KeyboardModifiers shift);
    // A right click in the data area: when OnEditorGetConvert names lookup lists for the
    // current field, the search runs with a blank as the typed key.
    void RightClickSearch();
    TI_MessageWindow *SearchBubble() const;
    bool SearchTimerRunning() const { return m_timerId != 0; }
    // Ends the pause after the last keystroke as the search timer does.
    void SearchTimeout();
    static constexpr int SearchDelay = 5000;

    // The title click: an indexed column becomes descending, the others (without Shift) none.
    void IndexTitleClick(Qt::KeyboardModifiers shift, int column);
    // The bookmark popup with the first 20 marks, opened from the top-left title cell.
    void ShowClipPopup();
    void CloseClipPopup();
    void ClipButtonClick(TI_EditButton *button);
    TDBClipPopup *ClipPopup() const;
    // The column selector for this grid, then scroll bars, repaint and OnAfterCustomizeDialog.
    void ShowCustomizeDialog();

    std::function<void(platform::DataSet &,
                       const std::string &keyFields,
                       const std::string &value,
                       platform::LocateOptions,
                       bool &handled,
                       std::string &searchCaption)>
        OnLocate;
    std::function<void(platform::DataSet &,
                       std::string &showValues,
                       std::string &keyValues,
                       platform::DataSetField *selectedField)>
        OnEditorGetConvert;
    std::function<void(TI_CustomDBGrid &)> OnAfterCustomizeDialog;
    std::function<void(TDBClipPopup *, int x, int y, bool &show)> OnClipClick;
    std::function<void(TI_EditButton *)> OnClipButtonClick;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void StopTimer();
    void ShowBubble(const std::string &text);
    // The search text as a value of the field's kind; false when the text is none.
    bool ConvertValue(const platform::DataSetField &field,
                      const std::string &text,
                      std::string &value) const;
    bool RunFinder(char &key, std::string &result, std::string &caption, std::string &keyField);

    TI_CustomDBGrid &m_grid;
    QPointer<TI_MessageWindow> m_bubble;
    int m_timerId = 0;
    QPointer<TDBClipPopup> m_clipPopup;
};

} // namespace widgets
