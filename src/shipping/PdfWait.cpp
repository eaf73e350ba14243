/*
 * Waits for a PDF that another program writes and then tells the user where it is. ShowPDFResult
 * puts the file on the clipboard and runs TFPDFWait, whose timer looks for the copy in the spool
 * folder until it appears, time runs out or the user gives up. Every end of the dialog goes
 * through done(), which stops the timer and deletes the spool copy, and the modal result decides
 * which message follows.
 */
#include "shipping/PdfWait.h"

#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/UiServices.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "shipping/PdfNaming.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <mutex>
#include <thread>

namespace shipping {

namespace {

std::mutex &tickMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::int64_t()> &tickSource()
{
    static std::function<std::int64_t()> source;
    return source;
}

// The source is copied under the lock and called after its release, so it may itself set another
// source without a deadlock. The default is a steady clock, so changing the system time neither
// shortens nor extends the wait.
std::int64_t tickCount()
{
    std::function<std::int64_t()> source;
    {
        const std::lock_guard lock(tickMutex());
        source = tickSource();
    }
    if (source)
        return source();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The copy has the same file name as the target, whatever folder the target is in.
std::string spoolCopyOf(const std::string &fileName)
{
    return PDFSpoolFolder() + platform::ExtractFileName(fileName);
}

std::string htmlLink(const std::string &target)
{
    return "<A href=\"file://" + target + "\">Klicken Sie hier</A>";
}

} // namespace

TFPDFWait::TFPDFWait(std::string fileName, QWidget *parent)
    : QDialog(parent)
    , m_fileName(std::move(fileName))
{
    setObjectName("FPDFWait");
    setWindowTitle(QStringLiteral("Warten auf PDF.."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog#FPDFWait { background: white; }"));
    setFixedSize(199 + 6, 86 + 6);

    Label1 = new QLabel(QStringLiteral("PDF-Datei wird erzeugt.."), this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(11, 9, 180, 16);

    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Progress->setGeometry(11, 32, 183, 14);

    fbreak = new QToolButton(this);
    fbreak->setObjectName("fbreak");
    fbreak->setText(QStringLiteral("Nicht mehr warten"));
    fbreak->setGeometry(11, 55, 183, 25);
    connect(fbreak, &QToolButton::clicked, this, [this] { fbreakClick(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(TimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // FormCreate
    widgets::SetupForm(this);
    m_cancelMark = false;
    // Taken before the timer starts, because each tick measures the time limit from here.
    m_startTick = tickCount();
    Progress->setValue(1);
    Timer1->start();
}

TFPDFWait::~TFPDFWait()
{
    // A tick that still arrives during destruction returns at once on this mark.
    m_closing = true;
    Timer1->stop();
}

void TFPDFWait::setTickSourceForTests(std::function<std::int64_t()> source)
{
    const std::lock_guard lock(tickMutex());
    tickSource() = std::move(source);
}

// The order of the checks decides ties: a copy found on the same tick as the time limit or an Esc
// still counts as success, and the time limit goes before the Esc mark.
void TFPDFWait::Timer1Timer()
{
    if (m_closing)
        return;
    // The bar shows only that the wait is alive, not real progress: after 100 it starts again at
    // 1.
    Progress->setValue(Progress->value() >= Progress->maximum() ? 1 : Progress->value() + 1);
    if (core::FileExists(spoolCopyOf(m_fileName))) {
        Timer1->stop();
        // The pause has to come before done(), which deletes the spool copy. It blocks this
        // thread, so the dialog does not react meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
        done(widgets::mrOk);
        return;
    }
    if (tickCount() - m_startTick > TimeLimitMs) {
        Timer1->stop();
        done(widgets::mrAbort);
        return;
    }
    if (m_cancelMark) {
        Timer1->stop();
        done(widgets::mrCancel);
    }
}

// Ends the wait at once, while Esc takes effect only on the next tick.
void TFPDFWait::fbreakClick()
{
    m_cancelMark = true;
    done(widgets::mrCancel);
}

void TFPDFWait::keyPressEvent(QKeyEvent *event)
{
    // Esc only marks the wish; the next tick ends the wait, unless another key came first.
    m_cancelMark = event->key() == Qt::Key_Escape;
    // The event is not passed on to QDialog, which would reject the dialog on Esc straight away.
    event->accept();
}

// Runs for each result, not just success. A copy that arrives after a cancel stays in the spool
// folder until GetPDFFileName deletes it for the next job of that name.
void TFPDFWait::FormCloseQuery()
{
    Timer1->stop();
    core::DeleteFileRetry(spoolCopyOf(m_fileName));
}

void TFPDFWait::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

// Closing the window by its title bar arrives here, so it gives the caller the same result as the
// button.
void TFPDFWait::reject()
{
    done(widgets::mrCancel);
}

void ShowPDFResult(const std::string &fileName, bool noWait)
{
    // The spool copy is looked for under this name, so the extension must match the ".PDF" that
    // the naming functions add.
    const std::string name = platform::ChangeFileExt(fileName, ".PDF");
    // Done before the wait, so the clipboard holds the file even with noWait or after a cancel.
    // The clipboard takes ownership of the released data.
    QGuiApplication::clipboard()->setMimeData(
        core::FileListMimeData({name}, std::string("file://") + name).release());
    if (noWait)
        return;
    // The inner block destroys the dialog before a message box opens. A cancelled wait shows no
    // message.
    int result = widgets::mrNone;
    {
        core::ui().SetCursorAjax01();
        TFPDFWait wait(name);
        result = wait.exec();
        core::BusyCursorOff();
    }
    if (result == widgets::mrOk) {
        const std::string folder = platform::ExtractFilePath(name);
        const std::string shortName = platform::ExtractFileName(name);
        // The literals are split after \xF6 because the "ff" that follows would otherwise be read
        // as more hex digits of the escape.
        core::ShowInfoBox("<B>Eine PDF-Datei wird unter folgenden Namen erzeugt:<BR></B>" + folder
                              + "<BR>" + shortName + "<BR><BR>" + htmlLink(folder)
                              + ", um den entsprechenden <B>Ordner</B> zu \xF6"
                                "ffnen."
                              + "<BR><BR>" + htmlLink(name)
                              + ", um die <B>Datei</B> zu \xF6"
                                "ffnen.",
                          "Bei einer gr\xF6"
                          "sseren Datenmenge kann es unter Umst\xE4"
                          "nden einige Zeit dauern, bis die Datei erzeugt wurde.<BR>Der "
                          "Dateiname befindet sich jetzt in der Zwischenablage.<BR>");
    } else if (result == widgets::mrAbort) {
        // The three minutes are fixed text and do not follow TimeLimitMs, so a change of the limit
        // has to be made here too.
        core::ShowInfoBox("Die PDF-Datei wurde innerhalb des <B>Zeitlimits (3 Min)</B> nicht "
                          "erzeugt.");
    }
}

} // namespace shipping
