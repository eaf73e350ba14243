/*
 * Tests the registry of send providers: adding them, listing them for a document type and target,
 * drawing their captions, and running them through a JSON program or a calculation module.
 * Registry, callbacks and icon list are reached through global accessors, so the fixture empties
 * them after each test. The first tests need only registered data. The later ones copy real test
 * programs into a private program folder and steer them through two strings that the callbacks
 * read on each run. Failures are checked through the messages collected by the recording UI.
 */
#include "ProviderTestSupport.h"

#include "sending/SendProviders.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using officetest::ProviderTest;

// Builds a provider that is not yet registered. Empty sets mean no restriction: in the list test,
// providers without sets appear for each type and target tried, while {3} limits one to document
// type 3.
std::unique_ptr<office::TProviderData> provider(const std::string &caption,
                                                std::vector<std::uint8_t> docTypes = {},
                                                std::vector<std::uint8_t> targets = {})
{
    auto p = std::make_unique<office::TProviderData>();
    p->Caption = caption;
    p->DocTypes = std::move(docTypes);
    p->Targets = std::move(targets);
    return p;
}

class SendProvidersTest : public ProviderTest
{
protected:
    // The callbacks set by the running tests capture the fixture, so they must be dropped before
    // it is destroyed. The base class goes last, because it restores TMPDIR and unregisters the
    // recording UI.
    void TearDown() override
    {
        office::SendPluginExChange().Providers.Clear();
        office::SendPluginExChange().OnCalcTable = nullptr;
        office::SendPluginExChange().OnQueryFile = nullptr;
        office::SendPluginData().ImageList.Clear();
        ProviderTest::TearDown();
    }
    void add(std::unique_ptr<office::TProviderData> p)
    {
        // The caption is copied first because the next call reads the name and moves the provider
        // in one argument list, whose evaluation order is not fixed. Reading p->Caption there
        // could touch an already emptied pointer.
        const std::string name = p->Caption;
        office::SendPluginExChange().Providers.Add(name, std::move(p));
    }
    // Builds the whole message expected for a failed run, so the tests compare provider name,
    // markup and result text together. Code 2 for "Rechner", for example, gives the bold name
    // followed by the text for written-back data.
    static std::string failure(const std::string &name, office::TSendPluginResult code)
    {
        return "Fehler bei \"<b>" + name + "</b>\":<br>" + office::SendPluginResultText(code);
    }
};

TEST_F(SendProvidersTest, EmptyRegistryFindsListsRunsAndDrawsNothing)
{
    EXPECT_FALSE(office::IsSendProvider("Drucker"));
    EXPECT_FALSE(office::IsSendProvider(""));
    std::vector<std::string> list = {"Drucker"};
    // Filling adds to the caller's list and does not clear it, so the line already there must
    // survive when no provider matches.
    office::FillSendProviderList(list, 3, 1, 77);
    EXPECT_EQ(list, std::vector<std::string>{"Drucker"});
    EXPECT_FALSE(office::RunSendProvider("Drucker", 0, 3, 0, 1));
    testsupport::RecordingCanvas canvas;
    platform::Rect rect(0, 0, 200, 18);
    EXPECT_FALSE(office::DrawSendProviderCaption("Drucker", rect, canvas));
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SendProvidersTest, ResultTextsAreTheSuitesSix)
{
    EXPECT_STREQ(office::SendPluginResultText(0), "Das Modul wurde nicht gefunden.");
    EXPECT_STREQ(office::SendPluginResultText(1),
                 "Das Modul wurde ausgef\xFChrt, es wurde aber kein Ergebnis \xFC"
                 "bermittelt.");
    EXPECT_STREQ(office::SendPluginResultText(2),
                 "Das Modul hat Daten zur\xFC"
                 "ckgeschrieben.");
    EXPECT_STREQ(office::SendPluginResultText(3), "Das Modul hat Daten weitergeleitet.");
    EXPECT_STREQ(office::SendPluginResultText(4), "Das Modul konnte die Daten nicht weiterleiten.");
    EXPECT_STREQ(office::SendPluginResultText(5),
                 "Zeit\xFC"
                 "berschreitung: Das Modul war zulange inaktiv.");
}

// Each match goes to the front, so later registrations stand higher. For type 3 and target 1, A,
// B, NurTyp3 and C are put in one after another, giving C, NurTyp3, B, A before "Drucker".
// NurZiel2 is left out because its only target is 2.
TEST_F(SendProvidersTest, ListTakesMatchingProvidersInReverseOrderBeforeTheOldLines)
{
    add(provider("A"));
    add(provider("B"));
    add(provider("NurTyp3", {3}));
    add(provider("NurZiel2", {}, {2}));
    add(provider("C"));
    const struct
    {
        std::uint8_t docType;
        std::uint8_t target;
        std::vector<std::string> expected;
    } cases[] = {
        {3, 1, {"C", "NurTyp3", "B", "A", "Drucker"}},
        {3, 2, {"C", "NurZiel2", "NurTyp3", "B", "A", "Drucker"}},
        {4, 1, {"C", "B", "A", "Drucker"}},
        {4, 2, {"C", "NurZiel2", "B", "A", "Drucker"}},
    };
    for (const auto &c : cases) {
        // The casts matter: a std::uint8_t would be streamed as a character instead of a number.
        SCOPED_TRACE(testing::Message() << int(c.docType) << "/" << int(c.target));
        std::vector<std::string> list = {"Drucker"};
        office::FillSendProviderList(list, c.docType, c.target, 0);
        EXPECT_EQ(list, c.expected);
    }
}

TEST_F(SendProvidersTest, CaptionIsMatchedExactly)
{
    add(provider("Archiv"));
    EXPECT_TRUE(office::IsSendProvider("Archiv"));
    EXPECT_FALSE(office::IsSendProvider("archiv"));
    EXPECT_FALSE(office::IsSendProvider("Archiv "));
    // No message for a name that is no provider.
    EXPECT_FALSE(office::RunSendProvider("archiv", 0, 0, 0, 0));
    EXPECT_TRUE(ui.messages.empty());
}

// Positions count from 1. In "1234Druck" the caption starts at 5 and in "12345Druck" at 6, so both
// are drawn. Starts at 4 and 7 are refused. A text equal to the caption also counts, but
// "Drucker", which merely begins with it, does not.
TEST_F(SendProvidersTest, CaptionIsDrawnWithIconAndBoldTextWhereItStandsAtPositionFiveOrSix)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    office::SendPluginData().ImageList.Add(icon);
    add(provider("Druck"));
    const struct
    {
        const char *text;
        bool drawn;
    } cases[] = {
        {"Druck", true},
        {"1234Druck", true},
        {"12345Druck", true},
        {"123Druck", false},
        {"123456Druck", false},
        {"Drucker", false},
        {"Dru", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::RecordingCanvas canvas;
        platform::Rect rect(10, 4, 300, 22);
        EXPECT_EQ(office::DrawSendProviderCaption(c.text, rect, canvas), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(canvas.texts.empty());
            EXPECT_TRUE(canvas.pictures.empty());
            // A refused text must leave the rectangle alone, so that the caller can still draw the
            // line itself in the full width.
            EXPECT_EQ(rect.Left, 10);
            continue;
        }
        ASSERT_EQ(canvas.pictures.size(), 1u);
        // The icon sits one pixel right of and below the corner (10, 4). The left edge then moves
        // by the icon's 16 pixels and a gap of 4, from 10 to 30, which is where the text rectangle
        // has to begin.
        EXPECT_EQ(canvas.pictures[0].at, QPoint(11, 5));
        EXPECT_EQ(rect.Left, 10 + 16 + 4);
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].text, c.text);
        EXPECT_TRUE(canvas.texts[0].bold());
        EXPECT_EQ(canvas.texts[0].rect.Left, 30);
        EXPECT_TRUE(canvas.texts[0].format & platform::DT_END_ELLIPSIS);
        // Bold is only for the caption; the canvas font must be back to no style, or later drawing
        // would inherit it.
        EXPECT_EQ(canvas.font().Style(), 0u);
    }
}

// Providers that really run: JSON-file providers and calculation modules of the test programs.
class SendProvidersRunTest : public SendProvidersTest
{
protected:
    // The base set-up runs first so that the message box and the private TMPDIR are in place. Both
    // callbacks read jsonCommand and calcReply when they are called, not when they are set, so a
    // test can change the reply between two runs without registering anything again.
    void SetUp() override
    {
        SendProvidersTest::SetUp();
        jsonProgram = install("jsonprovider", "jsonprovider");
        calcLibrary = install("calcmodule_test.so", "calc.so");
        office::SendPluginExChange().OnQueryFile = [this](std::string &file) {
            file = data.file("daten.json");
            testsupport::writeFileBytes(file, jsonCommand + "\n");
        };
        office::SendPluginExChange().OnCalcTable = [this](const std::string &,
                                                          platform::MemTable &table,
                                                          bool,
                                                          int phase,
                                                          std::uint8_t,
                                                          std::string &) {
            // The reply row is added in phase 1 only; a call for another phase leaves the table as
            // it is.
            if (phase == 1)
                office::AppendCalcRow(table, "Reply", calcReply);
        };
    }
    void addJson(const std::string &caption, int timeoutMs)
    {
        auto p = provider(caption);
        p->FileName = jsonProgram;
        p->IsJSON = true;
        p->Timeout = timeoutMs;
        add(std::move(p));
    }
    void addCalc(const std::string &caption, const std::string &module)
    {
        auto p = provider(caption);
        p->FileName = module;
        add(std::move(p));
    }

    testsupport::TempDir data;
    std::string jsonProgram;
    std::string calcLibrary;
    std::string jsonCommand = "SUCCESS";
    std::string calcReply = "WRITEEXTERN";
};

TEST_F(SendProvidersRunTest, ForwardedDataIsTheOnlySuccess)
{
    addJson("Json", 5000);
    addCalc("Rechner", "calc.so");
    EXPECT_TRUE(office::RunSendProvider("Json", 1, 2, 3, 4));
    EXPECT_TRUE(office::RunSendProvider("Rechner", 1, 2, 3, 4));
    EXPECT_TRUE(ui.messages.empty());

    // Data written back still yields false and a message, although its result text does not sound
    // like an error.
    calcReply = "WRITE"; // written back, not forwarded
    EXPECT_FALSE(office::RunSendProvider("Rechner", 1, 2, 3, 4));
    EXPECT_EQ(ui.messages, std::vector<std::string>{failure("Rechner", 2)});
}

// Each case sets both control strings, though a provider uses just the one for its kind. "SLEEP
// 2000" outlasts the 300 ms limit of JsonLangsam and so gives the time-out. "Fehlt" names a
// library that was never installed, so its otherwise successful reply does not matter.
TEST_F(SendProvidersRunTest, FailuresShowTheProviderAndTheResultText)
{
    addJson("JsonFehler", 5000);
    addJson("JsonLangsam", 300);
    addCalc("RechnerFehler", "calc.so");
    addCalc("Fehlt", "fehlt.so");
    const struct
    {
        const char *name;
        std::string jsonCommand;
        std::string calcReply;
        office::TSendPluginResult code;
    } cases[] = {
        {"JsonFehler", "FAIL", "", office::srForwardFailed},
        {"JsonFehler", "SILENT", "", office::srForwardFailed},
        {"JsonLangsam", "SLEEP 2000", "", office::srTimeout},
        {"RechnerFehler", "", "WRITEEXTERNERROR", office::srForwardFailed},
        {"RechnerFehler", "", "", office::srNoAnswer},
        {"Fehlt", "", "WRITEEXTERN", office::srNotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message list is compared, so messages from the previous case have to go first.
        ui.messages.clear();
        jsonCommand = c.jsonCommand;
        calcReply = c.calcReply;
        EXPECT_FALSE(office::RunSendProvider(c.name, 0, 0, 0, 0));
        EXPECT_EQ(ui.messages, std::vector<std::string>{failure(c.name, c.code)});
    }
}

// Program and library are both installed here, so the missing callback alone leads to the
// not-found result. The messages pile up in the order of the runs.
TEST_F(SendProvidersRunTest, ProviderWithoutItsEventIsNotFound)
{
    addJson("Json", 5000);
    addCalc("Rechner", "calc.so");
    office::SendPluginExChange().OnQueryFile = nullptr;
    office::SendPluginExChange().OnCalcTable = nullptr;
    EXPECT_FALSE(office::RunSendProvider("Json", 0, 0, 0, 0));
    EXPECT_FALSE(office::RunSendProvider("Rechner", 0, 0, 0, 0));
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{failure("Json", office::srNotFound),
                                        failure("Rechner", office::srNotFound)}));
}

// The second entry points to a library that does not exist, so a successful run proves that the
// first one was taken. The registry keeps both entries despite the equal names.
TEST_F(SendProvidersRunTest, FirstOfTwoEqualCaptionsIsRunAndBothAreListed)
{
    addCalc("Doppelt", "calc.so");
    addCalc("Doppelt", "fehlt.so");
    EXPECT_TRUE(office::RunSendProvider("Doppelt", 0, 0, 0, 0));
    std::vector<std::string> list;
    office::FillSendProviderList(list, 0, 0, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"Doppelt", "Doppelt"}));
}

} // namespace
