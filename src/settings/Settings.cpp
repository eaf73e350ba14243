/*
 * Builds the one settings object of the process and holds the setters for values that other
 * modules keep copies of. Each setter stores its own field first and then passes the value on to
 * the helper record, the clipboard setup or the currency setup. The fields are public, so a change
 * must go through the setter or the copies keep the old value. Settings() creates the object on
 * its first call.
 */
#include "settings/Settings.h"

#include "settings/QZHelperSetup.h"

#include "core/CurrencyFormats.h"
#include "core/FileLinks.h"

#include <memory>

namespace settings {

namespace {

constexpr const char *kNotChange = "Nicht \xE4ndern";

} // namespace

TSettings::TSettings()
{
    DefaultText.Reset();
    for (TSummenText &labels : DefaultText.SumLabels)
        labels[2] = "+Steuer: [ST1]%";
    for (int n = 0; n < FreeFieldCount; ++n) {
        FreeFields[static_cast<std::size_t>(n)].FirstIndex = static_cast<std::uint8_t>(10 + n);
        FreeFields[static_cast<std::size_t>(n)].SecondIndex = static_cast<std::uint8_t>(n);
    }
    // Copied after the tax-line labels are set above, so the second currency starts with the same
    // texts.
    AlterCurrencyInfo.Texts = DefaultText;
    TaxSummary.Table().open();
}

void TSettings::SetDatabasePath(std::string_view path)
{
    DatabasePath = std::string(path);
    DatabaseShortName = settings::DatabaseShortName(path);
    QZHelperSetup().DatabasePath = DatabasePath;
    QZHelperSetup().DatabaseShortName = DatabaseShortName;
    // Each database keeps its own roots file for the file links.
    core::SetInternalRootsKey(DatabaseShortName);
}

void TSettings::SetFirstRecordText(std::string_view text)
{
    FirstRecordText = std::string(text);
    core::ClipBrdSetup().Setting1Text = FirstRecordText;
}

void TSettings::SetRate1(double value)
{
    Rate1 = value;
    core::ClipBrdSetup().Rate1 = value;
    core::CurrencySetup().Rate1 = value;
}

void TSettings::SetRate2(double value)
{
    Rate2 = value;
    core::ClipBrdSetup().Rate2 = value;
    core::CurrencySetup().Rate2 = value;
}

void TSettings::SetNumberFormatMode(std::int32_t mode)
{
    NumberFormatMode = mode;
    core::ClipBrdSetup().NumberMask = NumberFormatMask();
}

void TSettings::ResetDocumentKinds(bool keepExisting)
{
    if (!keepExisting || DocumentKinds.empty()) {
        DocumentKinds = {kNotChange, "LIEFERSCHEIN", "AUFTRAGSBEST\xC4TIGUNG"};
        return;
    }
    // rfind from position 0 tests the beginning of the line, so a first line that goes on after
    // these words counts as present too.
    if (DocumentKinds.front().rfind(kNotChange, 0) != 0)
        DocumentKinds.insert(DocumentKinds.begin(), kNotChange);
}

TSettings &Settings()
{
    // Lives until the program ends, as the suite's other singletons do.
    static const std::unique_ptr<TSettings> settings = std::make_unique<TSettings>();
    return *settings;
}

} // namespace settings
