#pragma once

#include "platform/tables/DataSet.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;

namespace widgets {

class TFlatButton;
class TFFindInterface;

// The hits of the last full-text search as bookmarks of its data set (at most 200), and the
// stepping through them with the bar's "Vor" and "Zurück" buttons, whose states it keeps.
class TSimpleBookmarkList final
{
public:
    static constexpr int MaxHits = 200;

    TSimpleBookmarkList(TFFindInterface &owner, TFlatButton *prevButton, TFlatButton *nextButton);

    // Drops every hit; with updateButtons both step buttons are disabled.
    void Clear(bool updateButtons);
    // Stores the data set's current record unless 200 hits are stored (then false); a record
    // already stored counts as added.
    bool Add(platform::DataSet &dataSet);
    // Goes to the first hit.
    void First(platform::DataSet &dataSet);
    void Next();
    void Prev();

    int Count() const { return m_count; }
    int Current() const { return m_current; }
    const platform::Bookmark &Item(int index) const
    {
        return m_items.at(static_cast<std::size_t>(index));
    }
    platform::DataSet *DataSet() const { return m_dataSet; }

private:
    // Moves the data set to hit `index` and tells the bar; a failure to get there skips that.
    void Show(int index);
    void UpdateStepButtons();

    TFFindInterface &m_owner;
    TFlatButton *m_prev;
    TFlatButton *m_next;
    platform::DataSet *m_dataSet = nullptr;
    std::array<platform::Bookmark, MaxHits + 1> m_items{};
    int m_count = 0;
    int m_current = -1;
};

// A thin borderless bar a form places over a data set: it scans the set record by record for
// what a derived bar counts as a hit, keeps up to 200 hits to step through and reports in the
// message bubble under its search box. The base bar finds nothing.
class TFFindInterface : public QWidget
{
    Q_OBJECT

public:
    explicit TFFindInterface(QWidget *parent = nullptr);
    ~TFFindInterface() override;

    // The five operations a derived bar may replace.
    virtual void RunSearch();
    virtual void HitShown() {}
    virtual bool CanSearch() { return true; }
    virtual void AfterSearch() {}
    // Tests the data set's current record against the search text.
    virtual bool RecordMatches() { return false; }

    // The trimmed search text in Windows-1252.
    std::string SearchText() const;
    bool Searching() const { return m_running; }

    // Loads the search box's history when both names are set.
    void SetHistory(const std::string &fileName, const std::string &name);

    QComboBox *DCCfullS = nullptr;
    TFlatButton *flfinder = nullptr;
    TFlatButton *fca = nullptr;
    TFlatButton *fbprev = nullptr;
    TFlatButton *fbnext = nullptr;
    QLabel *Lbfullresult = nullptr;
    QProgressBar *fpfull = nullptr;

    bool Aborted = false;
    platform::DataSet *SearchDataSet = nullptr;
    std::unique_ptr<TSimpleBookmarkList> Hits;
    std::string HistoryFileName;
    std::string HistoryName;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DCCfullSChange();
    // True when the key was consumed.
    bool DCCfullSKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void flfinderClick();
    void fcaClick();
    void ShowResult(const std::string &text);
    // Visits every record from the first on; false when the bar was freed meanwhile.
    bool Scan(platform::DataSet &dataSet, int step);
    // Back to idle, whatever way the search ended.
    void FinishSearch(platform::DataSet &dataSet);
    // Ends the key and close watching and the busy cursor.
    void StopWatching();
    void EnableControlsAgain(platform::DataSet &dataSet);

    friend class TSimpleBookmarkList;

    bool m_running = false;
    // Lives as long as the bar; a running search holds a copy to learn of the bar's end.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_controlsDisabledByUs = false;
    bool m_busy = false;
    bool m_closeAfterSearch = false;
    QWidget *m_watchedWindow = nullptr;
};

// Registers the bar under its class name.
void RegisterFindInterface();

} // namespace widgets
