#include "core/Telephone.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using core::CanonicalPhoneNumber;
using core::TCanonical;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

// A workstation file with the prefixes of both kinds between other sections.
TCanonical settingsFrom(const TempDir &dir, const std::string &form0, const std::string &dial0)
{
    const std::string path = dir.file("KORVA.INI");
    writeFileBytes(path,
                   "[PRINTERS]\r\nDokument=Laser\r\n\r\n"
                   "[Canonical.0]\r\n0=030\r\n1="
                       + dial0 + "\r\n2=" + form0
                       + "\r\n\r\n"
                         "[Canonical.1]\r\n0=089 ; M\xFCnchen\r\n1=9\r\n2=1\r\n");
    TCanonical settings(path);
    settings.Load();
    return settings;
}

} // namespace

TEST(Telephone, SettingsComeFromTheWorkstationFile)
{
    TempDir dir;
    const TCanonical s = settingsFrom(dir, "1", "0");
    EXPECT_EQ(s.GetSetting(0, TCanonical::AreaPrefix), "030");
    EXPECT_EQ(s.GetSetting(0, TCanonical::DialPrefix), "0");
    EXPECT_EQ(s.GetSetting(0, TCanonical::Form), "1");
    EXPECT_EQ(s.GetSetting(1, TCanonical::AreaPrefix), "089");
    EXPECT_EQ(s.GetSetting(1, TCanonical::DialPrefix), "9");
    EXPECT_EQ(s.GetSetting(2, 0), "");
    EXPECT_EQ(s.GetSetting(0, 3), "");

    TCanonical missing(dir.file("fehlt.ini"));
    missing.Load();
    EXPECT_EQ(missing.GetSetting(0, TCanonical::AreaPrefix), "");
}

TEST(Telephone, SavingUnchangedSettingsLeavesTheFiles)
{
    TempDir dir;
    const TCanonical s = settingsFrom(dir, "1", "0");
    TCanonical copy(dir.file("KORVA.INI"));
    copy.Load();
    const std::string before = readFileBytes(dir.file("KORVA.INI"));
    copy.ReadWrite(true); // the same values: the file stays as it is
    EXPECT_EQ(readFileBytes(dir.file("KORVA.INI")), before);

    TCanonical fresh(dir.file("NEU.INI"));
    fresh.ReadWrite(true); // empty values of a missing file: nothing to write
    EXPECT_THROW(readFileBytes(dir.file("NEU.INI")), std::runtime_error);
}

TEST(Telephone, CanonicalForms)
{
    const struct
    {
        const char *form, *dial, *number, *expected;
    } cases[] = {
        // national form
        {"", "", "12 34-56", "030123456"},
        {"", "", "+49 30 1234", "0049301234"},
        {"", "", "555 030 12", "055503012"}, // holds the area prefix: only a leading 0
        {"", "", "(030) 12 34", "0301234"},
        {"0", "", "0171/123", "0171123"},
        {"", "0", "+49 30 1234", "00049301234"}, // the dial prefix comes first
        {"", "0", "Telefon", "0"},               // no digit: the dial prefix alone
        {"", "", "", ""},
        {"", "(0)-", "123", "0030123"}, // separators of the prefix go too
        // international form
        {"1", "", "12 34 56", "+4930123456"},
        {"1", "", "0049 30 1234", "+49301234"},
        {"1", "", "030/1234", "+49301234"},
        {"1", "", "+41 44 123", "+4144123"},
        {"1", "0", "123", "0+4930123"},
        {"1", "", "-/", ""},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const TCanonical s = settingsFrom(dir, c.form, c.dial);
        EXPECT_EQ(CanonicalPhoneNumber(c.number, 0, s, "+49 "), c.expected)
            << c.number << " form " << c.form << " dial " << c.dial;
    }
}

TEST(Telephone, SecondKindUsesItsOwnSettings)
{
    TempDir dir;
    const TCanonical s = settingsFrom(dir, "", "");
    // Area prefix 089 (its comment cut), dial prefix 9, international form.
    EXPECT_EQ(CanonicalPhoneNumber("123", 1, s, "+43 "), "9+4389123");
}

TEST(Telephone, LocaleWithoutCountryCodeGives49)
{
    const char *old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "C", 1); // the C locale knows no telephone prefix
    EXPECT_EQ(core::UserCountryCode(), 49);
    EXPECT_EQ(core::CountryPrefixText(), "+49 ");
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}
