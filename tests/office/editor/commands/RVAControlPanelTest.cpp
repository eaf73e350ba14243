/*
 * Tests the control panel as a view of one configuration shared by all panels, which the command
 * layer's start fills with initial values. Settings and component references made through one
 * panel are read through another, and references must vanish when their component or a panel is
 * destroyed. Further tests cover the grid style, which also acts on a static setting of the
 * editor, and the event object, whose handlers may supply a style number or take over a file
 * operation.
 */
#include "editor/commands/RVAControlPanel.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace office;
using platform::RichEditor;

namespace {

// The command layer started and ended round each test, as the program does.
class RVAControlPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { InitRVActions(); }
    // The grid line style is static in the editor class and outlives the panels, so it is put back
    // to dots before the next test.
    void TearDown() override
    {
        RichEditor::setGridLineStyle(Qt::DotLine);
        DoneRVActions();
    }
};

} // namespace

TEST_F(RVAControlPanelTest, TwoPanelsShowOneConfigurationStartingFromTheInitialValues)
{
    TRVAControlPanel a;
    auto b = std::make_unique<TRVAControlPanel>();
    EXPECT_EQ(b->DialogFontName(), "MS Sans Serif");
    EXPECT_EQ(b->DefaultFileName(), "Untitled.rvf");
    EXPECT_EQ(b->RVFFilter(), "RichView Files (*.rvf)|*.rvf");
    EXPECT_EQ(b->TableGridStyle(), psDot);
    EXPECT_EQ(b->DefaultMargin(), 5);
    EXPECT_EQ(b->DefaultColor(), platform::clWindow);
    EXPECT_EQ(b->SearchScope(), rvssAskUser);
    EXPECT_TRUE(b->ShowSoftPageBreaks()); // starts True although its streaming default is False
    EXPECT_TRUE(b->ActionsEnabled());
    EXPECT_EQ(b->Language(), "German");

    // Values are written through a and read through b, so a panel holding its own copy would fail
    // here.
    a.setDialogFontName("Tahoma");
    a.setActionsEnabled(false);
    a.setSearchScope(rvssGlobal);
    a.setDefaultMargin(12);
    EXPECT_EQ(b->DialogFontName(), "Tahoma");
    EXPECT_FALSE(b->ActionsEnabled());
    EXPECT_EQ(b->SearchScope(), rvssGlobal);
    EXPECT_EQ(b->DefaultMargin(), 12);

    // The layer's end clears the string settings; its start restores every initial value.
    DoneRVActions();
    // The panel outlives the layer's end and can still be read. The layer is started again
    // afterwards, so the fixture's own closing call has a running layer to end.
    EXPECT_EQ(a.DialogFontName(), "");
    InitRVActions();
    EXPECT_EQ(a.DialogFontName(), "MS Sans Serif");
    EXPECT_TRUE(a.ActionsEnabled());
}

// The components are held by unique_ptr so that each can be destroyed while both panels live on.
// The importer is set through b and the others through a, which shows that it does not matter
// which panel made the setting.
TEST_F(RVAControlPanelTest, DestroyedComponentsAreClearedForEveryPanelAndAPanelClearsThemAsItGoes)
{
    using platform::spell::SpellChecker;
    TRVAControlPanel a;
    TRVAControlPanel b;
    auto editor = std::make_unique<RichEditor>();
    auto dialog = std::make_unique<TRvColorDialog>();
    auto print = std::make_unique<platform::TRVPrint>();
    auto importer = std::make_unique<TRvHtmlImporter>();
    a.setDefaultControl(editor.get());
    a.setColorDialog(dialog.get());
    a.setRVPrint(print.get());
    b.setRVHTMLImporter(importer.get());
    a.setRVAddictSpell3(&SpellChecker::instance());
    EXPECT_EQ(b.DefaultControl(), editor.get());
    EXPECT_EQ(b.ColorDialog(), dialog.get());
    EXPECT_EQ(b.RVPrint(), print.get());
    EXPECT_EQ(a.RVHTMLImporter(), importer.get());
    EXPECT_EQ(b.RVAddictSpell3(), &SpellChecker::instance());

    editor.reset();
    dialog.reset();
    print.reset();
    importer.reset();
    SpellChecker::release();
    // Both panels must answer null rather than keep a pointer to a destroyed component.
    for (const TRVAControlPanel *panel : {&a, &b}) {
        EXPECT_EQ(panel->DefaultControl(), nullptr);
        EXPECT_EQ(panel->ColorDialog(), nullptr);
        EXPECT_EQ(panel->RVPrint(), nullptr);
        EXPECT_EQ(panel->RVHTMLImporter(), nullptr);
        EXPECT_EQ(panel->RVAddictSpell3(), nullptr);
    }
    EXPECT_FALSE(SpellChecker::exists()); // reading the panel did not create it again

    RichEditor other;
    a.setDefaultControl(&other);
    {
        // This panel never set the control itself, yet its end clears the shared reference for a
        // as well, although the editor is still alive.
        TRVAControlPanel gone;
        EXPECT_EQ(gone.DefaultControl(), &other);
    }
    EXPECT_EQ(a.DefaultControl(), nullptr);
}

// A new style normally reaches the editor at once, as psDash does. While the pen is Qt::NoPen, the
// style is only remembered, so that changing it does not bring a hidden grid back. Loaded() then
// applies the remembered psSolid.
TEST_F(RVAControlPanelTest, AGridStyleSetWhileTheGridIsHiddenKeepsItHiddenUntilLoaded)
{
    TRVAControlPanel panel;
    panel.setTableGridStyle(psDash);
    EXPECT_EQ(RichEditor::gridLineStyle(), Qt::DashLine);

    RichEditor::setGridLineStyle(Qt::NoPen); // the grid command hid it
    panel.setTableGridStyle(psSolid);
    EXPECT_EQ(RichEditor::gridLineStyle(), Qt::NoPen);
    EXPECT_EQ(panel.TableGridStyle(), psSolid);

    panel.Loaded();
    EXPECT_EQ(RichEditor::gridLineStyle(), Qt::SolidLine);
}

// The handler works on copies of the format and filter index. They reach the caller only if it
// reports success and the operation is 0: then 1 and -1 become 7 and 3. A successful save or
// export returns true but leaves both numbers alone.
TEST_F(RVAControlPanelTest, TheCustomFileOperationWritesItsCopiesBackOnlyForASuccessfulOpen)
{
    TRVAControlPanel panel;
    TRVAEvents &events = panel.Events();
    struct Case
    {
        const char *name;
        bool handler;
        bool raises;
        bool succeeds;
        int operation;
        bool result;
        bool writtenBack;
    };
    const Case cases[] = {
        {"no handler", false, false, false, 0, false, false},
        {"the handler raises", true, true, true, 0, false, false},
        {"a failed open", true, false, false, 0, false, false},
        {"a successful open", true, false, true, 0, true, true},
        {"a successful save", true, false, true, 1, true, false},
        {"a successful export", true, false, true, 2, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The event object is shared by all cases, so the previous handler has to be removed for
        // the case without one.
        events.OnCustomFileOperation = nullptr;
        int seenOperation = -1;
        if (c.handler)
            events.OnCustomFileOperation = [&](QObject *,
                                               RichEditor *,
                                               const std::string &fileName,
                                               int operation,
                                               int &saveFormat,
                                               int &filterIndex,
                                               bool &success) {
                EXPECT_EQ(fileName, "brief.pdf");
                EXPECT_FALSE(success); // starts False
                seenOperation = operation;
                saveFormat = 7;
                filterIndex = 3;
                success = c.succeeds;
                // Thrown after success and both numbers were set, so the case proves that an
                // exception overrides them: the call returns false and does not pass the error on.
                if (c.raises)
                    throw std::runtime_error("Datei gesperrt");
            };
        int saveFormat = 1;
        int filterIndex = -1;
        EXPECT_EQ(events.DoCustomFileOperation(
                      &panel, nullptr, "brief.pdf", c.operation, saveFormat, filterIndex),
                  c.result);
        EXPECT_EQ(seenOperation, c.handler ? c.operation : -1);
        EXPECT_EQ(saveFormat, c.writtenBack ? 7 : 1);
        EXPECT_EQ(filterIndex, c.writtenBack ? 3 : -1);
    }
}

TEST_F(RVAControlPanelTest, StyleEventsAndAnUnknownLanguage)
{
    TRVAControlPanel panel;
    TRVAEvents &events = panel.Events();
    platform::StyleSheet sheet;
    // Without a handler the style number stays at -1. A handler is given that same starting value
    // and can replace it, here with 4.
    EXPECT_EQ(events.DoStyleNeeded(&panel, sheet, {}), -1);
    events.OnStyleNeeded = [](QObject *, platform::StyleSheet &, const TRVAStyleInfo &, int &no) {
        EXPECT_EQ(no, -1);
        no = 4;
    };
    EXPECT_EQ(events.DoStyleNeeded(&panel, sheet, {}), 4);

    // An unknown language must raise the error and change nothing: the panel still names German,
    // and the text table still returns the German wording.
    try {
        panel.setLanguage("Englisch");
        ADD_FAILURE() << "no error";
    } catch (const platform::TRvaLanguageError &e) {
        EXPECT_STREQ(e.what(), "Invalid language: Englisch");
    }
    EXPECT_EQ(panel.Language(), "German");
    EXPECT_EQ(platform::RvaText(18), "&Neu");
}
