/*
 * Checks tray listing and tray lookup against a real print queue rather than a mock. The fixture
 * starts a CUPS server and adds a queue with the German driver text, and the printer source then
 * reads the trays back from that queue. Those trays are copied into a printer record, on which the
 * lookup is tried with display names, keywords and texts that must not match.
 */
#include "platform/desktop/PrinterSource.h"
#include "shipping/PrinterList.h"

#include "support/PrivateCups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A driver as a German vendor writes one: Latin-1 tray texts beside the keywords.
constexpr const char *TestPpd = "*PPD-Adobe: \"4.3\"\n"
                                "*FormatVersion: \"4.3\"\n"
                                "*FileVersion: \"1.0\"\n"
                                "*LanguageVersion: German\n"
                                "*LanguageEncoding: ISOLatin1\n"
                                "*PCFileName: \"TEST.PPD\"\n"
                                "*Manufacturer: \"Test\"\n"
                                "*Product: \"(Test)\"\n"
                                "*ModelName: \"Test\"\n"
                                "*ShortNickName: \"Test\"\n"
                                "*NickName: \"Test\"\n"
                                "*PSVersion: \"(3010.000) 0\"\n"
                                "*OpenUI *PageSize/Papier: PickOne\n"
                                "*DefaultPageSize: A4\n"
                                "*PageSize A4/A4: \"\"\n"
                                "*CloseUI: *PageSize\n"
                                "*OpenUI *InputSlot/Papierzufuhr: PickOne\n"
                                "*DefaultInputSlot: Tray1\n"
                                "*InputSlot Tray1/Fach 1: \"\"\n"
                                "*InputSlot Manual/Manuelle Zuf\xFChrung: \"\"\n"
                                "*CloseUI: *InputSlot\n";

// A private CUPS server with one queue whose driver is the PPD above.
class PrinterTraysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has to run before a queue can be added. A skip returns from SetUp and the
        // test body is then not run, so a machine without a usable CUPS reports a skip, not a
        // failure.
        if (const std::string why = cups.start(); !why.empty())
            GTEST_SKIP() << why;
        if (!cups.addQueue("Laser_Test", TestPpd))
            GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
    }

    testsupport::PrivateCups cups;
};

TEST_F(PrinterTraysTest, TraysAreListedByTheDriversNamesAndFoundByEitherForm)
{
    // Names are expected in the driver's order, with the umlaut still the single byte 0xFC and not
    // UTF-8. An unknown queue gives an empty list.
    platform::TSystemPrinterSource source;
    const std::vector<std::string> names = source.BinNames("Laser_Test");
    EXPECT_EQ(names, (std::vector<std::string>{"Fach 1", "Manuelle Zuf\xFChrung"}));
    EXPECT_TRUE(source.BinNames("Kein_Drucker").empty());

    shipping::TXPrinter printer;
    printer.PrinterName = "Laser_Test";
    // Both lists are filled in step, so one index means the same tray in each; FindBin's result
    // relies on that.
    for (platform::TPrinterBin &bin : source.Bins("Laser_Test")) {
        printer.BinNames.push_back(bin.Name);
        printer.BinKeywords.push_back(bin.Keywords);
    }
    struct Case
    {
        const char *stored;
        int index;
    };
    // Display names match only in their exact case: "Fach 1" gives 0, "fach 1" gives -1. Keywords
    // also match in a second spelling, so "Tray1" and "tray-1" both give 0. An empty text finds no
    // tray.
    for (const Case &c : {Case{"Fach 1", 0},
                          Case{"Manuelle Zuf\xFChrung", 1},
                          Case{"Tray1", 0},
                          Case{"tray-1", 0},
                          Case{"Manual", 1},
                          Case{"manual", 1},
                          Case{"fach 1", -1},
                          Case{"tray-2", -1},
                          Case{"", -1}}) {
        EXPECT_EQ(shipping::FindBin(printer, c.stored), c.index) << c.stored;
    }
}

} // namespace
