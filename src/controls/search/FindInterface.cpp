/*
 * Runs a full-text search over a data set from a small bar and lets the user step through the
 * hits. A click or Enter leads to RunSearch, which prepares the bar and calls Scan; Scan walks the
 * records, asks RecordMatches about them and stores bookmarks in Hits, whose first entry is then
 * shown. All this happens in the GUI thread, so Scan processes pending events at intervals, and in
 * those moments the user may abort, close the window or cause the bar to be freed. m_running
 * blocks a second search, Aborted asks the scan to stop, and the shared m_alive flag tells the
 * running functions whether the bar still exists. FinishSearch undoes the preparation, or the
 * destructor does when the bar is freed in mid-scan.
 */
#include "controls/search/FindInterface.h"

#include "controls/popups/MessageBubble.h"
#include "core/SearchHistory.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Logging.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace widgets {

namespace {

// The constructor starts at the designed width and ends at the created one. At 372 the last step
// button still fits, ending at 307 + 62 = 369, while the result label starting at 376 lies outside
// until the bar is widened.
constexpr int DesignedWidth = 566;
constexpr int DesignedHeight = 36;
constexpr int CreatedWidth = 372;
const QColor StepFocusedColor(0xFF, 0xC8, 0x00); // $00C8FF

// These texts hold single bytes of code page 1252, \xE4 being the a umlaut, and need the Cp1252
// conversion before they go into a Qt label.
constexpr const char *RunningText = "Suche l\xE4uft..\r\nESC bricht ab.";
constexpr const char *NothingFoundText = "Nichts gefunden.";
constexpr const char *AbortedText = "Suche abgebrochen.";
constexpr const char *FoundSuffix = " Eintr\xE4ge gefunden.";

TFlatButton *makeButton(QWidget *parent, const char *name, const char *caption, QRect geometry)
{
    auto *button = new TFlatButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    button->setGeometry(geometry);
    return button;
}

// Lets the user's clicks in; false when the bar went away meanwhile.
bool pumpEvents(const std::shared_ptr<bool> &alive)
{
    // Callers hold their own copy of the shared pointer, so the flag can still be read after the
    // bar is freed. Once this returns false they must leave without touching a member.
    QCoreApplication::processEvents();
    return *alive;
}

} // namespace

// --- TSimpleBookmarkList

TSimpleBookmarkList::TSimpleBookmarkList(TFFindInterface &owner,
                                         TFlatButton *prevButton,
                                         TFlatButton *nextButton)
    : m_owner(owner)
    , m_prev(prevButton)
    , m_next(nextButton)
{
    // A click while the bar scans would move the data set under the scan.
    m_next->OnClick = [this](TFlatButton *) {
        if (!m_owner.Searching())
            Next();
    };
    m_prev->OnClick = [this](TFlatButton *) {
        if (!m_owner.Searching())
            Prev();
    };
    Clear(true);
}

void TSimpleBookmarkList::Clear(bool updateButtons)
{
    // The old bookmarks stay in the array; the count alone decides which entries are valid.
    // Without updateButtons the step buttons keep their state until a later call sets it.
    m_count = 0;
    m_current = -1;
    if (updateButtons) {
        m_next->setEnabled(false);
        m_prev->setEnabled(false);
    }
}

bool TSimpleBookmarkList::Add(platform::DataSet &dataSet)
{
    m_dataSet = &dataSet;
    // False means the list is full and tells Scan to stop. A duplicate returns true below, since
    // the scan can go on without storing it again.
    if (m_count >= MaxHits)
        return false;
    const platform::Bookmark bookmark = dataSet.bookmark();
    const auto end = m_items.begin() + m_count;
    if (std::find(m_items.begin(), end, bookmark) != end)
        return true;
    m_items[static_cast<std::size_t>(m_count++)] = bookmark;
    m_next->setEnabled(true);
    m_prev->setEnabled(true);
    return true;
}

void TSimpleBookmarkList::Show(int index)
{
    // Moving and showing are guarded separately: a failed move skips HitShown, and an exception
    // from either is logged instead of reaching the button's click handler.
    bool reached = false;
    try {
        reached = m_dataSet != nullptr && m_dataSet->gotoBookmark(Item(index));
    } catch (...) {
        qCWarning(lcWidgets) << "Going to search hit" << index
                             << "failed:" << platform::currentExceptionText();
    }
    if (!reached)
        return;
    try {
        m_owner.HitShown();
    } catch (...) {
        qCWarning(lcWidgets) << "Showing search hit" << index
                             << "failed:" << platform::currentExceptionText();
    }
}

void TSimpleBookmarkList::First(platform::DataSet &dataSet)
{
    m_dataSet = &dataSet;
    if (m_count > 0) {
        m_current = 0;
        Show(0);
    }
    // With three hits Next is enabled and Prev is not; with a single hit both are disabled, as
    // there is nowhere to step.
    m_next->setEnabled(m_current < m_count && m_count > 1);
    m_prev->setEnabled(m_current > 0 && m_count > 1);
}

void TSimpleBookmarkList::Next()
{
    // -1 means no hit is current yet, and stepping then counts from the first one. In an empty
    // list the index becomes 0, which is not below -1, so nothing is shown and both buttons end up
    // disabled.
    if (m_current == -1)
        m_current = 0;
    if (m_current < m_count - 1) {
        ++m_current;
        Show(m_current);
    }
    UpdateStepButtons();
}

void TSimpleBookmarkList::Prev()
{
    if (m_current == -1)
        m_current = 0;
    if (m_current > 0) {
        --m_current;
        Show(m_current);
    }
    UpdateStepButtons();
}

void TSimpleBookmarkList::UpdateStepButtons()
{
    // With three hits, index 2 disables Next because 2 is not below 2, and index 0 disables Prev.
    m_next->setEnabled(m_current < m_count - 1);
    m_prev->setEnabled(m_current > 0);
}

// --- TFFindInterface

TFFindInterface::TFFindInterface(QWidget *parent)
    : QWidget(parent, parent != nullptr ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FFindInterface"));
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(11);
    setFont(formFont);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, clBtnFace());
    // The face is the suite's own; the result text must stay readable on it in a dark theme.
    face.setColor(QPalette::WindowText, ReadableTextOn(clBtnFace(), clWindowText()));
    setPalette(face);
    resize(DesignedWidth, DesignedHeight);

    DCCfullS = new QComboBox(this);
    DCCfullS->setObjectName(QStringLiteral("DCCfullS"));
    DCCfullS->setGeometry(4, 2, 141, 21);
    DCCfullS->setEditable(true);
    DCCfullS->setInsertPolicy(QComboBox::NoInsert);
    DCCfullS->setMaxVisibleItems(20);
    DCCfullS->setFrame(false);
    DCCfullS->lineEdit()->setPlaceholderText(QStringLiteral("Suchbegriff eingeben F3"));
    DCCfullS->view()->setMinimumWidth(200);
    DCCfullS->setAccessibleName(QStringLiteral("Suchbegriff"));
    DCCfullS->lineEdit()->setAccessibleName(QStringLiteral("Suchbegriff"));

    fca = makeButton(this, "fca", "Abbrechen", QRect(148, 2, 93, 26));
    fca->setEnabled(false);
    flfinder = makeButton(this, "flfinder", "&Volltextsuche", QRect(148, 2, 93, 26));
    flfinder->setLayout(TFlatButton::blGlyphLeft);
    flfinder->setEnabled(false);
    // The caption is split after \xFC because c is a hex digit and would otherwise be read as part
    // of the escape.
    fbprev = makeButton(this,
                        "fbprev",
                        "Zur\xFC"
                        "ck",
                        QRect(243, 2, 62, 26));
    fbprev->setColorFocused(StepFocusedColor);
    fbnext = makeButton(this, "fbnext", "Vor", QRect(307, 2, 62, 26));
    fbnext->setLayout(TFlatButton::blGlyphRight);
    fbnext->setMargin(4);
    fbnext->setSpacing(9);
    fbnext->setColorFocused(StepFocusedColor);
    fca->lower(); // behind the search button until a search runs

    Lbfullresult = new QLabel(QStringLiteral("          "), this);
    Lbfullresult->setObjectName(QStringLiteral("Lbfullresult"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    arial.setBold(true);
    Lbfullresult->setFont(arial);
    Lbfullresult->move(376, 4);
    Lbfullresult->adjustSize();

    fpfull = new QProgressBar(this);
    fpfull->setObjectName(QStringLiteral("fpfull"));
    fpfull->setGeometry(4, 23, 141, 5);
    fpfull->setRange(0, 100);
    fpfull->setValue(0);
    fpfull->setTextVisible(false);
    QPalette bar = fpfull->palette();
    bar.setColor(QPalette::Highlight, Qt::red);
    fpfull->setPalette(bar);
    fpfull->setAccessibleName(QStringLiteral("Suchfortschritt"));

    setTabOrder(DCCfullS, flfinder);
    // The combo box and its inner line edit are separate receivers of key presses, so both are
    // watched for the search keys.
    DCCfullS->installEventFilter(this);
    DCCfullS->lineEdit()->installEventFilter(this);
    connect(DCCfullS, &QComboBox::editTextChanged, this, [this] { DCCfullSChange(); });
    flfinder->OnClick = [this](TFlatButton *) { flfinderClick(); };
    fca->OnClick = [this](TFlatButton *) { fcaClick(); };

    SetupForm(this);
    // Needs both step buttons to exist already: its constructor takes over their click handlers
    // and disables them.
    Hits = std::make_unique<TSimpleBookmarkList>(*this, fbprev, fbnext);
    Aborted = false;
    resize(CreatedWidth, height());
    if (!HistoryFileName.empty() && !HistoryName.empty())
        core::LoadSearchHistory(*DCCfullS, HistoryFileName, HistoryName);
}

// The alive flag drops first, so a scan further up the call stack returns without using the bar.
// RunSearch then skips FinishSearch, which is why the filters, the busy cursor and the disabled
// controls are released here.
TFFindInterface::~TFFindInterface()
{
    *m_alive = false;
    if (m_running && SearchDataSet != nullptr) {
        // Freed from inside its own scan: the search leaves at once and holds nothing more.
        StopWatching();
        EnableControlsAgain(*SearchDataSet);
    }
    HideMessageBubble();
}

void TFFindInterface::SetHistory(const std::string &fileName, const std::string &name)
{
    HistoryFileName = fileName;
    HistoryName = name;
    if (!HistoryFileName.empty() && !HistoryName.empty())
        core::LoadSearchHistory(*DCCfullS, HistoryFileName, HistoryName);
}

std::string TFFindInterface::SearchText() const
{
    return core::TrimBlanks(platform::Cp1252::fromQString(DCCfullS->currentText()));
}

void TFFindInterface::DCCfullSChange()
{
    flfinder->setEnabled(!SearchText().empty());
}

// True means the key is used up and does not reach the edit. Page Up and Page Down step through
// the hits; Enter starts a search, but with blank text it is passed on.
bool TFFindInterface::DCCfullSKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!HistoryName.empty()) {
        core::SearchHistoryKeyDown(*DCCfullS, key, modifiers, HistoryName);
        if (key == 0)
            return true;
    }
    switch (key) {
    case Qt::Key_PageUp:
        fbprev->Click();
        return true;
    case Qt::Key_PageDown:
        fbnext->Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (SearchText().empty())
            return false;
        flfinder->Click();
        // A search disables the combo box, which costs it the focus, so the focus is given back
        // for the next input.
        DCCfullS->setFocus();
        return true;
    default:
        return false;
    }
}

bool TFFindInterface::eventFilter(QObject *watched, QEvent *event)
{
    if (m_running) {
        // Esc anywhere in the bar's window stops the search, as the running text promises.
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget != nullptr && widget->window() == window()) {
                fca->Click();
                return true;
            }
        }
        // The host closes once the scan has stopped; closing it now would free the bar in its
        // own loop.
        if (watched == m_watchedWindow && event->type() == QEvent::Close) {
            // Setting Aborted ends the scan at its next check; FinishSearch then sends the close
            // request that is refused here.
            Aborted = true;
            m_closeAfterSearch = true;
            event->ignore();
            return true;
        }
    }
    if ((watched == DCCfullS || watched == DCCfullS->lineEdit())
        && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        return DCCfullSKeyDown(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

void TFFindInterface::flfinderClick()
{
    // Puts the trimmed text back into the box, so what the user sees is what SearchText returns.
    DCCfullS->setEditText(platform::Cp1252::toQString(SearchText()));
    RunSearch();
}

void TFFindInterface::fcaClick()
{
    // Just sets the flag; Scan tests it for the current record once the event handling that led
    // here has returned.
    Aborted = true;
}

void TFFindInterface::ShowResult(const std::string &text)
{
    Lbfullresult->setText(platform::Cp1252::toQString(text));
    // No layout manages the label, so it has to be resized to its new text by hand.
    Lbfullresult->adjustSize();
    ShowMessageBubble(text, DCCfullS, DCCfullS->rect());
}

void TFFindInterface::RunSearch()
{
    if (m_running || !CanSearch() || SearchDataSet == nullptr || !SearchDataSet->active())
        return;
    platform::DataSet &dataSet = *SearchDataSet;
    const std::shared_ptr<bool> alive = m_alive;
    // Set before events are first processed, so a second click on the search button in that moment
    // returns at the check above.
    m_running = true;
    try {
        const int maximum = std::max(1, dataSet.recordCount());
        fpfull->setRange(0, maximum);
        fpfull->setValue(1);
        // Events are processed about a hundred times per scan: 5000 records give a step of 50, and
        // fewer than 200 give a step of 1. The lower limit of 1 also keeps the modulo in Scan from
        // dividing by zero.
        const int step = std::max(1, maximum / 100);
        // The starting record, to return to when the search yields no hits.
        const platform::Bookmark back = dataSet.bookmark();
        Lbfullresult->hide();
        ShowMessageBubble(RunningText, DCCfullS, DCCfullS->rect());
        // Nothing is disabled or watched yet at this point, so if the bar goes away here there is
        // little to release.
        if (!pumpEvents(alive))
            return;

        Hits->Clear(false);
        flfinder->hide();
        DCCfullS->setEnabled(false);
        fca->setEnabled(true);
        fca->raise();
        // Remembers whether the search itself disabled the controls, so that a caller's own
        // disabling is not lifted at the end.
        if (!dataSet.controlsDisabled()) {
            dataSet.disableControls();
            m_controlsDisabledByUs = true;
        }
        core::BusyCursorOn();
        m_busy = true;
        // From here on the filter sees the whole application's events, which lets Esc work while
        // the focus is elsewhere in the bar's window.
        qApp->installEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);

        if (!Scan(dataSet, step))
            return; // the bar is gone: its end released what the search held

        HideMessageBubble();
        // An aborted scan has emptied the list, so it comes here as well and the text tells the
        // two cases apart. Clear(true) now disables the step buttons that the earlier Clear(false)
        // left alone.
        if (Hits->Count() == 0) {
            ShowResult(Aborted ? AbortedText : NothingFoundText);
            Hits->Clear(true);
            dataSet.gotoBookmark(back);
        } else {
            ShowResult(std::to_string(Hits->Count()) + FoundSuffix);
            Hits->First(dataSet);
            if (!HistoryFileName.empty())
                core::AddSearchHistory(*DCCfullS, HistoryFileName, false);
        }
    } catch (...) {
        qCWarning(lcWidgets) << "The full-text search failed:" << platform::currentExceptionText();
    }
    // Also reached after an exception, so a failed search still gives the bar back to the user.
    if (*alive)
        FinishSearch(dataSet);
}

// Returns false in one case, when the bar was freed while events were processed. An abort, a full
// list or an exception returns true, and the caller goes on to report the result.
bool TFFindInterface::Scan(platform::DataSet &dataSet, int step)
{
    const std::shared_ptr<bool> alive = m_alive;
    Aborted = false;
    try {
        dataSet.first();
        int n = 0;
        while (!dataSet.eof()) {
            ++n;
            // With a step of 50, events are handled and the progress moves at records 50, 100, 150
            // and so on.
            if (n % step == 0) {
                if (!pumpEvents(alive))
                    return false;
                fpfull->setValue(n);
            }
            // An abort drops the hits found so far, unlike an exception, which keeps them.
            if (Aborted) {
                Hits->Clear(false);
                break;
            }
            // Add is called for matching records and ends the scan when the list can take no more.
            if (RecordMatches() && !Hits->Add(dataSet))
                break;
            dataSet.next();
        }
    } catch (...) {
        // The scan ends with the hits it has.
        qCWarning(lcWidgets) << "The full-text scan stopped:" << platform::currentExceptionText();
    }
    return true;
}

void TFFindInterface::StopWatching()
{
    // Can be called when little or nothing was set up: the window pointer and the busy flag guard
    // their own parts, so the busy cursor is switched off once for each time it was switched on.
    qApp->removeEventFilter(this);
    if (m_watchedWindow != nullptr) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
    if (m_busy) {
        m_busy = false;
        core::BusyCursorOff();
    }
}

void TFFindInterface::EnableControlsAgain(platform::DataSet &dataSet)
{
    // Only what the search disabled: a caller's own disabling stays in force.
    if (!m_controlsDisabledByUs)
        return;
    // Cleared before the call, so a failure or a nested call does not enable the controls a second
    // time.
    m_controlsDisabledByUs = false;
    try {
        dataSet.enableControls();
    } catch (...) {
        qCWarning(lcWidgets) << "The searched data set's controls failed to follow again:"
                             << platform::currentExceptionText();
    }
}

// Restores the bar first, then calls AfterSearch while controls disabled by the search are still
// disabled, then enables them and fires the after-scroll handler for the final record. Each of
// these steps catches its own exceptions, so a failing one does not keep the rest from running.
void TFFindInterface::FinishSearch(platform::DataSet &dataSet)
{
    Aborted = false;
    StopWatching();
    flfinder->show();
    fca->setEnabled(false);
    fca->lower();
    DCCfullS->setEnabled(true);
    fpfull->setValue(0);
    Lbfullresult->show();
    try {
        AfterSearch();
    } catch (...) {
        qCWarning(lcWidgets) << "The hook after the full-text search failed:"
                             << platform::currentExceptionText();
    }
    EnableControlsAgain(dataSet);
    try {
        dataSet.fireAfterScroll();
    } catch (...) {
        qCWarning(lcWidgets) << "The searched data set's after-scroll handler failed:"
                             << platform::currentExceptionText();
    }
    // Dropped after the hooks, so a search started from inside AfterSearch or the after-scroll
    // handler returns at once instead of nesting.
    m_running = false;
    if (m_closeAfterSearch) {
        // Cleared before the close is queued, so one refused close leads to one new request and a
        // later search does not repeat it.
        m_closeAfterSearch = false;
        // Queued: the host may free itself, and with it this bar, when it closes.
        QMetaObject::invokeMethod(window(), "close", Qt::QueuedConnection);
    }
}

void RegisterFindInterface()
{
    platform::ClassRegistry::registerClass<TFFindInterface>("TFFindInterface");
}

} // namespace widgets
