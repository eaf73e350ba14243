/*
 * Drags records, text and RTF out of controls and takes drops for a form. Going out,
 * StartRecordDrag and StartBlockDrag both run through startDrag, which waits for a real drag,
 * fills the fixed-size record block and runs the QDrag. Coming in, a filter on the application
 * passes the form's drag events to handleDragEvent, and DoDrop reports text, files, virtual files,
 * RTF and record block through callbacks. m_dragging is set during an own drag, so a drop can be
 * recognised as such. Helpers draw drag images, cache file icons and find the control under a
 * point.
 */
#include "ui/RecordDragDrop.h"

#include "controls/paint/FormattedText.h"
#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/ProgramFolders.h"
#include "core/TextEscapes.h"
#include "core/TextUtils.h"
#include "platform/FlagScope.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/files/PathNames.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace widgets {

namespace {

constexpr std::string_view RecordHeader = "TkbmMemTable";
constexpr std::int64_t CopyBufferSize = 32768;

void putText(DragRecordBlock &block, std::size_t offset, std::size_t size, std::string_view text)
{
    // Longer text is cut to the field, with no terminator added. Shorter text leaves the bytes
    // behind it as they were, so the block must be zeroed beforehand.
    const std::size_t n = std::min(size, text.size());
    std::memcpy(block.data() + offset, text.data(), n);
}

std::string recordMimeType()
{
    return platform::ClipboardMimeType(platform::RecordDragFormatName);
}

std::string rtfMimeType()
{
    return platform::ClipboardMimeType(platform::RtfFormatName);
}

// Every kind of data the target takes.
bool carriesAnything(const QMimeData &data, bool virtualFiles)
{
    return data.hasText() || data.hasUrls() || virtualFiles
           || data.hasFormat(QString::fromStdString(rtfMimeType()))
           || data.hasFormat(QString::fromStdString(recordMimeType()));
}

// The drop's own text. A file manager's drop names its files again as text; those names are
// the files' business, not a text dropped on the control.
std::string dropText(const QMimeData &data)
{
    if (!data.hasText())
        return {};
    // The text is discarded only when every URL is a local file. A single web address among them
    // keeps it.
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        if (std::all_of(
                urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
            return {};
    }
    return platform::Cp1252::fromQString(data.text());
}

Qt::DropAction actionForEffect(int effect)
{
    // The order of the tests is the priority: an effect that allows all three becomes a copy, and
    // one of move and link becomes a move.
    if (effect & DropEffectCopy)
        return Qt::CopyAction;
    if (effect & DropEffectMove)
        return Qt::MoveAction;
    if (effect & DropEffectLink)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Rich edits take drops themselves, as they would as drop targets of their own.
bool handlesItsOwnDrops(const QWidget *widget)
{
    // The receiver is often an inner widget, such as the viewport of a text edit, so the parents
    // are searched too, up to the window.
    for (const QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
            return true;
    return false;
}

// Guards the hooks below. Most callers copy a hook under the lock and call the copy after
// releasing it, so that a hook may run long or set another one.
std::mutex g_seamMutex;
VirtualFileReader g_virtualFileReader;
TIDragDrop::DragDetector g_dragDetector;
TIDragDrop::DragRunner g_dragRunner;

// Waits in a local loop until the mouse leaves the drag distance around the start with a
// button held (a drag), or the button is released, Esc pressed or the program deactivated.
bool detectDrag(QWidget *control, QPoint start)
{
    // Only a visible widget can grab the mouse.
    if (!control->isVisible())
        return false;
    class Watcher final : public QObject
    {
    public:
        Watcher(QPoint startGlobal, QEventLoop &loop)
            : m_start(startGlobal)
            , m_loop(loop)
        {}
        // -1 means undecided, 0 no drag and 1 a drag.
        int result = -1;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseMove: {
                const auto *mouse = static_cast<QMouseEvent *>(event);
                // A move without buttons means that the release was missed, so there is no drag.
                // Otherwise the horizontal and vertical distances are added: with a drag distance
                // of 10, moving 6 right and 4 down is enough.
                if (mouse->buttons() == Qt::NoButton)
                    finish(0);
                else if ((mouse->globalPosition().toPoint() - m_start).manhattanLength()
                         >= QApplication::startDragDistance())
                    finish(1);
                // Swallowed, so that no control reacts to the mouse while the decision is open.
                return true;
            }
            case QEvent::MouseButtonRelease:
                finish(0);
                return true;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                    finish(0);
                    return true;
                }
                return false;
            case QEvent::ApplicationDeactivate:
                finish(0);
                return false;
            default:
                return false;
            }
        }

    private:
        void finish(int value)
        {
            // Only the first outcome counts; later events in the same wait cannot overturn it.
            if (result < 0) {
                result = value;
                m_loop.quit();
            }
        }
        QPoint m_start;
        QEventLoop &m_loop;
    };
    QEventLoop loop;
    Watcher watcher(control->mapToGlobal(start), loop);
    qApp->installEventFilter(&watcher);
    control->grabMouse();
    // If the outcome is already known, the loop must not start: a quit() given before exec() would
    // not end it.
    if (watcher.result < 0)
        loop.exec();
    control->releaseMouse();
    qApp->removeEventFilter(&watcher);
    return watcher.result == 1;
}

// A name in the folder that no file has yet: "name (2).ext", "name (3).ext"... Opened
// exclusively, so no earlier drop's file and no other program's file is overwritten.
int createUnique(const std::string &folder, const std::string &name, std::string &path)
{
    const std::string stem = platform::RemoveFileExt(name);
    const std::string ext = platform::ExtractFileExt(name);
    for (int n = 1; n < 10000; ++n) {
        path = folder + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + ext);
        // The path is kept in Cp1252 and converted to UTF-8 just for the call. The new file is
        // readable and writable by its owner alone, and the caller has to close the descriptor.
        const int fd = ::open(
            platform::Cp1252::toUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        // Only a name already in use is worth another number. Other errors, such as a missing
        // folder, would come back for every name.
        if (errno != EEXIST)
            throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    throw std::runtime_error("no free name for " + folder + name);
}

void writeAll(int fd, const char *data, std::int64_t size, const std::string &path)
{
    while (size > 0) {
        // write() may take fewer bytes than offered or be interrupted by a signal, so the loop
        // goes on with the rest until nothing is left.
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        data += written;
        size -= written;
    }
}

// An Internet shortcut is reported by its address.
std::string shortcutTarget(const std::string &path)
{
    if (!platform::Cp1252::sameText(platform::ExtractFileExt(path), ".url"))
        return path;
    std::vector<std::string> lines;
    core::LoadStringsFromFileRetry(lines, path);
    // The section is looked for in an upper-case copy, so its spelling in the file does not
    // matter. The address itself is taken from the unchanged lines.
    const std::string text = platform::Cp1252::upper(core::LinesToText(lines));
    if (text.find("[INTERNETSHORTCUT]") == std::string::npos)
        return path;
    for (const std::string &line : lines) {
        const std::size_t eq = line.find('=');
        // The first line named URL wins: "URL = x" gives "x". Without such a line the file's own
        // path is returned.
        if (eq != std::string::npos
            && platform::Cp1252::sameText(core::TrimView(line.substr(0, eq)), "URL"))
            return std::string(core::TrimView(std::string_view(line).substr(eq + 1)));
    }
    return path;
}

// Entries are only ever appended, so an index once handed out stays valid for the rest of the run.
struct IconList
{
    std::vector<QIcon> icons;
    QHash<QString, int> indexByKey;
};

IconList &iconList()
{
    // One list for the whole program, created on first use. GetSystemIconIndex fills it and
    // SystemIcon reads it.
    static IconList list;
    return list;
}

} // namespace

// ---- The record block ---------------------------------------------------------------------

void RecordToDragLine(platform::DataSet &dataSet, DragRecordBlock &block)
{
    std::string line;
    // The smaller of the two counts keeps field(i) within range when definitions and fields differ
    // in number.
    const int count = std::min(static_cast<int>(dataSet.fieldDefs().size()), dataSet.fieldCount());
    for (int i = 0; i < count; ++i) {
        const platform::DataSetField &field = dataSet.field(i);
        // A null field adds nothing but its comma. Every field ends with one, the last included,
        // so three fields with a null in the middle give value, two commas, value, comma.
        if (!field.isNull()) {
            std::string value;
            // Text is escaped and binary data encoded so that the row stays a single line of text.
            // A reader needs the field's kind to know which step to undo.
            switch (field.kind()) {
            case platform::FieldKind::String:
            case platform::FieldKind::Memo:
                value = core::EscapeControlChars(field.asBytes());
                break;
            case platform::FieldKind::Blob:
                value = core::EncodeSixBit(field.asBytes());
                break;
            case platform::FieldKind::Boolean:
                value = field.asBoolean() ? "True" : "False";
                break;
            default:
                value = field.asString();
                break;
            }
            line += core::CsvQuoteField(value, true);
        }
        line += ',';
    }
    // A row longer than the field is cut off without notice.
    putText(block, RecordRowTextOffset, RecordRowTextSize, line);
}

void BuildRecordBlock(int &count,
                      platform::DataSet *dataSet,
                      std::string_view text1,
                      std::string_view text2,
                      const GetRecordLineEvent &onGetRecordLine,
                      DragRecordBlock &block)
{
    // Zeroing first gives the texts below their trailing zeros, since putText writes none.
    block.fill('\0');
    count = 0;
    // Without a data set the block stays all zero, without even the header, and the count is 0.
    if (dataSet == nullptr)
        return;
    count = 1;
    // With a callback the count is whatever it returns; without one it is the single current
    // record.
    if (onGetRecordLine)
        count = onGetRecordLine(dataSet, block);
    else
        RecordToDragLine(*dataSet, block);
    // The header goes over whatever the callback put there.
    std::memset(block.data() + RecordHeaderOffset, 0, RecordHeaderSize);
    putText(block, RecordHeaderOffset, RecordHeaderSize, RecordHeader);
    putText(block, RecordText1Offset, RecordText1Size, text1);
    putText(block, RecordText2Offset, RecordText2Size, text2);
}

// ---- Virtual files ------------------------------------------------------------------------

void SetVirtualFileReader(VirtualFileReader reader)
{
    // An empty reader switches virtual files off.
    const std::lock_guard lock(g_seamMutex);
    g_virtualFileReader = std::move(reader);
}

std::string CleanVirtualFileName(std::string_view name)
{
    std::string clean;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters and the characters listed below are dropped, not replaced:
        // "a/b:c?.txt" becomes "abc.txt". With both slashes gone the result names a file directly
        // in the target folder.
        if (byte >= 1 && byte <= 31)
            continue;
        if (std::string_view("\\?|><:/*\"").find(c) != std::string_view::npos)
            continue;
        clean.push_back(c);
    }
    clean = std::string(core::TrimView(clean));
    // Nothing left, or only dots: not a name a folder can hold.
    if (clean.find_first_not_of('.') == std::string::npos)
        clean = std::to_string(core::NewGuidNumber());
    return clean;
}

// ---- TIDragDrop ---------------------------------------------------------------------------

TIDragDrop::TIDragDrop(QWidget *control)
    : m_parentForm(control != nullptr ? control->window() : nullptr)
{
    // Without a control there is no form: drops are ignored, but drags can still be started.
    if (m_parentForm)
        m_parentForm->setAcceptDrops(true);
    // Drags reach the widget under the cursor first; the filter sees them for the whole form.
    qApp->installEventFilter(this);
}

TIDragDrop::~TIDragDrop()
{
    // Files saved from virtual drops live only as long as this object. A receiver that needs them
    // longer must copy them.
    qApp->removeEventFilter(this);
    for (const std::string &file : m_tempFiles)
        if (!core::DeleteFileIfExists(file))
            qCWarning(lcWidgets).noquote() << "Temporary file of a drop could not be deleted:"
                                           << platform::Cp1252::toQString(file);
}

void TIDragDrop::setDragDetectorForTests(DragDetector detector)
{
    const std::lock_guard lock(g_seamMutex);
    g_dragDetector = std::move(detector);
}

void TIDragDrop::setDragRunnerForTests(DragRunner runner)
{
    const std::lock_guard lock(g_seamMutex);
    g_dragRunner = std::move(runner);
}

bool TIDragDrop::DetectDrag(QWidget *control, QPoint start)
{
    DragDetector detector;
    {
        // The lock covers only the copying, because the detector can wait in an event loop for as
        // long as the button is held.
        const std::lock_guard lock(g_seamMutex);
        detector = g_dragDetector;
    }
    if (control == nullptr)
        return false;
    return detector ? detector(control, start) : detectDrag(control, start);
}

void TIDragDrop::RunDrag(QDrag &drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    DragRunner runner;
    {
        const std::lock_guard lock(g_seamMutex);
        runner = g_dragRunner;
    }
    if (runner)
        runner(drag);
    else
        drag.exec(actions, defaultAction);
}

void TIDragDrop::DoGetDropEffect(QObject *, QPoint, int &effect)
{
    // Applies only when no callback decides and the source offers all three. A narrower offer is
    // left alone for actionForEffect to choose from.
    if (!OnDragOver && effect == (DropEffectCopy | DropEffectMove | DropEffectLink))
        effect = DropEffectCopy;
}

void TIDragDrop::DoDragOver(QObject *, QPoint point, int &effect)
{
    if (!OnDragOver || !m_parentForm)
        return;
    // Disabled controls are passed over, so the callback gets whatever enabled control lies behind
    // them or contains them. It can also get null.
    QWidget *control = ControlAtScreenPoint(m_parentForm->mapToGlobal(point), true, true, false);
    OnDragOver(control, point, effect);
}

void TIDragDrop::DoDragLeave()
{
    if (OnDragLeave)
        OnDragLeave(this);
}

void TIDragDrop::report(QWidget *control, TDropSetOtherStruct &data)
{
    if (OnDropData)
        OnDropData(control, data);
}

void TIDragDrop::DoDrop(QObject *, const QMimeData &data, QPoint point, int &)
{
    QWidget *control = nullptr;
    // For a point outside the form the control stays null.
    if (m_parentForm && m_parentForm->rect().contains(point))
        control = ControlAtScreenPoint(m_parentForm->mapToGlobal(point), true, true, false);
    const std::string text = dropText(data);
    // Plain text needs a child control as its target; on the bare form it is not reported here.
    // The other kinds below are reported even with a null control, so OnDropData has to cope with
    // one.
    if (control != nullptr && !control->isWindow() && OnDropText && !text.empty())
        OnDropText(control, text);

    // Files.
    std::vector<std::string> files;
    core::AddDroppedFiles(files, &data);
    if (!files.empty() && OnDropData) {
        TDropSetOtherStruct record;
        record.FileNames = core::LinesToText(files);
        record.DropText = text;
        record.Kind = DropKind::Files;
        report(control, record);
    }

    // Virtual files: reported after every drop, with no names when it carried none.
    if (const auto saved = SaveDroppedVirtualFiles(data); saved && OnDropData) {
        // An empty list still gets here. Only a failed save, which returns no list at all,
        // suppresses the report.
        TDropSetOtherStruct record;
        record.FileNames = core::LinesToText(*saved);
        record.DropText = text;
        record.Kind = DropKind::VirtualFiles;
        report(control, record);
    }

    // RTF and the record block only as the drop carried them: the clipboard's content was
    // never dropped.
    const QByteArray rtf = data.data(QString::fromStdString(rtfMimeType()));
    if (!rtf.isEmpty() && OnDropData) {
        TDropSetOtherStruct record;
        record.RtfText = rtf.toStdString();
        // True only while startDrag of this same object is still running, which means that the
        // drop comes from its own drag.
        record.OwnDrag = m_dragging;
        record.DropText = text;
        record.Kind = DropKind::Rtf;
        report(control, record);
    }
    const QByteArray block = data.data(QString::fromStdString(recordMimeType()));
    if (!block.isEmpty()) {
        TDropSetOtherStruct record;
        // A block from another program may have any length: extra bytes are ignored, and a shorter
        // one fills only the beginning.
        std::memcpy(record.RecordBlock.data(),
                    block.constData(),
                    std::min<std::size_t>(RecordBlockSize, std::size_t(block.size())));
        record.OwnDrag = m_dragging;
        record.DropText = text;
        record.Kind = DropKind::RecordBlock;
        report(control, record);
    }
}

void TIDragDrop::GetDragText(std::string &text)
{
    text.clear();
    if (OnGetDragText)
        OnGetDragText(m_sourceControl, text);
}

bool TIDragDrop::startDrag(QWidget *control,
                           int x,
                           int y,
                           const std::function<void(DragRecordBlock &)> &fill)
{
    // Cleared first, so that after a mere click no source control is left over from an earlier
    // drag.
    m_sourceControl = nullptr;
    DragDetector detector;
    DragRunner runner;
    {
        const std::lock_guard lock(g_seamMutex);
        detector = g_dragDetector;
        runner = g_dragRunner;
    }
    // The wait comes before everything else, so a click costs no text, block or image.
    if (control == nullptr
        || !(detector ? detector(control, QPoint(x, y)) : detectDrag(control, QPoint(x, y))))
        return false;
    // Must be set before GetDragText, which passes it to the callback.
    m_sourceControl = control;
    std::string text;
    GetDragText(text);
    auto block = std::make_unique<DragRecordBlock>();
    fill(*block);

    // The drag takes ownership of this in setMimeData, so it is not deleted here.
    auto *mime = new QMimeData;
    if (!text.empty())
        mime->setText(platform::Cp1252::toQString(text));
    if (!RtfText.empty())
        mime->setData(QString::fromStdString(rtfMimeType()), QByteArray::fromStdString(RtfText));
    // Always attached, even when the block is all zero.
    mime->setData(QString::fromStdString(recordMimeType()),
                  QByteArray(block->data(), static_cast<qsizetype>(block->size())));
    QDrag drag(control);
    drag.setMimeData(mime);
    drag.setPixmap(QPixmap::fromImage(MakeTextDragImage(text)));
    // The image lies 16 pixels right of and below the cursor.
    drag.setHotSpot(QPoint(-16, -16));
    const platform::FlagScope dragging(m_dragging);
    if (runner)
        runner(drag);
    else
        drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    // True means that a drag took place, not that something accepted it.
    return true;
}

bool TIDragDrop::StartRecordDrag(QWidget *control,
                                 int x,
                                 int y,
                                 platform::DataSet *dataSet,
                                 std::string_view text1,
                                 std::string_view text2,
                                 const GetRecordLineEvent &onGetRecordLine)
{
    // Stays 0 when the drag never starts.
    m_rowCount = 0;
    // startDrag calls the function before it returns, so the captured references and text views
    // are still valid then.
    return startDrag(control, x, y, [&](DragRecordBlock &block) {
        BuildRecordBlock(m_rowCount, dataSet, text1, text2, onGetRecordLine, block);
    });
}

bool TIDragDrop::StartBlockDrag(QWidget *control, int x, int y, const DragRecordBlock &block)
{
    return startDrag(control, x, y, [&](DragRecordBlock &target) { target = block; });
}

void TIDragDrop::TrackEdit(QWidget *edit)
{
    // An edit is listed only once; tracking it again keeps the selection already noted.
    if (edit == nullptr || TrackedSelection(edit))
        return;
    m_trackedEdits.push_back({edit, {}});
    connect(edit, &QObject::destroyed, this, [this](QObject *gone) { forgetEdit(gone); });
}

void TIDragDrop::forgetEdit(QObject *edit)
{
    // The guarded pointer may already read null when `destroyed` arrives, so null entries go along
    // with the matching one.
    std::erase_if(m_trackedEdits, [edit](const TrackedEdit &t) {
        return t.edit.isNull() || t.edit.data() == edit;
    });
}

std::optional<TIDragDrop::EditSelection> TIDragDrop::TrackedSelection(const QWidget *edit) const
{
    // Returns a copy of the selection as last noted, not the current one. No value means that the
    // edit is not tracked at all.
    for (const TrackedEdit &t : m_trackedEdits)
        if (t.edit.data() == edit)
            return t.selection;
    return std::nullopt;
}

bool TIDragDrop::handleEditRelease(QWidget *edit, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease || !TrackedSelection(edit))
        return false;
    // The edit's own handling (and its owner's) runs first; the selection is read after it.
    QTimer::singleShot(0, edit, [this, edit] {
        for (TrackedEdit &t : m_trackedEdits) {
            if (t.edit.data() != edit)
                continue;
            t.selection.tracked = true;
            if (const auto *line = qobject_cast<QLineEdit *>(edit)) {
                // A line edit has no selection start when nothing is selected, so the cursor
                // stands in: cursor at 4 gives 4 to 4, while three characters selected from 2 give
                // 2 to 5.
                const int start
                    = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                t.selection.start = start;
                t.selection.end = start + line->selectionLength();
            } else if (const auto *text = qobject_cast<QTextEdit *>(edit)) {
                t.selection.start = text->textCursor().selectionStart();
                t.selection.end = text->textCursor().selectionEnd();
            } else if (const auto *plain = qobject_cast<QPlainTextEdit *>(edit)) {
                t.selection.start = plain->textCursor().selectionStart();
                t.selection.end = plain->textCursor().selectionEnd();
            }
        }
    });
    // The event is only observed, so the edit still receives it.
    return false;
}

bool TIDragDrop::handleDragEvent(QWidget *receiver, QEvent *event)
{
    // False hands the event on to normal processing: for other windows of the program and for text
    // edits that take drops themselves.
    if (!m_parentForm || receiver->window() != m_parentForm || handlesItsOwnDrops(receiver))
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Cancels a leave that is still waiting, as the cursor is over the form again.
        m_leavePending = false;
        auto *move = static_cast<QDragMoveEvent *>(event);
        bool virtualFiles = false;
        {
            const std::lock_guard lock(g_seamMutex);
            // The reader is asked only whether it finds a source in the data. It runs under the
            // lock here, so a reader must not set any of the hooks itself, or it would wait for
            // itself.
            virtualFiles = g_virtualFileReader && move->mimeData() != nullptr
                           && g_virtualFileReader(*move->mimeData()) != nullptr;
        }
        if (move->mimeData() == nullptr || !carriesAnything(*move->mimeData(), virtualFiles)) {
            move->ignore();
            return true;
        }
        // Positions arrive relative to the receiving widget, whereas the handlers expect them
        // relative to the form.
        const QPoint point = receiver->mapTo(m_parentForm, move->position().toPoint());
        // Keeps the bits of Qt's copy, move and link actions. This relies on the DropEffect
        // constants using the same bits.
        int effect = int(move->possibleActions()) & 7;
        DoGetDropEffect(this, point, effect);
        DoDragOver(this, point, effect);
        const Qt::DropAction action = actionForEffect(effect);
        if (action == Qt::IgnoreAction) {
            move->ignore();
        } else {
            move->setDropAction(action);
            move->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        // Moving between two widgets of the form leaves one and enters the next at once; only
        // a leave that no enter follows left the form.
        m_leavePending = true;
        // An enter, move or drop that comes first clears the flag, and the queued call then does
        // nothing.
        QTimer::singleShot(0, this, [this] {
            if (m_leavePending) {
                m_leavePending = false;
                DoDragLeave();
            }
        });
        return true;
    case QEvent::Drop: {
        m_leavePending = false;
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData() == nullptr)
            return false;
        const QPoint point = receiver->mapTo(m_parentForm, drop->position().toPoint());
        int effect = int(drop->possibleActions()) & 7;
        DoGetDropEffect(this, point, effect);
        DoDrop(this, *drop->mimeData(), point, effect);
        // When the effect names no known action, the one proposed by the source is reported back.
        drop->setDropAction(actionForEffect(effect) == Qt::IgnoreAction ? drop->proposedAction()
                                                                        : actionForEffect(effect));
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

bool TIDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // A filter on the application also sees events for objects that are not widgets, such as
        // native windows; those pass through.
        if (watched->isWidgetType())
            return handleDragEvent(static_cast<QWidget *>(watched), event);
        return false;
    case QEvent::MouseButtonRelease:
        // Without tracked edits, mouse releases anywhere in the program pass straight through.
        if (watched->isWidgetType() && !m_trackedEdits.empty())
            return handleEditRelease(static_cast<QWidget *>(watched), event);
        return false;
    default:
        return false;
    }
}

std::optional<std::vector<std::string>> TIDragDrop::SaveDroppedVirtualFiles(const QMimeData &data)
{
    VirtualFileReader reader;
    {
        const std::lock_guard lock(g_seamMutex);
        reader = g_virtualFileReader;
    }
    std::vector<std::string> saved;
    // An empty list means that nothing was there to save, which callers can tell apart from the
    // missing value returned on failure.
    if (!reader)
        return saved;
    // Closes the descriptor on every way out of the loop body, including an exception while
    // writing.
    struct OpenFile
    {
        int fd = -1;
        ~OpenFile()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    try {
        const std::unique_ptr<VirtualFileSource> source = reader(data);
        if (!source)
            return saved;
        const std::vector<std::string> names = source->names();
        const std::string folder = core::TempFolder() + "VirtualTempPath/";
        core::ForceFolder(folder);
        std::vector<char> buffer;
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            std::unique_ptr<VirtualFileStream> stream = source->open(i);
            // An entry that cannot be opened is left out, so the result can be shorter than the
            // list of names.
            if (!stream)
                continue;
            std::string path;
            OpenFile file;
            file.fd = createUnique(folder, CleanVirtualFileName(names[std::size_t(i)]), path);
            // Noted before the first byte is written, so that the destructor also removes a
            // half-written file.
            m_tempFiles.push_back(path);
            saved.push_back(path);
            const std::int64_t size = stream->size();
            stream->seekToStart();
            // No larger than the file needs: 70000 bytes are copied as 32768, 32768 and 4464. A
            // size of zero or below gives an empty buffer and an empty file.
            buffer.resize(std::size_t(std::clamp<std::int64_t>(size, 0, CopyBufferSize)));
            std::int64_t done = 0;
            while (done < size) {
                const std::int64_t want
                    = std::min<std::int64_t>(std::int64_t(buffer.size()), size - done);
                const std::int64_t got = stream->read(buffer.data(), want);
                // A stream that ends before its stated size leaves a shorter file, which is still
                // reported.
                if (got <= 0)
                    break;
                writeAll(file.fd, buffer.data(), got, path);
                done += got;
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcWidgets).noquote()
            << "Dropped virtual files could not be saved:" << platform::exceptionText(e);
        return std::nullopt;
    }
    // Runs once all files are closed. Only the reported list gets the address of a shortcut;
    // m_tempFiles keeps the real path for deletion.
    for (std::string &path : saved)
        path = shortcutTarget(path);
    return saved;
}

// ---- Drag images and helpers --------------------------------------------------------------

QImage MakeTextDragImage(std::string_view text)
{
    // Measured on a canvas of its own, because the image cannot be created before its width is
    // known. Text 100 pixels wide gives 135, and 300 is held at 200.
    const int width = [&] {
        platform::Canvas measure;
        return std::min(measure.TextWidth(text) + 35, 200);
    }();
    QImage image(width, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::Canvas canvas(&painter);
    canvas.brush().Color = 0xCBA392;
    platform::Rect rect{0, 0, width, 20};
    canvas.FillRect(rect);
    canvas.DrawEdge(rect, platform::BDR_RAISEDINNER, platform::BF_RECT);
    canvas.font().setName("tahoma");
    canvas.font().setSize(10);
    canvas.font().setColor(platform::clWhite);
    SetCanvasFontQuality(canvas, false);
    // With a clear brush the text is drawn over the background without a box of its own.
    canvas.brush().Style = platform::BrushStyle::Clear;
    // 10 pixels stay free at each end: in a 200-pixel image the text runs from 10 to 190, and what
    // does not fit ends in an ellipsis.
    DrawFormattedText(canvas,
                      text,
                      platform::Rect{10, 0, width - 10, 20},
                      true,
                      platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_END_ELLIPSIS
                          | platform::DT_NOPREFIX);
    return image;
}

bool InitFileDragImage(QDrag &drag,
                       std::string_view fileName,
                       platform::TColor background,
                       std::string_view caption)
{
    constexpr int IconSize = 32;
    const QIcon icon = SystemIcon(GetSystemIconIndex(fileName, true, false, false));
    platform::Canvas measure;
    measure.font().setName("tahoma");
    measure.font().setSize(10);
    SetCanvasFontQuality(measure, false);
    // A tenth is added to the caption's width as spacing. A caption of 100 pixels gives c = 110
    // and an image 142 wide; the text starts at 32 + 5 = 37, which leaves 105 for it.
    const int c = static_cast<int>(std::floor(1.1 * measure.TextWidth(caption)));
    const int width = IconSize + c;
    const int height = IconSize;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The image format has an alpha channel, so without a background colour the space around icon
    // and caption stays transparent.
    image.fill(background == platform::clNone ? QColor(Qt::transparent)
                                              : platform::toQColor(background));
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, IconSize, IconSize));
    platform::Canvas canvas(&painter);
    canvas.font().Assign(measure.font());
    canvas.font().setColor(0x800000);
    canvas.brush().Style = platform::BrushStyle::Clear;
    const int top = (canvas.TextHeight("Wg") + height - canvas.TextHeight(caption)) / 2;
    DrawFormattedText(
        canvas,
        caption,
        platform::Rect{IconSize + static_cast<int>(std::floor(0.05 * c)), top, width, height},
        true,
        platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX);
    // The painter must let go of the image before it is turned into a pixmap.
    painter.end();
    drag.setPixmap(QPixmap::fromImage(image));
    // The hot spot is on the right edge at half the height, so the picture lies to the left of the
    // cursor.
    drag.setHotSpot(QPoint(width, 16));
    return true;
}

void SetCanvasFontQuality(platform::Canvas &canvas, bool antialiased)
{
    canvas.font().setQuality(antialiased ? platform::FontQuality::Default
                                         : platform::FontQuality::NonAntialiased);
}

std::uint32_t ImageListColorKey(platform::TColor color)
{
    // The two special colours get fixed keys of their own and never reach ColorToRGB.
    if (color == platform::clNone)
        return 0xFFFFFFFFu;
    if (color == platform::clDefault)
        return 0xFF000000u;
    return platform::ColorToRGB(color);
}

int GetSystemIconIndex(std::string_view fileName, bool selected, bool open, bool byNameOnly)
{
    const QString name = platform::Cp1252::toQString(fileName);
    const QFileInfo info(name);
    // With byNameOnly, or when no such file exists, the disk's content plays no part and the
    // extension alone decides the type.
    const bool real = !byNameOnly && info.exists();
    // Files of one type share their icon, as the system's list keeps one entry per type.
    QString type;
    QIcon icon;
    QFileIconProvider provider;
    if (real && info.isDir()) {
        type = QStringLiteral("inode/directory");
    } else {
        const QMimeType mime
            = real ? QMimeDatabase().mimeTypeForFile(info)
                   : QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        type = mime.name();
    }
    const QIcon::Mode mode = selected ? QIcon::Selected : QIcon::Normal;
    const QIcon::State state = open ? QIcon::On : QIcon::Off;
    // A selected, closed text file gets "text/plain/3/1", from the values of Qt's mode and state.
    // The path is not part of the key, so the first file of a type settles the icon for those that
    // follow.
    const QString key = QStringLiteral("%1/%2/%3").arg(type).arg(mode).arg(state);
    IconList &list = iconList();
    if (const auto it = list.indexByKey.constFind(key); it != list.indexByKey.constEnd())
        return *it;
    if (real) {
        icon = provider.icon(info);
    } else {
        const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
        // Tries the type's own theme icon, then its generic one, and finally the plain file icon.
        icon = QIcon::fromTheme(
            mime.iconName(),
            QIcon::fromTheme(mime.genericIconName(), provider.icon(QFileIconProvider::File)));
    }
    QIcon entry;
    // The pixmaps are rendered in the wanted mode and state and stored as the entry's normal look,
    // so whoever paints it need not know about either.
    for (const int size : {16, 32})
        entry.addPixmap(icon.pixmap(size, mode, state));
    list.icons.push_back(entry);
    const int index = static_cast<int>(list.icons.size()) - 1;
    list.indexByKey.insert(key, index);
    return index;
}

QIcon SystemIcon(int index)
{
    const IconList &list = iconList();
    // An index that was never handed out gives a null icon instead of reading past the list.
    if (index < 0 || index >= static_cast<int>(list.icons.size()))
        return {};
    return list.icons[std::size_t(index)];
}

// Starts at the top-level window under the point and goes down one child at a time to the
// innermost widget that is not skipped. Null when no window of the program is there or the window
// itself is skipped.
QWidget *
ControlAtScreenPoint(QPoint point, bool skipInvisible, bool skipDisabled, bool skipTransparent)
{
    QWidget *window = QApplication::topLevelAt(point);
    if (window == nullptr)
        return nullptr;
    const auto skipped = [&](const QWidget *w) {
        return (skipInvisible && !w->isVisible()) || (skipDisabled && !w->isEnabled())
               || (skipTransparent && w->testAttribute(Qt::WA_TransparentForMouseEvents));
    };
    if (skipped(window))
        return nullptr;
    QWidget *current = window;
    for (;;) {
        QWidget *found = nullptr;
        const QObjectList &children = current->children();
        // The last child lies on top.
        for (auto it = children.crbegin(); it != children.crend() && found == nullptr; ++it) {
            auto *child = qobject_cast<QWidget *>(*it);
            // Dialogs and other windows can be children too, but they are not part of this
            // window's surface.
            if (child == nullptr || child->isWindow() || skipped(child))
                continue;
            // A child's geometry is given in its parent's coordinates, so the screen point is
            // mapped anew at each level.
            if (child->geometry().contains(current->mapFromGlobal(point)))
                found = child;
        }
        // No child matches, so the widget reached so far is the answer. A skipped child thus
        // yields to a sibling below it or to its parent.
        if (found == nullptr)
            return current;
        current = found;
    }
}

} // namespace widgets
