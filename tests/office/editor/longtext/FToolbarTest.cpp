#include "ControllerFixture.h"

#include "editor/longtext/FToolbar.h"
#include "platform/richtext/RichDocument.h"
#include "ui/FlatButton.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QToolButton>

#include <map>

using namespace office;
using editortest::ControllerTest;
using platform::RichEditor;

namespace {

// An editor with a toolbar on its own panel above it, registered with the flags and focused.
class FToolbarTest : public ControllerTest
{
protected:
    TFToolbar *registerWithToolbar(std::uint16_t flags)
    {
        editor = addEditor("Text");
        panel = new QWidget(&form);
        formLayout->insertWidget(0, panel);
        RegisterRVEditor({editor}, {}, {flags}, {}, {}, panel, &form, {}, nullptr);
        EXPECT_TRUE(testsupport::showActive(&form));
        editor->setFocus();
        QCoreApplication::processEvents();
        return RVEditorList().back()->Toolbar;
    }
    const platform::TextStyle &caretStyle() const
    {
        return editor->styles().TextStyles[static_cast<std::size_t>(editor->currentTextStyle())];
    }

    RichEditor *editor = nullptr;
    QWidget *panel = nullptr;
};

bool shown(QWidget *w, QWidget *toolbar)
{
    return w && w->isVisibleTo(toolbar);
}

} // namespace

TEST_F(FToolbarTest, TheFlagsDecideRowsButtonsAndTheHostsHeight)
{
    struct Case
    {
        std::uint16_t flags;
        bool menuRow;
        bool fileButton;
        bool tables;
        bool fontRow;
        int insertLeft;
        int extraLeft;
        bool spell;
        bool link;
        bool picture;
    };
    // 300 is 0x012C; 0x0200 leaves undo, redo, cut, copy and paste whatever else is set.
    const Case cases[] = {
        {300, false, false, true, true, 1, 84, true, false, true},
        {14, true, false, true, true, 1, 84, true, true, true},
        {0x000B, true, true, true, true, 84, 168, false, true, true},
        {0x0080, false, false, false, false, 1, 84, false, true, true},
        {0x027F, false, false, false, false, 1, 84, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        TFToolbar *toolbar = registerWithToolbar(c.flags);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(shown(toolbar->PMainMenu, toolbar), c.menuRow);
        EXPECT_EQ(shown(toolbar->Main_File, toolbar->PMainMenu), c.fileButton);
        EXPECT_EQ(toolbar->Main_Insert->x(), c.insertLeft);
        EXPECT_EQ(toolbar->Main_Extra->x(), c.extraLeft);
        EXPECT_EQ(shown(toolbar->TBToolbarTables, toolbar), c.tables);
        EXPECT_EQ(shown(toolbar->PtopC, toolbar), c.fontRow);
        EXPECT_EQ(shown(toolbar->PFont, toolbar), c.fontRow);
        // The font panel sits in the font row when the tables bar is shown.
        if (c.fontRow && c.tables) {
            EXPECT_EQ(toolbar->PFont->parentWidget(), toolbar->PtopC);
        }
        EXPECT_EQ(shown(toolbar->Button("rvActionFontBold1"), toolbar), c.fontRow);
        EXPECT_EQ(shown(toolbar->Button("rvActionTableMergeCells1"), toolbar), c.tables);
        EXPECT_EQ(shown(toolbar->Button("rvActionAddictSpell31"), toolbar), c.spell);
        EXPECT_EQ(shown(toolbar->Button("rvActionInsertHyperlink1"), toolbar), c.link);
        EXPECT_EQ(shown(toolbar->Button("rvActionInsertPicture1"), toolbar), c.picture);
        for (const char *name :
             {"rvActionUndo1", "rvActionRedo1", "rvActionCut1", "rvActionCopy1", "rvActionPaste1"})
            EXPECT_TRUE(shown(toolbar->Button(name), toolbar)) << name;
        if (c.flags == 300) {
            // The host is as high as the tables bar and the font panel.
            EXPECT_EQ(panel->height(),
                      toolbar->TBToolbarTables->height() + toolbar->PFont->height());
            EXPECT_EQ(panel->height(),
                      toolbar->PtopC->height() + toolbar->PUndo_Edit_Table->height());
        }
        UnregisterRVEditor(editor);
    }
}

// A screen reader names every button of the bar as its tooltip reads, the quick table
// included, and the colour buttons by their hints ("Textfarbe", not the menu's "Text Farbe").
TEST_F(FToolbarTest, EveryButtonIsNamedAsItsTooltip)
{
    TFToolbar *toolbar = registerWithToolbar(14);
    ASSERT_NE(toolbar, nullptr);
    int buttons = 0;
    for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(toolbar))
            continue;
        ++buttons;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(button->accessibleName(), button->toolTip());
    }
    EXPECT_GT(buttons, 20);
    EXPECT_EQ(toolbar->TBXItemSmartTable->accessibleName(),
              QStringLiteral("Tabelle schnell einf\u00FCgen"));
    const std::map<std::string, QString> colours = {
        {"rvActionFontColor1", QStringLiteral("Textfarbe")},
        {"rvActionFontBackColor1", QStringLiteral("Text Hintergrundfarbe")},
    };
    for (const auto &[name, hint] : colours) {
        QToolButton *button = toolbar->Button(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->accessibleName(), hint) << name;
    }
    UnregisterRVEditor(editor);
}

TEST_F(FToolbarTest, TypeAheadWalksTheFontsOfALetterWithoutWrappingAround)
{
    TFToolbar *toolbar = registerWithToolbar(14);
    QComboBox *box = toolbar->FontName;
    ASSERT_GT(box->count(), 2);
    // Sorted without regard to case, each family as the database reports it.
    for (int i = 1; i < box->count(); ++i)
        EXPECT_LE(box->itemText(i - 1).compare(box->itemText(i), Qt::CaseInsensitive), 0);
    EXPECT_EQ(box->count(), QFontDatabase::families().size());

    // A letter that at least two installed fonts start with, and the indexes of those fonts.
    std::map<QChar, std::vector<int>> byLetter;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).isEmpty())
            byLetter[box->itemText(i).at(0).toUpper()].push_back(i);
    QChar letter;
    QChar otherLetter;
    for (const auto &[first, indexes] : byLetter) {
        if (indexes.size() >= 2 && letter.isNull())
            letter = first;
        else if (otherLetter.isNull())
            otherLetter = first;
    }
    ASSERT_FALSE(letter.isNull()) << "no two fonts start with the same letter";
    ASSERT_FALSE(otherLetter.isNull());
    const std::vector<int> &matches = byLetter[letter];

    box->setFocus();
    const auto type = [&](QChar c) {
        testsupport::keyClick(c.unicode(), Qt::NoModifier, QString(c.toLower()));
        return box->currentIndex();
    };
    EXPECT_EQ(type(letter), matches[0]);
    EXPECT_EQ(type(letter), matches[1]);
    for (std::size_t k = 2; k < matches.size(); ++k)
        EXPECT_EQ(type(letter), matches[k]);
    // Past the last one nothing is found, however often the key comes.
    EXPECT_EQ(type(letter), matches.back());
    EXPECT_EQ(type(letter), matches.back());
    // Another key first, and the letter starts again at its first font.
    type(otherLetter);
    EXPECT_EQ(type(letter), matches[0]);
    // The chosen font went to the text at the caret.
    EXPECT_EQ(platform::Cp1252::toQString(caretStyle().FontName), box->itemText(matches[0]));
}

TEST_F(FToolbarTest, TheSizeBoxAppliesItsNumberClampedOrEightForNoNumber)
{
    TFToolbar *toolbar = registerWithToolbar(14);
    struct Case
    {
        const char *typed;
        int applied;
    };
    const Case cases[] = {{"300", 144}, {"x", 8}, {"1", 2}, {"13", 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *line = toolbar->FontSize->lineEdit();
        line->setFocus();
        line->selectAll();
        for (const char ch : std::string(c.typed))
            testsupport::keyClick(
                QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(QChar(ch)));
        EXPECT_EQ(caretStyle().Size, c.applied);
        EXPECT_EQ(ClampedFontSize(QString::fromLatin1(c.typed)), c.applied);
    }
}

TEST_F(FToolbarTest, AStyleChangeAtTheCaretShowsItsFontWithoutApplyingIt)
{
    TFToolbar *toolbar = registerWithToolbar(14);
    const QStringList families = QFontDatabase::families();
    ASSERT_GE(families.size(), 2);
    // Two text items in two fonts of the installed list, sizes 11 and 17.
    platform::TextStyle a = editor->styles().TextStyles[0];
    a.FontName = platform::Cp1252::fromQString(families[0]);
    a.Size = 11;
    platform::TextStyle b = a;
    b.FontName = platform::Cp1252::fromQString(families[1]);
    b.Size = 17;
    // and a font this workstation does not have
    platform::TextStyle missing = a;
    missing.FontName = "Nirgends Grotesk";
    missing.Size = 9;
    ASSERT_FALSE(families.contains(QStringLiteral("Nirgends Grotesk"), Qt::CaseInsensitive));
    const int styleA = editor->styles().findOrAddTextStyle(a);
    const int styleB = editor->styles().findOrAddTextStyle(b);
    const int styleMissing = editor->styles().findOrAddTextStyle(missing);
    editor->selectEverything();
    editor->deleteSelection();
    editor->setCurrentTextStyle(styleA);
    editor->insertTextAsTyped(QStringLiteral("eins "));
    editor->setCurrentTextStyle(styleB);
    editor->insertTextAsTyped(QStringLiteral("zwei"));
    editor->setCurrentTextStyle(styleMissing);
    editor->insertTextAsTyped(QStringLiteral(" drei"));
    const std::size_t styleCount = editor->styles().TextStyles.size();
    BindActiveRVEditor(editor);
    editor->setFocus();

    // The missing font is named greyed in the empty box; an installed one clears that again.
    struct Case
    {
        int caret;
        QString shown;
        QString named;
        int size;
    };
    const QString none;
    for (const Case &c : {Case{2, families[0], none, 11},
                          Case{8, families[1], none, 17},
                          Case{13, none, QStringLiteral("Nirgends Grotesk"), 9},
                          Case{3, families[0], none, 11}}) {
        SCOPED_TRACE(c.caret);
        editor->setCaretCharCount(c.caret);
        QCoreApplication::processEvents();
        EXPECT_EQ(toolbar->FontName->currentText(), c.shown);
        EXPECT_EQ(toolbar->FontName->placeholderText(), c.named);
        EXPECT_EQ(toolbar->FontSize->currentText(), QString::number(c.size));
    }
    // Nothing was applied: no style was added and the items keep their styles.
    EXPECT_EQ(editor->styles().TextStyles.size(), styleCount);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("eins zwei drei"));
    editor->setCaretCharCount(2);
    EXPECT_EQ(editor->currentTextStyle(), styleA);
}
