/*
 * Tests dragging records, text and files out of and onto a form. BuildRecordBlock turns the
 * current record into a fixed block, a drag carries it with text and RTF, and a drop is split
 * again into separate events, recorded here in their order. Drops are simulated by sending Qt's
 * drag events to a real form, and the parts that would wait for a mouse or a mail program are
 * replaced through static hooks. Those hooks outlast a single object, so the fixture clears them.
 * Saved virtual files belong to the TIDragDrop object and disappear with it.
 */
#include "ui/RecordDragDrop.h"

#include "core/ProgramFolders.h"
#include "core/TextEscapes.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

using namespace widgets;
using testsupport::EnvScope;
using testsupport::ProgramDirScope;
using testsupport::TempDir;

const QString RecordMime = "application/x-qz-dragdrop-data";

// ---- The record block ---------------------------------------------------------------------

DragRecordBlock blockWith(std::string_view line, std::string_view text1, std::string_view text2)
{
    // Zeroed first, because the copies below write no terminators and the bytes between the fields
    // are compared too. The header starts at 0, the record line at 21, the first text at 64022 and
    // the second at 64073. The caller must already have cut the texts to these distances.
    DragRecordBlock block{};
    std::memcpy(block.data(), "TkbmMemTable", 12);
    std::memcpy(block.data() + 21, line.data(), line.size());
    std::memcpy(block.data() + 64022, text1.data(), text1.size());
    std::memcpy(block.data() + 64073, text2.data(), text2.size());
    return block;
}

// Fields are quoted and followed by a comma, including the last one, while an unset field leaves
// only its comma. Quotes are doubled, a line break becomes %c%n, and binary data is encoded so
// that no zero byte can end the line early.
TEST(RecordBlockTest, RowOfEveryKindEqualsTheBlockMadeByHand)
{
    platform::MemTable table({{"A", platform::FieldKind::String, 10},
                              {"B", platform::FieldKind::String, 10},
                              {"C", platform::FieldKind::String, 10},
                              {"OK", platform::FieldKind::Boolean, 0},
                              {"MEMO", platform::FieldKind::Memo, 0},
                              {"SAY", platform::FieldKind::String, 20},
                              {"BIN", platform::FieldKind::Blob, 0},
                              {"N", platform::FieldKind::Integer, 0}});
    table.open();
    table.append();
    table.fieldByName("A").setAsString("a");
    table.fieldByName("C").setAsString("c");
    table.fieldByName("OK").setAsBoolean(true);
    table.fieldByName("MEMO").setAsBytes("x\r\ny");
    table.fieldByName("SAY").setAsString("er sagt \"ja\"");
    // The length is given explicitly because the value contains a zero byte.
    table.fieldByName("BIN").setAsBytes(std::string("\x01\x00\xFF", 3));
    table.fieldByName("N").setAsInteger(42);
    table.post();

    int count = -1;
    DragRecordBlock block;
    // Filled with a foreign byte, so that anything BuildRecordBlock fails to clear shows up in the
    // comparison.
    block.fill('\x55');
    BuildRecordBlock(count, &table, "Eins", "Zwei", nullptr, block);
    const std::string line = "\"a\",,\"c\",\"True\",\"x%c%ny\",\"er sagt \"\"ja\"\"\",\""
                             + core::EncodeSixBit(std::string("\x01\x00\xFF", 3)) + "\",\"42\",";
    EXPECT_EQ(count, 1);
    // Read as a C string: the line ends at the first zero byte after it.
    EXPECT_EQ(std::string(block.data() + 21), line);
    EXPECT_TRUE(block == blockWith(line, "Eins", "Zwei"));
}

TEST(RecordBlockTest, LongTextsAreCutToTheirFields)
{
    platform::MemTable table({{"MEMO", platform::FieldKind::Memo, 0}});
    table.open();
    table.append();
    table.fieldByName("MEMO").setAsBytes(std::string(70000, 'x'));
    table.post();
    const std::string text1(60, '1');
    const std::string text2(40, '2');
    int count = 0;
    DragRecordBlock block;
    BuildRecordBlock(count, &table, text1, text2, nullptr, block);
    // Built at full length and cut below to 64022 - 21 = 64001 characters, that is the opening
    // quote and 64000 times x. The closing quote and comma are lost.
    const std::string line = "\"" + std::string(70000, 'x') + "\",";
    EXPECT_TRUE(block
                == blockWith(line.substr(0, 64001), text1.substr(0, 51), text2.substr(0, 32)));
    // No terminator between the cut line and Text1, nor between Text1 and Text2.
    EXPECT_EQ(block[64021], 'x');
    EXPECT_EQ(block[64022], '1');
    EXPECT_EQ(block[64072], '1');
    EXPECT_EQ(block[64073], '2');
    // The second text is cut to 32 characters, so it ends at 64073 + 32 = 64105.
    EXPECT_EQ(block[64105], '\0');
}

TEST(RecordBlockTest, NoDataSetGivesAZeroBlockAndTheCallbackItsCount)
{
    int count = -1;
    DragRecordBlock block;
    block.fill('\x55');
    BuildRecordBlock(count, nullptr, "Eins", "Zwei", nullptr, block);
    EXPECT_EQ(count, 0);
    // Without a data set the two texts are left out as well, and not even the header is written.
    EXPECT_TRUE(block == DragRecordBlock{});

    platform::MemTable table({{"A", platform::FieldKind::String, 10}});
    table.open();
    BuildRecordBlock(
        count,
        &table,
        "T1",
        "",
        [](platform::DataSet *, DragRecordBlock &b) {
            // The callback may write anywhere in the block. The header is written after it and
            // covers bytes 0 to 20, so of the 40 letters 21 are replaced and the 19 from offset 21
            // remain.
            std::memset(b.data(), 'h', 40); // over the header and into the rows
            return 7;
        },
        block);
    // The callback's return value becomes the count, although the table holds no record.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(std::string(block.data(), 21), std::string("TkbmMemTable\0\0\0\0\0\0\0\0\0", 21));
    EXPECT_EQ(std::string(block.data() + 21, 19), std::string(19, 'h'));
    EXPECT_EQ(std::string(block.data() + 64022), "T1");
}

// ---- Drops on a real form -----------------------------------------------------------------

struct Event
{
    std::string what; // "text" or the kind's number
    QWidget *control = nullptr;
    TDropSetOtherStruct data;
    std::string text;
};

// A visible form with one edit and a TIDragDrop whose events are collected. TMPDIR points into the
// test's own folder, so files saved by a drop stay out of the real temporary folder.
class DropForm : public ::testing::Test
{
protected:
    DropForm()
        : programDir(dir.file("prog/"))
        , tmp("TMPDIR", dir.path())
    {
        form.resize(300, 200);
        edit = new QLineEdit(&form);
        edit->setGeometry(10, 10, 150, 24);
        form.show();
        // Built on the edit, but it serves the whole form: drops on the free surface arrive
        // through it too.
        drag = std::make_unique<TIDragDrop>(edit);
        drag->OnDropText = [this](QWidget *control, const std::string &text) {
            // Filled field by field: the optimiser took the braced empty struct for uninitialised.
            Event event;
            event.what = "text";
            event.control = control;
            event.text = text;
            events.push_back(std::move(event));
        };
        drag->OnDropData = [this](QWidget *control, TDropSetOtherStruct &data) {
            events.push_back({std::to_string(int(data.Kind)), control, data, {}});
        };
    }
    ~DropForm() override
    {
        // The reader and the two hooks are static and hold references to a test's local variables,
        // so they must not stay set for the next test.
        SetVirtualFileReader(nullptr);
        TIDragDrop::setDragDetectorForTests(nullptr);
        TIDragDrop::setDragRunnerForTests(nullptr);
        QApplication::clipboard()->clear();
    }

    // Enters the widget at `at` (form coordinates) as the desktop would; Qt passes moves,
    // leaves and drops only to a widget that accepted the enter. True when accepted.
    bool enterAt(QPoint at, const QMimeData &data, QWidget **target = nullptr)
    {
        // childAt finds no child on the free surface, and then the form itself is the target.
        QWidget *w = form.childAt(at) != nullptr ? form.childAt(at) : &form;
        if (target != nullptr)
            *target = w;
        // Drag events carry positions relative to the widget that receives them.
        QDragEnterEvent enter(w->mapFrom(&form, at),
                              Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                              &data,
                              Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        return enter.isAccepted();
    }

    // Drops on the widget at `at` (form coordinates) as the desktop would deliver it.
    Qt::DropAction dropAt(QPoint at, const QMimeData &data)
    {
        QWidget *target = nullptr;
        if (!enterAt(at, data, &target))
            return Qt::IgnoreAction;
        QDropEvent event(QPointF(target->mapFrom(&form, at)),
                         Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                         &data,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        // An event that was not accepted still carries its proposed action, so acceptance is
        // checked first.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    // Reduces the events to their kinds, so that one comparison covers number and order.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const Event &e : events)
            out.push_back(e.what);
        return out;
    }

    // The folder comes first because the two scopes are built from its path. The form is declared
    // before drag, so drag is destroyed while its widgets still exist.
    TempDir dir;
    ProgramDirScope programDir;
    EnvScope tmp;
    QWidget form;
    QLineEdit *edit = nullptr;
    std::unique_ptr<TIDragDrop> drag;
    std::vector<Event> events;
    // The edit covers x 10..160 and y 10..34, so this point lies inside it and the next one well
    // outside.
    const QPoint onEdit{20, 20};
    const QPoint onForm{250, 150};
};

// The clipboard offers RTF and a record block, the dropped data only text. Events of kind 2 or 3
// would mean that the clipboard was read in place of the drop.
TEST_F(DropForm, PlainTextReportsTheTextAndNothingTheClipboardHolds)
{
    auto clip = std::make_unique<QMimeData>();
    clip->setData("text/rtf", "{\\rtf1 Zwischenablage}");
    clip->setData(RecordMime, QByteArray(64177, 'z'));
    // setMimeData takes ownership, hence the release.
    QApplication::clipboard()->setMimeData(clip.release());

    QMimeData data;
    data.setText(QString::fromUtf8("Grüße"));
    dropAt(onEdit, data);
    ASSERT_EQ(kinds(), (std::vector<std::string>{"text", "1"}));
    EXPECT_EQ(events[0].control, edit);
    // The text arrives in code page 1252, one byte per umlaut. The literal is split because the
    // letter e would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(events[0].text,
              "Gr\xFC\xDF"
              "e");
    EXPECT_EQ(events[1].control, edit);
    EXPECT_EQ(events[1].data.FileNames, "");
    EXPECT_EQ(events[1].data.DropText,
              "Gr\xFC\xDF"
              "e");
    EXPECT_EQ(edit->text(), ""); // the form's object took the drop, not the edit
}

// Although the text lands on the edit, there is no "text" event: with files in the drop the text
// only repeats their names. The remaining kinds come in ascending order.
TEST_F(DropForm, EachCarriedKindIsReportedInOrder)
{
    const std::string a = dir.file("a.txt");
    const std::string b = dir.file("b.txt");
    testsupport::writeFileBytes(a, "A");
    testsupport::writeFileBytes(b, "B");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                  QUrl::fromLocalFile(QString::fromStdString(b))});
    data.setText(QString::fromStdString(a + "\n" + b)); // a file manager names them again
    data.setData("text/rtf", "{\\rtf1 Hallo}");
    data.setData(RecordMime, "kurz");
    dropAt(onEdit, data);
    ASSERT_EQ(kinds(), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The names form one string, and the last one also ends with a line break.
    EXPECT_EQ(events[0].data.FileNames, a + "\r\n" + b + "\r\n");
    EXPECT_EQ(events[0].data.DropText, "");
    EXPECT_EQ(events[2].data.RtfText, "{\\rtf1 Hallo}");
    EXPECT_FALSE(events[2].data.OwnDrag);
    // A record shorter than a block is accepted, and the rest of the block is zero.
    DragRecordBlock expected{};
    std::memcpy(expected.data(), "kurz", 4);
    EXPECT_TRUE(events[3].data.RecordBlock == expected);
    EXPECT_FALSE(events[3].data.OwnDrag);
}

// OnDropText is for drops on a control. On the free surface the text comes only with the event of
// kind 1, and the form is named as the control.
TEST_F(DropForm, DropOnTheFormsOwnSurfaceGivesNoTextEvent)
{
    QMimeData data;
    data.setText("frei");
    data.setData("text/rtf", "{\\rtf1 x}");
    dropAt(onForm, data);
    ASSERT_EQ(kinds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(events[0].control, &form);
    EXPECT_EQ(events[1].control, &form);
}

// Both extra edits cover the first one exactly and lie above it, having been created later. The
// third argument decides whether disabled controls are looked through.
TEST_F(DropForm, HiddenAndDisabledControlsAreLookedThrough)
{
    auto *hidden = new QLineEdit(&form);
    hidden->setGeometry(10, 10, 150, 24);
    hidden->hide();
    auto *disabled = new QLineEdit(&form);
    disabled->setGeometry(10, 10, 150, 24);
    disabled->setEnabled(false);
    // A child added to a form that is already visible stays hidden until it is shown, and then it
    // would be passed over for the wrong reason.
    disabled->show();
    const QPoint global = form.mapToGlobal(onEdit);
    EXPECT_EQ(ControlAtScreenPoint(global, true, true, false), edit);
    EXPECT_EQ(ControlAtScreenPoint(global, true, false, false), disabled);
    EXPECT_EQ(ControlAtScreenPoint(form.mapToGlobal(onForm), true, true, false), &form);
}

TEST_F(DropForm, DragOverChoosesTheEffect)
{
    QMimeData data;
    data.setText("x");
    // Enters anew for each check, because a move counts only after an accepted enter. A refusal at
    // either stage gives IgnoreAction.
    const auto move = [&](QWidget *target) {
        if (!enterAt(onEdit, data))
            return Qt::IgnoreAction;
        QDragMoveEvent event(QPoint(5, 5),
                             Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                             &data,
                             Qt::LeftButton,
                             Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    // Without a handler all three effects become a copy.
    EXPECT_EQ(move(edit), Qt::CopyAction);

    QWidget *seen = nullptr;
    // The handler receives the proposed effect by reference and may replace it. DropEffectNone
    // refuses the drop at this place.
    drag->OnDragOver = [&](QWidget *control, QPoint, int &effect) {
        seen = control;
        effect = DropEffectMove;
    };
    EXPECT_EQ(move(edit), Qt::MoveAction);
    EXPECT_EQ(seen, edit);
    drag->OnDragOver = [](QWidget *, QPoint, int &effect) { effect = DropEffectNone; };
    EXPECT_EQ(move(edit), Qt::IgnoreAction);

    // Data the object takes nothing of is refused.
    QMimeData image;
    image.setData("image/png", "PNG");
    drag->OnDragOver = nullptr;
    EXPECT_FALSE(enterAt(onEdit, image));
}

// Qt sends a leave to one widget before the enter to the next, so a leave alone does not tell
// whether the mouse left the form. Only what follows decides, and the event loop has to run before
// the count is checked.
TEST_F(DropForm, LeavingTheFormIsReportedButNotMovingWithinIt)
{
    int left = 0;
    drag->OnDragLeave = [&](QObject *sender) {
        EXPECT_EQ(sender, drag.get());
        ++left;
    };
    QMimeData data;
    data.setText("x");
    QDragLeaveEvent leave;
    ASSERT_TRUE(enterAt(onEdit, data));
    QCoreApplication::sendEvent(edit, &leave);
    // This enter follows the edit's leave directly and has to cancel it.
    ASSERT_TRUE(enterAt(onForm, data));
    QCoreApplication::processEvents();
    EXPECT_EQ(left, 0);
    QCoreApplication::sendEvent(&form, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(left, 1);
}

// OwnDrag marks data that comes from this program. It is bound to the time the drag is running,
// not to the contents of the data.
TEST_F(DropForm, OwnDragIsTrueOnlyDuringOurDrag)
{
    platform::MemTable table({{"A", platform::FieldKind::String, 10}});
    table.open();
    table.append();
    table.fieldByName("A").setAsString("a");
    table.post();
    drag->OnGetDragText = [this](QWidget *source, std::string &text) {
        EXPECT_EQ(source, edit);
        text = "Zeile";
    };
    drag->RtfText = "{\\rtf1 Zeile}";
    // Pretends that the mouse has moved far enough, as there is no real mouse to wait for.
    TIDragDrop::setDragDetectorForTests([](QWidget *, QPoint) { return true; });
    bool draggingInside = false;
    // Takes the place of running the drag and drops the data on the same form, while
    // StartRecordDrag is still active.
    TIDragDrop::setDragRunnerForTests([&](QDrag &running) {
        draggingInside = drag->Dragging();
        EXPECT_FALSE(running.pixmap().isNull());
        // A negative hot spot puts the picture below and to the right of the mouse, so it does not
        // cover the target.
        EXPECT_EQ(running.hotSpot(), QPoint(-16, -16));
        dropAt(onEdit, *running.mimeData());
    });
    EXPECT_TRUE(drag->StartRecordDrag(edit, 5, 5, &table, "T1", "T2", nullptr));
    EXPECT_TRUE(draggingInside);
    EXPECT_FALSE(drag->Dragging());
    EXPECT_EQ(drag->RowCount(), 1);
    EXPECT_EQ(drag->SourceControl(), edit);
    // One drag carries three formats: the text from OnGetDragText, the RTF and the record block.
    // The first of them causes two events.
    ASSERT_EQ(kinds(), (std::vector<std::string>{"text", "1", "2", "3"}));
    EXPECT_EQ(events[0].text, "Zeile");
    EXPECT_TRUE(events[2].data.OwnDrag);
    EXPECT_TRUE(events[3].data.OwnDrag);
    EXPECT_EQ(std::string(events[3].data.RecordBlock.data() + 21), "\"a\",");
    EXPECT_EQ(std::string(events[3].data.RecordBlock.data() + 64022), "T1");

    // The same data dropped after the drag is no longer our own.
    events.clear();
    QMimeData again;
    again.setData(RecordMime, "x");
    dropAt(onEdit, again);
    // Kind 1 is reported although the data contains neither text nor files, so a handler must
    // expect empty fields.
    ASSERT_EQ(kinds(), (std::vector<std::string>{"1", "3"}));
    EXPECT_FALSE(events[1].data.OwnDrag);

    // No drag without the mouse leaving the drag distance.
    TIDragDrop::setDragDetectorForTests([](QWidget *, QPoint) { return false; });
    EXPECT_FALSE(drag->StartRecordDrag(edit, 5, 5, &table, "", "", nullptr));
    // A drag that does not start clears the row count and source of the previous one instead of
    // leaving them readable.
    EXPECT_EQ(drag->RowCount(), 0);
    EXPECT_EQ(drag->SourceControl(), nullptr);
}

// Uses the real detector and replaces only the running of the drag. A drag needs both the distance
// and a button that is still held.
TEST_F(DropForm, DragStartsOnlyOnceTheMouseLeavesTheDragDistance)
{
    const auto press = [&](QPoint move, Qt::MouseButtons held, bool release) {
        // StartBlockDrag waits for the mouse and returns only afterwards, so the events are queued
        // beforehand and delivered from inside that wait. The lambda copies its values because
        // press has long returned by then.
        QTimer::singleShot(0, edit, [=, this] {
            // 5, 5 is the press position handed to StartBlockDrag, so move is the distance from
            // it.
            const QPoint to = QPoint(5, 5) + move;
            QMouseEvent moved(QEvent::MouseMove,
                              QPointF(to),
                              QPointF(edit->mapToGlobal(to)),
                              Qt::NoButton,
                              held,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &moved);
            if (release) {
                QMouseEvent up(QEvent::MouseButtonRelease,
                               QPointF(to),
                               QPointF(edit->mapToGlobal(to)),
                               Qt::LeftButton,
                               Qt::NoButton,
                               Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &up);
            }
        });
    };
    bool ran = false;
    TIDragDrop::setDragRunnerForTests([&](QDrag &) { ran = true; });
    // One pixel beyond the platform's own limit, so the test does not depend on a particular
    // setting.
    const int far = QApplication::startDragDistance() + 1;
    // One pixel is too little, and the release then ends the wait.
    press({1, 0}, Qt::LeftButton, true);
    EXPECT_FALSE(drag->StartBlockDrag(edit, 5, 5, DragRecordBlock{}));
    EXPECT_FALSE(ran);
    // Far enough, but no button is held any more: the release has been missed and the wait must
    // end without a drag.
    press({far, 0}, Qt::NoButton, false);
    EXPECT_FALSE(drag->StartBlockDrag(edit, 5, 5, DragRecordBlock{}));
    press({far, 0}, Qt::LeftButton, false);
    EXPECT_TRUE(drag->StartBlockDrag(edit, 5, 5, DragRecordBlock{}));
    EXPECT_TRUE(ran);
}

// ---- Virtual files ------------------------------------------------------------------------

// A source as a mail program would offer its attachments; a content of "FAIL" fails half-way.
class TestSource final : public VirtualFileSource
{
public:
    explicit TestSource(std::vector<std::pair<std::string, std::string>> files)
        : m_files(std::move(files))
    {}
    std::vector<std::string> names() override
    {
        std::vector<std::string> out;
        for (const auto &f : m_files)
            out.push_back(f.first);
        return out;
    }
    // The index refers to the order of names(). An index outside the list throws through at().
    std::unique_ptr<VirtualFileStream> open(int index) override
    {
        class Stream final : public VirtualFileStream
        {
        public:
            explicit Stream(std::string bytes)
                : m_bytes(std::move(bytes))
            {}
            std::int64_t size() override { return std::int64_t(m_bytes.size()); }
            void seekToStart() override { m_at = 0; }
            std::int64_t read(char *buffer, std::int64_t max) override
            {
                // The first read succeeds and the next one throws, so part of the file has already
                // been handed over when the failure comes.
                if (m_bytes.starts_with("FAIL") && m_at > 0)
                    throw std::runtime_error("Verbindung zum Mailprogramm verloren");
                // Limited to what is left, so the read after the last byte returns 0.
                const std::int64_t n = std::min<std::int64_t>(max, size() - m_at);
                std::memcpy(buffer, m_bytes.data() + m_at, std::size_t(n));
                m_at += n;
                return n;
            }

        private:
            std::string m_bytes;
            std::int64_t m_at = 0;
        };
        return std::make_unique<Stream>(m_files.at(std::size_t(index)).second);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files;
};

const QString VirtualMime = "application/x-test-virtual-files";

// The map must outlive the drops, since the reader keeps only the pointer. The data stored under
// VirtualMime is the key to one list of files, and without that format the reader answers null,
// meaning no virtual files.
void readVirtualFilesFrom(
    std::map<QByteArray, std::vector<std::pair<std::string, std::string>>> *drops)
{
    SetVirtualFileReader([drops](const QMimeData &data) -> std::unique_ptr<VirtualFileSource> {
        if (!data.hasFormat(VirtualMime))
            return nullptr;
        return std::make_unique<TestSource>(drops->at(data.data(VirtualMime)));
    });
}

// Names are cleaned before they are made unique. The second and third consist only of characters
// that cannot form a name and get a number instead. A shortcut with a URL is reported as that URL,
// and one without stays an ordinary file.
TEST_F(DropForm, VirtualFilesAreSavedUnderCleanUniqueNames)
{
    const std::string big(100000, 'b'); // more than one copy buffer
    std::map<QByteArray, std::vector<std::pair<std::string, std::string>>> drops{
        {"mail",
         {{"Re: Bericht 1/2?.msg", "Bericht"},
          {":/?", "leer"},
          {"...", "Punkte"},
          {"dup.txt", "eins"},
          {"dup.txt", big},
          {"Seite.url", "[InternetShortcut]\r\nURL=https://example.org/seite\r\n"},
          {"Notiz.url", "kein Verweis"}}},
        {"again", {{"dup.txt", "drei"}}},
    };
    readVirtualFilesFrom(&drops);
    QMimeData data;
    data.setData(VirtualMime, "mail");
    dropAt(onEdit, data);
    ASSERT_EQ(kinds(), (std::vector<std::string>{"1"}));
    std::vector<std::string> names;
    {
        // Cuts off one name per line break. Text after the last break would not be counted, so a
        // missing final break shows in the size check.
        std::string lines = events[0].data.FileNames;
        for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos; lines.erase(0, at + 2))
            names.push_back(lines.substr(0, at));
    }
    ASSERT_EQ(names.size(), 7u);
    // Lies below the test's folder because the fixture has set TMPDIR.
    const std::string folder
        = dir.path() + "QZTempDir-" + core::TempUserName() + "/VirtualTempPath/";
    EXPECT_EQ(names[0], folder + "Re Bericht 12.msg");
    EXPECT_EQ(testsupport::readFileBytes(names[0]), "Bericht");
    for (const int numeric : {1, 2}) {
        const std::string name = names[std::size_t(numeric)].substr(folder.size());
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
    }
    EXPECT_EQ(names[3], folder + "dup.txt");
    EXPECT_EQ(names[4], folder + "dup (2).txt");
    EXPECT_EQ(testsupport::readFileBytes(names[3]), "eins");
    EXPECT_EQ(testsupport::readFileBytes(names[4]), big);
    EXPECT_EQ(names[5], "https://example.org/seite");
    EXPECT_EQ(names[6], folder + "Notiz.url");

    // A later drop never overwrites an earlier drop's file.
    events.clear();
    QMimeData again;
    again.setData(VirtualMime, "again");
    dropAt(onEdit, again);
    ASSERT_EQ(kinds(), (std::vector<std::string>{"1"}));
    // The numbering takes account of the files from the first drop: dup.txt and dup (2).txt exist,
    // so the next one is (3).
    EXPECT_EQ(events[0].data.FileNames, folder + "dup (3).txt\r\n");
    EXPECT_EQ(testsupport::readFileBytes(folder + "dup.txt"), "eins");

    // Copied before the object is destroyed, because the list goes with it. The 8 are 7 from the
    // first drop and 1 from the second, so the shortcut reported as a URL was written as a file
    // too.
    const std::vector<std::string> written = drag->TempFiles();
    EXPECT_EQ(written.size(), 8u);
    drag.reset();
    for (const std::string &file : written)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// a.txt is complete, b.txt breaks off and c.txt is not begun. Reporting only some of the files
// would look like a complete drop, so the event of kind 1 is dropped as a whole.
TEST_F(DropForm, AStreamThatFailsEndsTheSavingWithoutAnEvent)
{
    std::map<QByteArray, std::vector<std::pair<std::string, std::string>>> drops{
        {"mail", {{"a.txt", "A"}, {"b.txt", "FAIL" + std::string(40000, 'x')}, {"c.txt", "C"}}},
    };
    readVirtualFilesFrom(&drops);
    QMimeData data;
    data.setData(VirtualMime, "mail");
    data.setData("text/rtf", "{\\rtf1 x}");
    dropAt(onEdit, data);
    // The RTF still arrives; the virtual files do not.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"2"}));
    const std::vector<std::string> written = drag->TempFiles();
    // The broken file is among the two, so it is removed with the object as well.
    ASSERT_EQ(written.size(), 2u);
    drag.reset();
    for (const std::string &file : written)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

struct CleanCase
{
    const char *name;
    const char *announced;
    const char *clean;
};

class CleanVirtualFileNameTest : public ::testing::TestWithParam<CleanCase>
{
};

// Forbidden and control characters are removed without a substitute, so "1/2?" becomes "12".
// Blanks are cut at both ends but kept inside, and code page 1252 umlauts pass unchanged.
TEST_P(CleanVirtualFileNameTest, DropsWhatNoFileNameHolds)
{
    EXPECT_EQ(CleanVirtualFileName(GetParam().announced), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(
    Names,
    CleanVirtualFileNameTest,
    ::testing::Values(CleanCase{"MailSubject", "Re: Bericht 1/2?.msg", "Re Bericht 12.msg"},
                      CleanCase{"ControlCharacters",
                                "a\tb\x01"
                                "c.txt",
                                "abc.txt"},
                      CleanCase{"AllForbidden", "\\?|><:/*\"x", "x"},
                      CleanCase{"Blanks", "  Anhang.pdf  ", "Anhang.pdf"},
                      CleanCase{"Umlauts",
                                "Gr\xFC\xDF"
                                "e.txt",
                                "Gr\xFC\xDF"
                                "e.txt"}),
    testsupport::namedBy(&CleanCase::name));

// ---- Edits and images ---------------------------------------------------------------------

TEST_F(DropForm, TrackedEditsRememberTheSelectionAndNeverOutliveTheirObjects)
{
    edit->setText("Hallo Welt");
    drag->TrackEdit(edit);
    // Tracking the same edit twice is allowed.
    drag->TrackEdit(edit);
    // Until a mouse button is released over the edit there is no selection to report, which -1 and
    // the false flag express.
    EXPECT_EQ(drag->TrackedSelection(edit)->start, -1);
    EXPECT_FALSE(drag->TrackedSelection(edit)->tracked);
    edit->setSelection(6, 4);
    QMouseEvent up(QEvent::MouseButtonRelease,
                   QPointF(5, 5),
                   QPointF(edit->mapToGlobal(QPoint(5, 5))),
                   Qt::LeftButton,
                   Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &up);
    // The selection is looked at only after the events are processed, so that the edit has
    // finished handling the release.
    QCoreApplication::processEvents();
    ASSERT_TRUE(drag->TrackedSelection(edit));
    EXPECT_TRUE(drag->TrackedSelection(edit)->tracked);
    EXPECT_EQ(drag->TrackedSelection(edit)->start, 6);
    // The end is exclusive: start 6 plus 4 selected characters.
    EXPECT_EQ(drag->TrackedSelection(edit)->end, 10);

    // An edit destroyed first is forgotten; a release after the object is gone is harmless.
    auto *second = new QLineEdit(&form);
    drag->TrackEdit(second);
    QCoreApplication::sendEvent(second, &up);
    // Deleted while work from its release may still be queued, which processEvents would then run.
    delete second;
    QCoreApplication::processEvents();
    // The edit no longer exists, so the lookup can go only by the pointer's value.
    EXPECT_FALSE(drag->TrackedSelection(second));
    drag.reset();
    QCoreApplication::sendEvent(edit, &up);
    QCoreApplication::processEvents();
}

// The picture is 35 wider than its text, limited to 200, and 20 high. Its edge is light at the top
// and left and dark at the bottom and right, like a raised button.
TEST(DragImageTest, TextImageHasItsSizeFillEdgeAndHardWhiteText)
{
    platform::Canvas measure;
    const QImage small = MakeTextDragImage("Kunde");
    EXPECT_EQ(small.size(), QSize(measure.TextWidth("Kunde") + 35, 20));
    const QImage wide = MakeTextDragImage(std::string(100, 'W'));
    EXPECT_EQ(wide.size(), QSize(200, 20));

    const QColor fill(0x92, 0xA3, 0xCB);
    EXPECT_EQ(small.pixelColor(5, 10), fill);
    EXPECT_EQ(small.pixelColor(5, 0), platform::toQColor(platform::clBtnHighlight));
    EXPECT_EQ(small.pixelColor(5, 19), platform::toQColor(platform::clBtnShadow));
    EXPECT_EQ(small.pixelColor(0, 10), platform::toQColor(platform::clBtnHighlight));
    EXPECT_EQ(small.pixelColor(small.width() - 1, 10), platform::toQColor(platform::clBtnShadow));
    // The text is white and drawn without smoothing: no colour between fill and white.
    int white = 0;
    // Leaves out the edge rows and ten columns on both sides, so that only fill and text can
    // occur.
    for (int y = 1; y < 19; ++y)
        for (int x = 10; x < small.width() - 10; ++x) {
            const QColor c = small.pixelColor(x, y);
            EXPECT_TRUE(c == fill || c == QColor(Qt::white)) << x << "," << y;
            white += c == QColor(Qt::white);
        }
    // The loop above would also pass without any text, so a minimum of white pixels is required.
    EXPECT_GT(white, 20);
}

TEST(DragImageTest, FileImageSitsLeftOfTheCursor)
{
    TempDir dir;
    testsupport::writeFileBytes(dir.file("Rechnung.pdf"), "%PDF");
    QWidget source;
    QDrag drag(&source);
    EXPECT_TRUE(
        InitFileDragImage(drag, dir.file("Rechnung.pdf"), platform::clWhite, "Rechnung.pdf"));
    const QPixmap picture = drag.pixmap();
    EXPECT_EQ(picture.height(), 32);
    EXPECT_GT(picture.width(), 32);
    // The hot spot is at the right edge and half the height of 32, so the whole picture lies left
    // of the mouse.
    EXPECT_EQ(drag.hotSpot(), QPoint(picture.width(), 16));
    EXPECT_EQ(picture.toImage().pixelColor(picture.width() - 1, 0), QColor(Qt::white));
}

TEST(DragImageTest, ColourKeysAndIcons)
{
    // The two special colours have fixed keys of their own, while an ordinary colour is passed on
    // unchanged.
    EXPECT_EQ(ImageListColorKey(platform::clNone), 0xFFFFFFFFu);
    EXPECT_EQ(ImageListColorKey(platform::clDefault), 0xFF000000u);
    EXPECT_EQ(ImageListColorKey(0x00CBA392), 0x00CBA392u);
    // Neither path exists, so the icon can come only from the extension, and two names with the
    // same extension must share an index.
    const int byName = GetSystemIconIndex("/nirgends/brief.pdf", false, false, true);
    EXPECT_EQ(GetSystemIconIndex("/woanders/anderer.pdf", false, false, true), byName);
    EXPECT_FALSE(SystemIcon(byName).isNull());
    // Indexes below or beyond the list give a null icon.
    EXPECT_TRUE(SystemIcon(-1).isNull());
    EXPECT_TRUE(SystemIcon(1 << 20).isNull());
}

} // namespace
