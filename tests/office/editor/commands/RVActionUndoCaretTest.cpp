// Undo puts the caret where the change was, after typing, Return, leaving a list, the list
// button, a table split and a paragraph command: what the user types next lands there, not
// at the start of the letter.
#include "TableCommandFixture.h"

#include "editor/commands/RVActionList.h"
#include "editor/commands/RVActionParaStyles.h"
#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/TfrmRVSplit.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace office;
using editortest::TableCommandTest;

namespace {

// A letter as LibreOffice writes one: the sender line, the addressee, a bulleted list and a
// paragraph after it.
const std::string kLetter
    = "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
      "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}}\r\n"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n"
      "\\pard Muster GmbH \\'b7 Hauptstra\\'dfe 1\\par\r\n"
      "\\pard Hans Beispiel\\par\r\n"
      "\\pard\\ls1\\li720\\fi-360{\\listtext \\'b7\\tab}eins\\par\r\n"
      "{\\listtext \\'b7\\tab}zwei\\par\r\n"
      "\\pard Nach der Liste\\par}";

// LibreOffice's letter with a table whose header row is one cell over three columns.
std::string mergedHeaderLetter()
{
    std::ifstream in(TARVO_TEST_DATA_DIR "editor/letter_merged_header.rtf", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CaretCase
{
    std::string name;
    std::function<std::string()> letter;
    // Puts the caret where the user starts and makes the change.
    std::function<void(platform::RichEditor &)> change;
    // Where the caret belongs after the undo, in the letter as it is then.
    std::function<int(platform::RichEditor &)> place;
};

QTextBlock paragraph(platform::RichEditor &editor, int n)
{
    return editor.richDocument().textDocument().findBlockByNumber(n);
}

void caretTo(platform::RichEditor &editor, int paragraphNo, int offset)
{
    editor.setCaretCharCount(paragraph(editor, paragraphNo).position() + offset);
}

QTextTableCell header(platform::RichEditor &editor)
{
    for (const platform::RichItem &item : editor.richDocument().items())
        if (item.StyleNo == platform::rvsTable)
            return item.Table->cellAt(0, 0);
    return {};
}

template<typename Command>
void execute(platform::RichEditor &editor)
{
    Command command;
    command.UpdateWith(&editor);
    command.ExecuteWith(&editor);
}

class UndoCaret : public TableCommandTest, public ::testing::WithParamInterface<CaretCase>
{
};

} // namespace

TEST_P(UndoCaret, TypingAfterAnUndoLandsWhereTheChangeWas)
{
    const CaretCase &c = GetParam();
    ASSERT_TRUE(editor->loadRtf(c.letter()));
    editor->setFocus();
    c.change(*editor);
    ASSERT_TRUE(editor->canUndo());

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    const int place = c.place(*editor);
    EXPECT_EQ(editor->caretCharCount(), place);
    QTest::keyClicks(editor, QStringLiteral("!"));
    EXPECT_EQ(editor->richDocument().textDocument().characterAt(place), QChar(u'!'));
    EXPECT_EQ(editor->caretCharCount(), place + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    UndoCaret,
    ::testing::Values(
        CaretCase{"typing",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 1, 13);
                      QTest::keyClicks(&e, QStringLiteral(" (Vertrieb)"));
                  },
                  // The word goes; the blank and bracket before it are a step of their own.
                  [](platform::RichEditor &e) { return paragraph(e, 1).position() + 15; }},
        CaretCase{"return",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 1, 4);
                      QTest::keyClick(&e, Qt::Key_Return);
                  },
                  [](platform::RichEditor &e) { return paragraph(e, 1).position() + 4; }},
        CaretCase{"leaving a list",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 3, 4);
                      QTest::keyClick(&e, Qt::Key_Return);
                      QTest::keyClick(&e, Qt::Key_Return);
                  },
                  // In the empty item the first Return made.
                  [](platform::RichEditor &e) { return paragraph(e, 4).position(); }},
        CaretCase{"list button",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 4, 4);
                      execute<TrvActionParaBullets>(e);
                  },
                  [](platform::RichEditor &e) { return paragraph(e, 4).position() + 4; }},
        CaretCase{"list button at a paragraph's start",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 2, 0);
                      execute<TrvActionParaBullets>(e);
                  },
                  [](platform::RichEditor &e) { return paragraph(e, 2).position(); }},
        CaretCase{"paragraph command at a paragraph's start",
                  [] { return kLetter; },
                  [](platform::RichEditor &e) {
                      caretTo(e, 1, 0);
                      execute<TrvActionAlignCenter>(e);
                  },
                  [](platform::RichEditor &e) { return paragraph(e, 1).position(); }},
        CaretCase{"table split",
                  mergedHeaderLetter,
                  [](platform::RichEditor &e) {
                      e.setCaretCharCount(header(e).lastPosition());
                      QObject answers;
                      testsupport::whenShown<platform::TfrmRVSplit>(
                          [](platform::TfrmRVSplit &f) {
                              f.rbSplit->setChecked(true);
                              f.seColumns->setValue(3);
                              f.seRows->setValue(1);
                              f.accept();
                          },
                          &answers);
                      execute<TrvActionTableSplitCells>(e);
                  },
                  [](platform::RichEditor &e) { return header(e).lastPosition(); }}),
    testsupport::namedBy(&CaretCase::name));
