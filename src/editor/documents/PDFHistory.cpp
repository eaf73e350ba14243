/*
 * Shows one numbered list of PDF documents in a single window and passes the chosen files to a
 * list owned by the caller. ShowPDFHistory reads the list file, drops blank lines and only then
 * builds the window; LoadList turns its lines into records that the base class orders and
 * captions. Copying reaches the target by way of the clipboard. The open window is shared through
 * g_history, which closing, destruction and ClosePDFHistory all reset.
 */
#include "editor/documents/PDFHistory.h"

#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/FormPlacement.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/PathNames.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "sending/Logging.h"
#include "ui/FlatButton.h"
#include "ui/Monitors.h"

#include <QCloseEvent>
#include <QPointer>

#include <exception>

namespace office {

namespace {

// Set only by ShowPDFHistory, so a window constructed directly is not found by PDFHistoryWindow.
// It does not own the window and turns null by itself when the window is destroyed.
QPointer<TOrdersPDFHistory> g_history;

} // namespace

TOrdersPDFHistory::TOrdersPDFHistory(QWidget *owner)
    : TOrdersRevsions(owner)
{
    setObjectName(QStringLiteral("OrdersPDFHistory"));
    FPrint->hide();
    FExplorer->hide();
    // The caption is Cp1252 bytes. The literal is split after \xDF because "e" is a hex digit and
    // would otherwise be read as part of the escape.
    const std::string caption = "Markierte Dateien einf\xFCgen und schlie\xDF"
                                "en";
    fcopy->setCaption(caption);
    fcopy->setAccessibleName(platform::Cp1252::toQString(caption));
    fcopy->setToolTip(
        platform::Cp1252::toQString("F\xFCgt Dateien in den Anhang ein und schlie\xDFt"));
    // The copy button takes over the room of the two hidden buttons. With FPrint at x 100 and
    // FExplorer at x 200 and 80 wide, right is 280 and the button becomes 180 wide.
    const int right = FExplorer->geometry().x() + FExplorer->width();
    fcopy->setGeometry(FPrint->x(), fcopy->y(), right - FPrint->x(), fcopy->height());
}

TOrdersPDFHistory::~TOrdersPDFHistory()
{
    if (g_history == this)
        g_history.clear();
}

void TOrdersPDFHistory::LoadList(const std::vector<std::string> &lines, const std::string &folder)
{
    m_folder = folder;
    KM->emptyTable();
    {
        platform::DataSet::DisabledControls quiet(*KM);
        for (const std::string &line : lines) {
            // The first "=" separates path and stamp: "/tmp/a.pdf=45000.5" gives "/tmp/a.pdf" and
            // 45000.5. A line without "=" is passed over.
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string path = line.substr(0, eq);
            if (path.empty() || !core::FileExists(path))
                continue;
            double stamp = core::StrToFloatOrZero(line.substr(eq + 1));
            if (stamp == 0)
                stamp = core::FileLastWriteTime(path);
            KM->append();
            KM->fieldByName("stamp").setAsDateTime(stamp);
            KM->fieldByName("Text").setAsString(platform::ExtractFileName(path));
            KM->fieldByName("Org").setAsString(path);
            KM->post();
        }
    }
    // Runs once all records are posted, since the order by stamp depends on the whole set; false
    // leaves out the numbers.
    NumberRecords(false);
}

void TOrdersPDFHistory::InsertSelected()
{
    // The files come from the clipboard, where the copy command has just put them, not from the
    // marks. Without a target the window merely closes.
    if (Target)
        core::PasteFileLinks(*Target);
    close();
}

void TOrdersPDFHistory::StartDrag(const std::vector<std::string> &files)
{
    TOrdersRevsions::StartDrag(files);
    // The base call returns only after the drop, so the window comes back to the front once the
    // drag is over.
    core::ForceForegroundWindow(this);
}

void TOrdersPDFHistory::closeEvent(QCloseEvent *e)
{
    TOrdersRevsions::closeEvent(e);
    // The base class decides first whether the window may close. An accepted close forgets the
    // window at once, so that ShowPDFHistory builds a new one instead of raising one that awaits
    // deletion.
    if (e->isAccepted() && g_history == this)
        g_history.clear();
}

std::string GetPDFHistoryFileName(const std::string &folder, int number)
{
    std::string base = folder.empty() ? core::TempPath() : folder;
    if (base.back() != '/')
        base += '/';
    base += "PDFHistory/";
    // A failure is only logged and the name is returned all the same; ShowPDFHistory then finds no
    // file and treats the list as empty.
    if (!core::ForceFolder(base))
        qCWarning(lcOffice) << "Folder of the PDF history could not be made:"
                            << platform::Cp1252::toQString(base);
    return base + "PDFHistory-" + platform::IntToStr(number) + ".txt";
}

TOrdersPDFHistory *PDFHistoryWindow()
{
    return g_history.data();
}

void ShowPDFHistory(int number,
                    const std::string &folder,
                    std::vector<std::string> *target,
                    QWidget *owner)
{
    if (g_history) {
        g_history->show();
        widgets::BringFormToFront(g_history);
        return;
    }
    ClosePDFHistory();
    std::vector<std::string> lines;
    try {
        const std::string name = GetPDFHistoryFileName(folder, number);
        if (core::FileExists(name))
            core::LoadStringsFromFileRetry(lines, name);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "PDF history list" << number << "could not be read:" << e.what();
        // Lines read before the failure are discarded too, so an unreadable list ends in the same
        // hint as an empty one.
        lines.clear();
    }
    std::erase_if(lines, [](const std::string &line) { return core::Trim(line).empty(); });
    if (lines.empty()) {
        core::ShowInfoBox("Aktivieren Sie unter \"Automatische Aktionen\" die automatische "
                          "PDF-Erstellung, damit erscheinen alle ab jetzt erstellten "
                          "PDF-Dokumente hier.<br>Sie k\xF6nnen auch einmalig einen "
                          "Wiederholdruck, nur PDF, ansto\xDF"
                          "en, danach erscheinen alle Dokumente.");
        return;
    }
    auto *window = new TOrdersPDFHistory(owner);
    g_history = window;
    window->LoadList(lines, folder);
    window->Target = target;
    window->setWindowTitle(QStringLiteral("Zuletzt erstellt"));
    window->show();
    window->StartFlash();
}

void ClosePDFHistory()
{
    while (g_history) {
        // close() normally clears g_history through closeEvent, so a second guarded pointer keeps
        // hold of the window. Should the window already be gone after close(), it is null and the
        // delete does nothing. A refused close does not stop the deletion.
        QPointer<TOrdersPDFHistory> window = g_history;
        window->close();
        g_history.clear();
        // Closing only asks for the deletion; the caller relies on the window being gone.
        delete window.data();
    }
}

} // namespace office
