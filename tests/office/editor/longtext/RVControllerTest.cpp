/*
 * Checks how rich text editors are registered with a shared controller, bound to their toolbars
 * and released again. The tests add editors to the fixture's form, pass them to RegisterRVEditor
 * or the fixture's registerEditor, then bind one directly or by moving the focus. They read the
 * result back from the editor list, the default editor, the current toolbar and the shared
 * settings, state that is reached through free functions and not held by one editor. Registration
 * has to come before binding, and tests that depend on focus first show and activate a window. The
 * remaining tests cover paste and drop, live spelling, modal dialogs, link typing and the cost of
 * idle updates.
 */
#include "ControllerFixture.h"

#include "editor/commands/RVActionTable.h"
#include "editor/longtext/FToolbar.h"
#include "platform/actions/Actions.h"
#include "platform/richtext/RichDocument.h"
#include "ui/FlatButton.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QTextTable>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

using namespace office;
using editortest::ControllerTest;
using platform::RichEditor;

namespace {

// Runs `probe` whenever the watched widget gets a child (a toolbar put on it).
class ChildAddedProbe final : public QObject
{
public:
    // The probe is stored before the filter goes in, so an event that arrives at once finds it
    // ready. The watched widget has to exist already; it is not owned here.
    ChildAddedProbe(QWidget *watched, std::function<void()> probe)
        : m_probe(std::move(probe))
    {
        watched->installEventFilter(this);
    }
    // Runs inside the call that adds the child, so the probe sees the state in the middle of that
    // operation, not after it. Returning false lets the event go on to the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_probe();
        return false;
    }

private:
    std::function<void()> m_probe;
};

} // namespace

// The arrays run parallel to the editors by index and may be shorter. With three editors, one
// host, two flag values and one popup, the second editor gets flags 0x0004 but no host or popup,
// and the third gets DefaultToolbarFlags.
TEST_F(ControllerTest, OneCallMakesOneToolbarAndMissingArrayEntriesTakeTheDefaults)
{
    RichEditor *first = addEditor("Eins");
    RichEditor *second = addEditor("Zwei");
    RichEditor *third = addEditor("Drei");
    auto *panel = new QWidget(&form);
    auto *host = new QWidget(&form);
    int popups = 0;
    const TNotifyEvent popup = [&popups](QObject *) { ++popups; };
    bool textBlock = false;

    RegisterRVEditor(
        {first, second, third},
        {host},
        {300, 0x0004},
        {popup},
        {},
        panel,
        &form,
        [&textBlock](QObject *, const QPoint &, int) { textBlock = true; },
        nullptr);

    const auto &list = RVEditorList();
    // Stops here on a wrong size, because the code below indexes the list up to 2.
    ASSERT_EQ(list.size(), 3u);
    struct Expected
    {
        RichEditor *editor;
        std::uint16_t flags;
        bool popup;
        QWidget *host;
    };
    const Expected expected[] = {
        {first, 300, true, host},
        {second, 0x0004, false, nullptr},
        {third, DefaultToolbarFlags, false, nullptr},
    };
    // Taken from the first entry and compared with the pointer in the others: one registration
    // call shares one toolbar among its editors.
    TFToolbar *toolbar = list[0]->Toolbar;
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->parentWidget(), panel);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(list[k]->Editor, expected[k].editor);
        // Each editor keeps its own document's style sheet.
        EXPECT_EQ(list[k]->Style, &expected[k].editor->styles());
        EXPECT_EQ(list[k]->ToolbarFlags, expected[k].flags);
        EXPECT_EQ(static_cast<bool>(list[k]->PopupEvent), expected[k].popup);
        EXPECT_EQ(list[k]->ToolbarHost, expected[k].host);
        EXPECT_EQ(list[k]->Toolbar, toolbar);
    }
    // Counted before anything is bound, since binding an editor that has a host moves the toolbar
    // off the panel.
    EXPECT_EQ(panel->findChildren<TFToolbar *>().size(), 1);
    // The last editor registered is the default one; the "Text" button shows for the event.
    EXPECT_EQ(GetDefaultRVEditor(), third);
    // isHidden looks at the widget's own hidden state, so the answer does not depend on the form
    // being on screen.
    EXPECT_FALSE(toolbar->fsTextBlock->isHidden());
    toolbar->fsTextBlock->Click();
    EXPECT_TRUE(textBlock);
    // The popup event of the first editor is called by the shared menu once it is bound.
    BindActiveRVEditor(first);
    // The menu is told which control it belongs to before it opens. Closing its window afterwards
    // keeps it from staying open past the test.
    controller->PopupMenu->PopupComponent = first;
    controller->PopupMenu->Popup(0, 0);
    controller->PopupMenu->Window()->close();
    EXPECT_EQ(popups, 1);
}

// The disabled state lasts only for the duration of the calls, so it cannot be seen from outside.
// Child events on the panel and on the host serve as a way to look at it while the calls are still
// running.
TEST_F(ControllerTest, CommandsAreDisabledExactlyWhileEditorsAreRegisteredAndBound)
{
    RichEditor *first = addEditor("Eins");
    RichEditor *second = addEditor("Zwei");
    registerEditor(first, 0);
    TrvCustomAction *bold = controller->ActionsModule->Action("rvActionFontBold1");
    ASSERT_NE(bold, nullptr);
    std::vector<bool> seen;
    // Update recomputes the command's state first; without it, isEnabled could report a value from
    // before the call.
    const auto probe = [&] {
        bold->Update();
        seen.push_back(bold->isEnabled());
    };
    auto *panel = new QWidget(&form);
    auto *host = new QWidget(&form);
    // Declared after `seen`, so both filters are destroyed before the vector they write to.
    ChildAddedProbe onPanel(panel, probe);
    ChildAddedProbe onHost(host, probe);

    RegisterRVEditor({second}, {host}, {14}, {}, {}, panel, &form, {}, nullptr);
    ASSERT_EQ(seen.size(), 1u); // the toolbar went onto its panel while registering
    BindActiveRVEditor(second);
    ASSERT_EQ(seen.size(), 2u); // and onto the host while binding
    // One entry from registering and one from binding. The size checks above make sure that both
    // moments were really observed.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));

    UnregisterRVEditor(first);
    for (const char *step : {"after registering, binding and unregistering"}) {
        SCOPED_TRACE(step);
        // The shared switch must be back on after the calls, and the command has to follow it at
        // its next Update.
        EXPECT_TRUE(RVA_Settings().ActionsEnabled);
        bold->Update();
        EXPECT_TRUE(bold->isEnabled());
    }
}

// Two routes lead to a binding: the focus enters a registered editor, or a form is activated whose
// focused control is not an editor.
TEST_F(ControllerTest, TheFocusBindsTheEditorOfTheFocusedControlOrOfTheActivatedForm)
{
    RichEditor *plain = addEditor("Oben");
    RichEditor *withTable = addEditor("Unten");
    platform::TableProperties look;
    ASSERT_TRUE(withTable->insertTable(2, 2, look));
    RegisterRVEditor({plain, withTable}, {}, {}, {}, {}, nullptr, &form, {}, nullptr);
    // Widgets receive real focus only in an active window, so the form is shown before any
    // setFocus.
    ASSERT_TRUE(testsupport::showActive(&form));

    plain->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetDefaultRVEditor(), plain);
    // Into a table cell of the other editor: that editor is bound.
    QTextTable *table = nullptr;
    for (const platform::RichItem &item : withTable->richDocument().items())
        if (item.Table)
            table = item.Table;
    ASSERT_NE(table, nullptr);
    // Rows and columns count from 0, so (1, 1) is the last cell of the 2 by 2 table. The caret is
    // there before the focus arrives.
    withTable->setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    withTable->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetDefaultRVEditor(), withTable);

    // A form whose focused control is no editor binds the first focusable editor it owns,
    // here one a frame owns; the disabled one before it does not count.
    QWidget dialog;
    auto *dialogLayout = new QVBoxLayout(&dialog);
    auto *line = new QLineEdit(&dialog);
    dialogLayout->addWidget(line);
    auto *disabled = new RichEditor(&dialog);
    disabled->setEnabled(false);
    dialogLayout->addWidget(disabled);
    auto *frame = new QFrame(&dialog);
    // The parent is the frame, not the dialog, so a search through the dialog's direct children
    // alone would miss this editor.
    auto *inFrame = new RichEditor(frame);
    (new QVBoxLayout(frame))->addWidget(inFrame);
    dialogLayout->addWidget(frame);
    RegisterRVEditor({disabled, inFrame}, {}, {}, {}, {}, nullptr, &dialog, {}, nullptr);
    // Registering makes the last editor, inFrame, the default. Binding plain again undoes that;
    // otherwise the check below would hold even if activating the dialog did nothing.
    BindActiveRVEditor(plain);
    line->setFocus();
    ASSERT_TRUE(testsupport::showActive(&dialog));
    line->setFocus();
    QCoreApplication::processEvents();
    // Confirms that the line edit holds the focus, so a binding to inFrame cannot come from
    // inFrame being focused itself.
    ASSERT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(GetDefaultRVEditor(), inFrame);

    // A form without one changes nothing.
    QWidget empty;
    auto *emptyLine = new QLineEdit(&empty);
    (new QVBoxLayout(&empty))->addWidget(emptyLine);
    ASSERT_TRUE(testsupport::showActive(&empty));
    emptyLine->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetDefaultRVEditor(), inFrame);
    // The search itself returns null for a form that owns no editor, and the default from the
    // dialog stays in place.
    EXPECT_EQ(FindFocusableRVEditor(&empty), nullptr);
}

// Two registration calls make two toolbars, and only the one of the bound editor may be enabled.
TEST_F(ControllerTest, BindingAnEditorDisablesTheOtherToolbarAndMovesItsOwnOntoItsHost)
{
    RichEditor *first = addEditor("Eins");
    RichEditor *second = addEditor("Zwei");
    auto *panel1 = new QWidget(&form);
    auto *panel2 = new QWidget(&form);
    auto *host1 = new QWidget(&form);
    auto *host2 = new QWidget(&form);
    // The widgets go into the layout so that the hosts get a real width, which the toolbar is
    // compared with below.
    for (QWidget *w : {panel1, panel2, host1, host2})
        formLayout->addWidget(w);
    RegisterRVEditor({first}, {host1}, {14}, {}, {}, panel1, &form, {}, nullptr);
    RegisterRVEditor({second}, {host2}, {14}, {}, {}, panel2, &form, {}, nullptr);
    TFToolbar *toolbar1 = RVEditorList()[0]->Toolbar;
    TFToolbar *toolbar2 = RVEditorList()[1]->Toolbar;
    ASSERT_TRUE(testsupport::showActive(&form));

    struct Step
    {
        RichEditor *bind;
        TFToolbar *active;
        TFToolbar *other;
        QWidget *host;
    };
    // The first editor is bound twice, with the second in between: a toolbar that was disabled
    // must come back enabled and on its own host.
    const Step steps[] = {
        {first, toolbar1, toolbar2, host1},
        {second, toolbar2, toolbar1, host2},
        {first, toolbar1, toolbar2, host1},
    };
    for (const Step &s : steps) {
        BindActiveRVEditor(s.bind);
        EXPECT_EQ(CurrentToolbar(), s.active);
        EXPECT_TRUE(s.active->isEnabled());
        EXPECT_FALSE(s.other->isEnabled());
        EXPECT_EQ(s.active->parentWidget(), s.host);
        EXPECT_EQ(s.active->y(), 0); // at the host's top
        EXPECT_EQ(s.active->width(), s.host->width());
    }
}

// Both flag sets get the same clipboard and the same drop, so a difference in the result can come
// only from the flags.
TEST_F(ControllerTest, AMinimalEditorPastesPlainTextAndRefusesDrops)
{
    struct Case
    {
        std::uint16_t flags;
        bool boldPasted;
        bool dropTaken;
    };
    // DefaultToolbarFlags keeps the bold of the RTF and accepts "Neu"; tfMinimal gives the same
    // word without bold and leaves the text unchanged.
    const Case cases[] = {{DefaultToolbarFlags, true, true}, {tfMinimal, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        RichEditor *editor = addEditor();
        registerEditor(editor, c.flags);
        EXPECT_EQ(editor->acceptDrops(), c.dropTaken);

        // The clipboard takes ownership of this object, so it is not deleted here. Both formats
        // carry the word "fett", which means the text alone cannot tell which one was pasted; the
        // bold bit can.
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1\\ansi {\\b fett}}"));
        data->setText(QStringLiteral("fett"));
        QGuiApplication::clipboard()->setMimeData(data);
        editor->paste();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("fett"));
        const int style = editor->richDocument().items().front().StyleNo;
        // A negative number would turn into a huge index in the cast below, so the test stops
        // first.
        ASSERT_GE(style, 0);
        EXPECT_EQ(
            (editor->styles().TextStyles[static_cast<std::size_t>(style)].Style & platform::fsBold)
                != 0,
            c.boldPasted);

        QMimeData dropped;
        dropped.setText(QStringLiteral("Neu"));
        // Enter, move and drop are sent in the order of a real drag, and to the viewport, which is
        // where a scroll area receives them. The events only point to the data, so it must outlive
        // them.
        QDragEnterEvent enter(
            QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &move);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
        EXPECT_EQ(editor->toPlainText().contains(QStringLiteral("Neu")), c.dropTaken);
        // Removes the editor before the next case registers its own.
        UnregisterRVEditor(editor);
    }
}

// Of the three words only "Brif" is misspelt, so exactly one mark is expected, and it must be gone
// after unregistering.
TEST_F(ControllerTest, UnregisteringStopsLiveSpellingAndRemovesItsMarks)
{
    RichEditor *editor = addEditor("Haus Brif gehen");
    registerEditor(editor, 14);
    ASSERT_TRUE(editor->liveSpellingActive());
    EXPECT_EQ(marked(*editor), std::vector<std::string>{"Brif"});

    UnregisterRVEditor(editor);
    EXPECT_FALSE(editor->liveSpellingActive());
    EXPECT_TRUE(marked(*editor).empty());
    EXPECT_TRUE(RVEditorList().empty());
    // The default control stays as it was.
    EXPECT_EQ(GetDefaultRVEditor(), editor);
}

TEST_F(ControllerTest, ASpellSettingsDialogRequestedWhileOneIsOpenIsIgnored)
{
    int inner = 0;
    bool innerRan = false;
    // Queued before the call below, because a modal dialog does not return until it is closed. The
    // timer fires inside the dialog's own event loop, makes the second request there and then
    // closes the first dialog so that the test can go on.
    QTimer::singleShot(0, [&] {
        inner = controller->ShowSpellConfigDialog(nullptr);
        innerRan = true;
        if (QWidget *open = QApplication::activeModalWidget())
            open->close();
    });
    const int outer = controller->ShowSpellConfigDialog(nullptr);
    EXPECT_TRUE(innerRan);
    // -1 marks the ignored request. It differs from the initial 0, and innerRan shows that the
    // request was really made.
    EXPECT_EQ(inner, -1);
    EXPECT_GE(outer, 0);
    // Closed, it can be opened again.
    bool again = false;
    // Records whether a dialog is really open this time, since a return value alone would not show
    // it.
    QTimer::singleShot(0, [&] {
        again = QApplication::activeModalWidget() != nullptr;
        if (QWidget *open = QApplication::activeModalWidget())
            open->close();
    });
    EXPECT_GE(controller->ShowSpellConfigDialog(nullptr), 0);
    EXPECT_TRUE(again);
}

// Pointers are compared, not contents: the shared settings must refer to the controller's own
// objects, so that a change to one is seen by the other.
TEST_F(ControllerTest, TheControllersComponentsAreTheControlPanelsAndTheFontCommandsAreNamed)
{
    EXPECT_EQ(RVAddictSpell(), &platform::spell::SpellChecker::instance());
    EXPECT_EQ(RVA_Settings().ColorDialog, controller->ColorDialog1);
    EXPECT_EQ(RVA_Settings().RVPrint, controller->RVPrint1);
    EXPECT_EQ(RVA_Settings().RVHTMLImporter, controller->RvHtmlImporter1);
    EXPECT_EQ(RVA_Settings().DialogFontName, "Tahoma");
    const auto &greys = controller->ColorDialog1->Dialog.CustomColors;
    EXPECT_EQ(greys.front(), 0xFFFFFF);
    EXPECT_EQ(greys.back(), 0x000000);
    // Equal bytes make a grey: v = 0xC0 gives 0xC0C0C0. The comparison is strict, so a repeated
    // shade fails as well.
    for (std::size_t i = 1; i < greys.size(); ++i) {
        const platform::TColor v = greys[i] & 0xFF;
        EXPECT_EQ(greys[i], v | (v << 8) | (v << 16)); // grey
        EXPECT_LT(v, greys[i - 1] & 0xFF);             // darker than the one before
    }
    const std::string fonts = controller->ActionsModule->Action("rvActionFonts1")->Caption();
    const std::string fontEx = controller->ActionsModule->Action("rvActionFontEx1")->Caption();
    // Only the ending is checked; the suffix tells the two font commands apart.
    EXPECT_TRUE(fonts.ends_with(" (Standard)")) << fonts;
    EXPECT_TRUE(fontEx.ends_with(" (Advanced)")) << fontEx;
    // Created once: a second call gives the same controller.
    EXPECT_EQ(GetRVController(), controller);
}

TEST_F(ControllerTest, ACommaAfterAWebAddressMakesItALinkAndWhatFollowsIsPlain)
{
    RichEditor *editor = addEditor();
    // Links keep their targets as text tags, as in the program's editor forms.
    editor->setOptions(editor->Options | platform::rvoTagsArePChars);
    registerEditor(editor, 14);
    ASSERT_TRUE(testsupport::showActive(&form));
    editor->setFocus();
    // Sends one key per char, so it suits plain ASCII only. The key code comes from the upper-case
    // letter, as Qt's key codes do for A to Z, while the text sent keeps its case.
    const auto type = [](const std::string &text) {
        for (const char ch : text)
            testsupport::keyClick(
                QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(QChar(ch)));
    };
    type("www.beispiel.de");
    type(", mehr");

    const std::vector<platform::RichItem> items = editor->richDocument().items();
    // The typed text must split at the comma: the address becomes one item and ", mehr" the other,
    // with the comma outside the link.
    ASSERT_EQ(items.size(), 2u);
    const auto style = [&](const platform::RichItem &item) {
        return editor->styles().TextStyles[static_cast<std::size_t>(item.StyleNo)];
    };
    EXPECT_EQ(items[0].Text, QStringLiteral("www.beispiel.de"));
    EXPECT_TRUE(style(items[0]).Jump);
    // Searched for rather than compared, so the tag may hold more than the typed address.
    EXPECT_NE(items[0].Tag.find("www.beispiel.de"), std::string::npos) << items[0].Tag;
    EXPECT_EQ(items[1].Text, QStringLiteral(", mehr"));
    EXPECT_FALSE(style(items[1]).Jump);
}

// What reaching the states of every command costs: the paragraphs read by item walks between an
// input and the end of the idle update after it, with the caret in the middle of a letter and of
// a long text. Links as text tags and a key handler, as in the program's editor forms.
TEST_F(ControllerTest, AnIdleUpdateReadsAsMuchOfALongTextAsOfALetter)
{
    struct Reads
    {
        std::uint64_t afterMove = 0;
        std::uint64_t afterTyping = 0;
        std::uint64_t afterReturn = 0;
    };
    ASSERT_TRUE(testsupport::showActive(&form));
    // Builds an editor with the given number of paragraphs, measures three inputs and removes it
    // again. Checks in here are EXPECT, because ASSERT returns without a value and the lambda
    // returns Reads.
    const auto reads = [this](int paragraphs) {
        RichEditor *editor = addEditor();
        editor->setOptions(editor->Options | platform::rvoTagsArePChars);
        {
            platform::ItemWriter w(editor->richDocument(), platform::DocumentPart{});
            for (int n = 0; n < paragraphs; ++n)
                w.addText(
                    QStringLiteral("Absatz %1: Lieferung an die Filiale, bitte melden.").arg(n),
                    0,
                    0,
                    true);
        }
        registerEditor(editor, 14);
        editor->setFocus();
        EXPECT_TRUE(testsupport::waitFor([&] { return editor->hasFocus(); }, 5000));
        const QTextDocument &text = editor->richDocument().textDocument();
        // Ten characters into the middle paragraph, block 5 of 10 or block 10000 of 20000, so
        // there is as much text in front of the caret as behind it.
        editor->setCaretCharCount(text.findBlockByNumber(paragraphs / 2).position() + 10);
        platform::TActionIdleUpdates &idle = platform::TActionIdleUpdates::instance();
        // Without the flush, this one-time work would be counted in the first reading.
        idle.flush(); // the numbers of the items in front are found once
        const platform::RichDocument &document = editor->richDocument();
        // The counter only matters as a difference. Both numbers are taken before the input, so an
        // update that runs during the input is not missed by the wait.
        const auto readFor = [&](const std::function<void()> &input) {
            const std::uint64_t before = document.walkedParagraphs();
            const int updates = idle.updateCount();
            input();
            EXPECT_TRUE(testsupport::waitFor([&] { return idle.updateCount() > updates; }, 5000));
            return document.walkedParagraphs() - before;
        };
        Reads r;
        r.afterMove = readFor([] { testsupport::keyClick(Qt::Key_Right); });
        r.afterTyping = readFor(
            [] { testsupport::keyClick(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); });
        r.afterReturn = readFor(
            [] { testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); });
        // Unregistered before it is deleted, so the list keeps no pointer to a dead editor, and
        // the second run does not share the form with the first.
        UnregisterRVEditor(editor);
        delete editor;
        return r;
    };
    const Reads letter = reads(10);
    const Reads longText = reads(20000);
    // Rules out a match of 0 with 0, which would pass without measuring anything.
    EXPECT_GT(letter.afterMove, 0u); // the update asks for the item at the caret
    // Counts are compared instead of times, so the result does not depend on the machine's speed.
    // 20000 paragraphs must cost exactly what 10 do.
    EXPECT_EQ(longText.afterMove, letter.afterMove);
    EXPECT_EQ(longText.afterTyping, letter.afterTyping);
    EXPECT_EQ(longText.afterReturn, letter.afterReturn);
}
