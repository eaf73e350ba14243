#pragma once

#include "platform/paint/CanvasColors.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDrag;
class QDropEvent;
class QMimeData;
class QWidget;

namespace platform {
class Canvas;
class DataSet;
} // namespace platform

namespace widgets {

// ---- The record block ---------------------------------------------------------------------
//
// Rows of a data set travel between the suite's windows as one fixed block of single-byte
// text: a header, the rows as comma-separated lines, and two texts of the caller. Peers read
// it by offset, so its layout never changes.

constexpr std::size_t RecordBlockSize = 64177;
constexpr std::size_t RecordHeaderOffset = 0;
constexpr std::size_t RecordHeaderSize = 21;
constexpr std::size_t RecordRowTextOffset = 21;
constexpr std::size_t RecordRowTextSize = 64001;
constexpr std::size_t RecordText1Offset = 64022;
constexpr std::size_t RecordText1Size = 51;
constexpr std::size_t RecordText2Offset = 64073;
constexpr std::size_t RecordText2Size = 32;

using DragRecordBlock = std::array<char, RecordBlockSize>;

// Fills the block itself and returns the number of rows it wrote.
using GetRecordLineEvent = std::function<int(platform::DataSet *dataSet, DragRecordBlock &block)>;

// Writes the drag line of the data set's current row into the block's row text: one entry per
// field, each followed by ","; a null field is empty, others are quoted with inner quotes
// doubled (texts with their control characters escaped, binary fields six-bit packed,
// Booleans "True"/"False", the rest as their plain text). A line longer than the row text is
// cut.
void RecordToDragLine(platform::DataSet &dataSet, DragRecordBlock &block);

// Zeroes the block; with a data set writes its current row (or lets the callback fill the
// block and give the row count), then the header and the two texts (cut to their fields).
// Count is 0 without a data set, else 1 or the callback's count.
void BuildRecordBlock(int &count,
                      platform::DataSet *dataSet,
                      std::string_view text1,
                      std::string_view text2,
                      const GetRecordLineEvent &onGetRecordLine,
                      DragRecordBlock &block);

// ---- Drops --------------------------------------------------------------------------------

enum class DropKind : std::uint8_t { Files = 0, VirtualFiles = 1, Rtf = 2, RecordBlock = 3 };

// What one kind of dropped data hands to OnDropData.
struct TDropSetOtherStruct
{
    std::string RtfText;           // kind 2 only
    std::string DropText;          // the text that came with the drop, Windows-1252
    std::string FileNames;         // kinds 0 and 1: one name per line
    DragRecordBlock RecordBlock{}; // kind 3 only
    bool OwnDrag = false;          // kinds 2 and 3: the drop came from this object's own drag
    DropKind Kind = DropKind::Files;
};

// Drop effects as the suite counts them (the same bits as Qt's drop actions).
constexpr int DropEffectNone = 0;
constexpr int DropEffectCopy = 1;
constexpr int DropEffectMove = 2;
constexpr int DropEffectLink = 4;

using GetDragTextEvent = std::function<void(QWidget *sourceControl, std::string &text)>;
using DropTextEvent = std::function<void(QWidget *control, const std::string &text)>;
using DropDataEvent = std::function<void(QWidget *control, TDropSetOtherStruct &data)>;
using DragOverEvent = std::function<void(QWidget *control, QPoint point, int &effect)>;
using DragLeaveEvent = std::function<void(QObject *sender)>;

// ---- Virtual files ------------------------------------------------------------------------
//
// File contents offered without a file (attachments dragged out of a mail program). No
// program on this desktop offers them in a common form today, so they come through this
// reader; a drop's data is asked for them and the contents are saved to temporary files.

class VirtualFileStream
{
public:
    virtual ~VirtualFileStream() = default;
    // The content's size as the source states it; raises when it cannot be told.
    virtual std::int64_t size() = 0;
    virtual void seekToStart() = 0;
    // Up to `max` bytes into `buffer`; 0 at the end. Raises when reading fails.
    virtual std::int64_t read(char *buffer, std::int64_t max) = 0;
};

class VirtualFileSource
{
public:
    virtual ~VirtualFileSource() = default;
    // The announced file names (Windows-1252).
    virtual std::vector<std::string> names() = 0;
    // The content of file i; nullptr when the source cannot give it.
    virtual std::unique_ptr<VirtualFileStream> open(int index) = 0;
};

// Finds the virtual files of a drop's data; nullptr when it carries none.
using VirtualFileReader = std::function<std::unique_ptr<VirtualFileSource>(const QMimeData &)>;
// The process-wide reader; none by default.
void SetVirtualFileReader(VirtualFileReader reader);

// The announced name as a file name: control characters and \?|><:/*" dropped, blanks
// trimmed; an empty name becomes a fresh number.
std::string CleanVirtualFileName(std::string_view name);

// ---- The drag-and-drop object -------------------------------------------------------------

// What a form that owns a TIDragDrop offers its users.
class IRecordDragDrop
{
public:
    virtual ~IRecordDragDrop() = default;
    virtual void DoGetDropEffect(QObject *sender, QPoint point, int &effect) = 0;
    virtual void DoDragOver(QObject *sender, QPoint point, int &effect) = 0;
    virtual void DoDrop(QObject *sender, const QMimeData &data, QPoint point, int &effect) = 0;
    virtual void GetDragText(std::string &text) = 0;
    virtual GetDragTextEvent GetOnGetDragText() const = 0;
    virtual void SetOnGetDragText(GetDragTextEvent event) = 0;
    virtual DropTextEvent GetOnDropText() const = 0;
    virtual void SetOnDropText(DropTextEvent event) = 0;
    virtual DropDataEvent GetOnDropData() const = 0;
    virtual void SetOnDropData(DropDataEvent event) = 0;
    virtual void SetOnDragOver(DragOverEvent event) = 0;
    virtual DragOverEvent GetOnDragOver() const = 0;
    virtual void SetOnDragLeave(DragLeaveEvent event) = 0;
    virtual DragLeaveEvent GetOnDragLeave() const = 0;
    virtual bool StartRecordDrag(QWidget *control,
                                 int x,
                                 int y,
                                 platform::DataSet *dataSet,
                                 std::string_view text1,
                                 std::string_view text2,
                                 const GetRecordLineEvent &onGetRecordLine)
        = 0;
    virtual bool StartBlockDrag(QWidget *control, int x, int y, const DragRecordBlock &block) = 0;
    virtual void TrackEdit(QWidget *edit) = 0;
};

// Makes a form a drag source and a drop target for rows of a data set (the record block with
// a text and optional RTF), files from the file manager and virtual files. Drops anywhere on
// the form of the control it was made for are reported through the events; one drop can
// raise several, one per kind of data it carried.
class TIDragDrop final : public QObject, public IRecordDragDrop
{
    Q_OBJECT

public:
    explicit TIDragDrop(QWidget *control);
    ~TIDragDrop() override;

    // IRecordDragDrop
    void DoGetDropEffect(QObject *sender, QPoint point, int &effect) override;
    void DoDragOver(QObject *sender, QPoint point, int &effect) override;
    void DoDrop(QObject *sender, const QMimeData &data, QPoint point, int &effect) override;
    void GetDragText(std::string &text) override;
    GetDragTextEvent GetOnGetDragText() const override { return OnGetDragText; }
    void SetOnGetDragText(GetDragTextEvent event) override { OnGetDragText = std::move(event); }
    DropTextEvent GetOnDropText() const override { return OnDropText; }
    void SetOnDropText(DropTextEvent event) override { OnDropText = std::move(event); }
    DropDataEvent GetOnDropData() const override { return OnDropData; }
    void SetOnDropData(DropDataEvent event) override { OnDropData = std::move(event); }
    void SetOnDragOver(DragOverEvent event) override { OnDragOver = std::move(event); }
    DragOverEvent GetOnDragOver() const override { return OnDragOver; }
    void SetOnDragLeave(DragLeaveEvent event) override { OnDragLeave = std::move(event); }
    DragLeaveEvent GetOnDragLeave() const override { return OnDragLeave; }
    // Waits for the mouse to leave the drag distance around (x, y) with a button held, then
    // drags the data set's current row (or what the callback writes) with the drag text and
    // RtfText; false when no drag began. Returns after the drop.
    bool StartRecordDrag(QWidget *control,
                         int x,
                         int y,
                         platform::DataSet *dataSet,
                         std::string_view text1,
                         std::string_view text2,
                         const GetRecordLineEvent &onGetRecordLine) override;
    // The same with a ready block; RowCount stays.
    bool StartBlockDrag(QWidget *control, int x, int y, const DragRecordBlock &block) override;
    // Remembers the edit's selection at every mouse release, after the edit's own handling.
    void TrackEdit(QWidget *edit) override;

    // The drag left the form.
    void DoDragLeave();

    // The selection of a tracked edit at its last mouse release: start and end, both -1 and
    // `tracked` false until the first release.
    struct EditSelection
    {
        int start = -1;
        int end = -1;
        bool tracked = false;
    };
    // Nothing when the edit is not tracked.
    std::optional<EditSelection> TrackedSelection(const QWidget *edit) const;

    bool Dragging() const { return m_dragging; }
    QWidget *SourceControl() const { return m_sourceControl; }
    QWidget *ParentForm() const { return m_parentForm; }
    int RowCount() const { return m_rowCount; }
    const std::vector<std::string> &TempFiles() const { return m_tempFiles; }

    // Saves the drop's virtual files to "VirtualTempPath" in the temporary folder; the saved
    // paths (an Internet shortcut by its address), or nothing when saving failed part-way.
    std::optional<std::vector<std::string>> SaveDroppedVirtualFiles(const QMimeData &data);

    GetDragTextEvent OnGetDragText;
    DropTextEvent OnDropText;
    DropDataEvent OnDropData;
    DragOverEvent OnDragOver;
    DragLeaveEvent OnDragLeave;
    // RTF offered with a drag besides the text; empty unless the owner sets it.
    std::string RtfText;

    // Seams: how a mouse press becomes a drag, and how a started drag runs (a test drops
    // during it). Process-wide; nullptr restores the real ones.
    using DragDetector = std::function<bool(QWidget *control, QPoint start)>;
    using DragRunner = std::function<void(QDrag &drag)>;
    static void setDragDetectorForTests(DragDetector detector);
    static void setDragRunnerForTests(DragRunner runner);
    // For controls that drag data of their own: the drag detection above (or the test's), and
    // the run of a prepared drag (or the test's).
    static bool DetectDrag(QWidget *control, QPoint start);
    static void RunDrag(QDrag &drag, Qt::DropActions actions, Qt::DropAction defaultAction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool
    startDrag(QWidget *control, int x, int y, const std::function<void(DragRecordBlock &)> &fill);
    bool handleDragEvent(QWidget *receiver, QEvent *event);
    bool handleEditRelease(QWidget *edit, QEvent *event);
    void forgetEdit(QObject *edit);
    void report(QWidget *control, TDropSetOtherStruct &data);

    struct TrackedEdit
    {
        QPointer<QWidget> edit;
        EditSelection selection;
    };

    QPointer<QWidget> m_parentForm;
    QPointer<QWidget> m_sourceControl;
    bool m_dragging = false;
    int m_rowCount = 0;
    bool m_leavePending = false;
    std::vector<TrackedEdit> m_trackedEdits;
    std::vector<std::string> m_tempFiles;
};

// ---- Drag images and helpers --------------------------------------------------------------

// The image dragged under the cursor with a text: min(text width + 35, 200) x 20 pixels of
// $CBA392 with a raised edge, the text in white Tahoma 10 without smoothing, cut with "...".
QImage MakeTextDragImage(std::string_view text);

// The image of a file dragged from a file list: its icon on the list's background colour
// (clNone: transparent) with the caption in navy beside it; set on the drag with the cursor
// at its right edge. True when the drag took it.
bool InitFileDragImage(QDrag &drag,
                       std::string_view fileName,
                       platform::TColor background,
                       std::string_view caption);

// Replaces the canvas font by an equal one drawn smoothed (true) or with hard edges (false).
void SetCanvasFontQuality(platform::Canvas &canvas, bool antialiased);

// The colour key of an image list's colour: its RGB value; none as $FFFFFFFF, default as
// $FF000000.
std::uint32_t ImageListColorKey(platform::TColor color);

// The file's icon in the process's icon list (added on first use): the real file or folder
// when it exists and byNameOnly is false, else by its name's type. Selected and open pick the
// icon's selected and open states.
int GetSystemIconIndex(std::string_view fileName, bool selected, bool open, bool byNameOnly);
// An icon of that list; a null icon for an index never given out.
QIcon SystemIcon(int index);

// The widget of this program under a screen point, descended through its children, skipping
// hidden, disabled or mouse-transparent ones as asked; nullptr when none.
QWidget *
ControlAtScreenPoint(QPoint point, bool skipInvisible, bool skipDisabled, bool skipTransparent);

} // namespace widgets
