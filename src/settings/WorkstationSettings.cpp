/*
 * Keeps the settings of one workstation in step with its INI file and with the shared helper
 * setup. Load sets defaults, reads the file over them and remembers the text of each key as a save
 * would write it; Save builds the same texts again and writes only those that differ. Both end by
 * copying values to the helper setup, which also makes sure that the PDF backup folder exists and
 * may store a new one through a nested Save. readValues and WorkstationKeys::collect are
 * counterparts: a key added or converted in one needs the matching change in the other.
 */
#include "settings/WorkstationSettings.h"

#include "settings/Logging.h"
#include "settings/PartsDrawingSetup.h"
#include "settings/QZHelperSetup.h"
#include "settings/Settings.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace settings {

namespace {

constexpr const char *kMail = "MAIL";
constexpr const char *kPrinters = "PRINTERS";
constexpr const char *kCopies = "COPIES";
constexpr const char *kValue = "Value";
constexpr const char *kEf = "EF";
constexpr const char *kCrLf = "\r\n";
// Stands for a line break in the two answer texts, because an INI value has to stay on one line.
// The copy captions use "|" for the same purpose.
constexpr const char *kQuoteBreak = "$$%%$$";

// Moves a value outside the range to the nearer limit, so 7000 in 0 .. 5000 gives 5000, whereas
// takeInRange drops it and keeps the held value.
std::int32_t clamp(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return std::clamp(value, low, high);
}

// The value, when it lies in low .. high; else what the field held.
std::int32_t takeInRange(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t held)
{
    return value >= low && value <= high ? value : held;
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    core::ReplaceAllText(text, from, to);
    return text;
}

std::string captionKey(int i)
{
    return "Copies_Caption_op" + std::to_string(i);
}

std::string countKey(int i)
{
    return "Copies_Count_op" + std::to_string(i);
}

// A colour text of the file; a text that names no colour ends the reading.
platform::TColor readColor(core::TFastIniFile &ini, const char *key, const char *fallback)
{
    const std::string text = ini.ReadString(kEf, key, fallback);
    const std::optional<platform::TColor> color = platform::StringToColor(text);
    // The exception passes through readValues to the handler in Load: fields read before this
    // colour keep their file values, those after it their defaults.
    if (!color)
        throw std::invalid_argument("'" + text + "' ist kein g\xFCltiger Farbwert");
    return *color;
}

// Only `text` is lowered, so `part` has to be given in lower case.
bool containsText(std::string_view text, std::string_view part)
{
    return platform::Cp1252::lower(text).find(part) != std::string::npos;
}

// Bold and italic give "fsbold fsitalic ", no style gives an empty text. readValues searches for
// each word separately, so neither their order nor the trailing blank matters.
std::string fontStyleText(int style)
{
    std::string text;
    if (style & core::TDefaultFont::fsBold)
        text += "fsbold ";
    if (style & core::TDefaultFont::fsItalic)
        text += "fsitalic ";
    if (style & core::TDefaultFont::fsUnderline)
        text += "fsunderline ";
    return text;
}

// The keys of the workstation file as a set of values gives them, in the order they are
// written.
struct WorkstationKeys
{
    struct Key
    {
        std::string section;
        std::string name;
        std::string text;
        // The line break cannot occur in a section or key name, so two different pairs never share
        // an id, as "AB" + "C" and "A" + "BC" would if simply joined.
        std::string id() const { return section + '\n' + name; }
    };

    // The other three adders end here too, so Save compares exactly the texts it would write and
    // needs no knowledge of the value types.
    void String(std::string_view section, std::string_view name, std::string text)
    {
        keys.push_back({std::string(section), std::string(name), std::move(text)});
    }
    void Integer(std::string_view section, std::string_view name, std::int32_t value)
    {
        String(section, name, platform::IntToStr(value));
    }
    void Bool(std::string_view section, std::string_view name, bool value)
    {
        String(section, name, value ? "1" : "0");
    }
    void Time(std::string_view section, std::string_view name, double value)
    {
        String(section, name, platform::TimeToStr(value));
    }
    // The keys of the save groups `sections` (TWorkstationSections).
    void collect(const TUserPrinterValues &v, unsigned sections);

    std::vector<Key> keys;
};

} // namespace

// A German system gives "Deutsch (Deutschland)"; without a territory the brackets are left out.
std::string SystemLanguageName()
{
    const QLocale locale = QLocale::system();
    QString name = locale.nativeLanguageName();
    if (name.isEmpty()) // the C locale has no native name
        name = QLocale::languageToString(locale.language());
    const QString territory = locale.nativeTerritoryName();
    if (!territory.isEmpty())
        name += QStringLiteral(" (") + territory + QStringLiteral(")");
    // Cut after the conversion, so the limit counts bytes of the code page and cannot split a
    // character.
    return platform::Cp1252::fromQString(name).substr(0, 128);
}

// Assigning through the base reference replaces the TUserPrinterValues part alone and leaves what
// the derived object adds.
void TUserPrinterDef::ResetDefaults()
{
    static_cast<TUserPrinterValues &>(*this) = TUserPrinterValues{};
}

void TUserPrinterDef::Load(const std::string &fileName)
{
    ResetDefaults();
    // Puts the helper setup back to its defaults as well, so nothing from an earlier load is left
    // in it while the file is read.
    SyncHelperSetup(true);
    m_fileName = fileName;
    // Stays false until readValues has passed the two folder keys; meanwhile GetPdfBackupFolder
    // does not write to the file.
    m_foldersRead = false;
    try {
        core::TFastIniFile ini(fileName);
        // Comes from the system, not from the file, and collect writes no key for it.
        LanguageName = SystemLanguageName();
        readValues(ini);
    } catch (...) {
        // The workstation file only refines the defaults: what could not be read keeps them.
        qCWarning(lcSettings) << "Reading the workstation file"
                              << platform::Cp1252::toQString(fileName)
                              << "failed, the rest keeps its defaults:"
                              << platform::currentExceptionText();
    }
    // What the file gave (or the defaults of what it did not): a save writes only what
    // differs from it.
    WorkstationKeys loaded;
    // Built from the fields, not from the raw file texts, so a corrected value does not count as a
    // change. If the file holds 9000 for CanChangeCloseOrder, the field and the remembered text
    // are both 5000, and a save leaves the file's 9000 alone until the field is changed.
    loaded.collect(*this, wsScheduler | wsPrinters | wsMail | wsFolders | wsAddressFinder);
    m_storedTexts.clear();
    for (const WorkstationKeys::Key &key : loaded.keys)
        m_storedTexts[key.id()] = key.text;
    // Has to follow the snapshot: it may replace PdfBackupDir and save it at once, and Save only
    // writes the new folder because it differs from the remembered text.
    SyncHelperSetup(false);
}

// Each field is assigned as soon as its key is read, so an exception leaves the earlier fields
// filled. The defaults given here apply to missing keys and may differ from what a field holds
// after ResetDefaults.
void TUserPrinterDef::readValues(core::TFastIniFile &ini)
{
    mailMAPI = ini.ReadBool(kMail, "mailMAPI", false);
    mailMAPI_Index = ini.ReadString(kMail, "mailMAPI_Index", "");
    mailMAPI_Kind = ini.ReadInteger(kMail, "mailMAPI_Kind", 0);
    mailMAPI_Profil = ini.ReadString(kMail, "mailMAPI_Profil", "");
    mailMAPI_ProfilePassword = ini.ReadString(kMail, "mailMAPI_ProfilePassword", "");
    DuplexType = ini.ReadInteger(kPrinters, "DuplexType", 0);
    // Read before the counts because it is the default for each of them. collect never writes this
    // key, only the single counts.
    CopiesDokument = ini.ReadInteger(kCopies, "Dokument", 1);
    for (int i = 0; i < CopyOptionCount; ++i)
        Copies_Caption_op[static_cast<std::size_t>(i)]
            = replaced(ini.ReadString(kPrinters, captionKey(i), ""), "|", kCrLf);
    // With Dokument=3 an option without its own key gets 3 copies; a stored 0 becomes 1 and a
    // stored 150 becomes 99.
    for (int i = 0; i < CopyOptionCount; ++i)
        Copies_Count_op[static_cast<std::size_t>(i)]
            = clamp(ini.ReadInteger(kPrinters, countKey(i), CopiesDokument), 1, 99);
    DefaultPrinter = ini.ReadString(kPrinters, "DEFAULT", "");
    FaxPrinter = ini.ReadString(kPrinters, "FAX", "");
    ScriptPrinter = ini.ReadString(kPrinters, "SCRIPT", "");

    QuoteAnswercontact
        = replaced(ini.ReadString("QuoteAnswercontact", kValue, ""), kQuoteBreak, kCrLf);
    QuoteAutoAnswercontact = ini.ReadBool("QuoteAutoAnswercontact", kValue, false);
    QuoteAnswercontactVS
        = replaced(ini.ReadString("QuoteAnswercontactVS", kValue, ""), kQuoteBreak, kCrLf);
    QuoteAutoAnswercontactVS = ini.ReadBool("QuoteAutoAnswercontactVS", kValue, false);
    CanChangeCloseOrder = clamp(ini.ReadInteger("CanChangeCloseOrder", kValue, 100), 0, 5000);
    InCludeNumbernSelector = ini.ReadBool("InCludeNumbernSelector", kValue, true);
    InCludePartsNoSelector = ini.ReadBool("InCludePartsNoSelector", kValue, false);
    InCludeAdressGroupSelector = ini.ReadBool("InCludeAdressGroupSelector", kValue, true);
    AdressSecondGray = ini.ReadBool("AdressSecondGray", kValue, false);
    LayoutDataGridCanChange = ini.ReadBool("LayoutDataGridCanChange", kValue, true);
    DataGridGoNextColOrder = ini.ReadString("DataGridGoNextColOrder", kValue, "Bezeichnung1");
    DataGridGoNextColPurchase = ini.ReadString("DataGridGoNextColPurchase", kValue, "Bezeichnung1");
    // A missing key gives 1, but a stored value such as 3 is ignored and the field keeps what
    // ResetDefaults gave it.
    DatagridHighWidth
        = takeInRange(ini.ReadInteger("DatagridHighWidth", kValue, 1), 0, 2, DatagridHighWidth);
    LayoutZZSKAfterSumme = ini.ReadBool("LayoutZZSKAfterSumme", kValue, true);
    DefaultExPage = ini.ReadBool("DefaultExPage", kValue, false);
    NoneTaxUser = ini.ReadBool("NoneTaxUser", kValue, false);
    QuoteCharCount = ini.ReadInteger("QuoteCharCount", kValue, 80);
    ForceNewOrderAdressChanger = ini.ReadInteger("ForceNewOrderAdressChanger", kValue, 0);
    SoftReturn_MaxLines = ini.ReadInteger("SoftReturn_MaxLines", kValue, 10);
    // Any number other than 1 means SoftReturnNot; collect reduces the field to 0 or 1 again.
    Default_SoftReturn_Char = ini.ReadInteger("Default_SoftReturn_Char", kValue, 0) == 1
                                  ? SoftReturnPilcrow
                                  : SoftReturnNot;
    CashGrayText = ini.ReadString("CashGrayText", kValue, "Rechnung wurde bezahlt.");
    CashGrayTextPart
        = ini.ReadString("CashGrayTextPart", kValue, "Noch offener Betrag: [OPEN] , gezahlt: [IN]");
    CashRechnungIdent = ini.ReadString("CashRechnungIdent", kValue, "BAR");
    SchedulerDayTime = ini.ReadTime("SchedulerDayTime", kValue, NineOClock);
    SchedulerWakeup = ini.ReadBool("SchedulerWakeup", kValue, true);
    TimeColorsCount = clamp(ini.ReadInteger("TimeColorsCount", kValue, 99), 5, 99);
    InternMemoMaxCount = clamp(ini.ReadInteger("InternMemoMaxCount", kValue, 20), 20, 100);
    ListCopies = ini.ReadInteger(kCopies, "List", 1);
    UseOnlySoundex = ini.ReadBool("ExAdressFinder", "UseOnlySoundex", true);
    Sharpness = clamp(ini.ReadInteger("ExAdressFinder", "sharpness", 70), 10, 100);
    DoublecheckAdress_Sharpness
        = ini.ReadInteger("DoublettenCheck", "DoublecheckAdress_Sharpness", 66);
    // Three switches of the file become the bits 1, 2 and 4: all missing gives 7, and LEVEL2 alone
    // switched off gives 5. The bits are cleared first because the lines below only add to them.
    SoundexLevels = 0;
    if (ini.ReadBool("SOUNDEX", "LEVEL1", true))
        SoundexLevels |= 1;
    if (ini.ReadBool("SOUNDEX", "LEVEL2", true))
        SoundexLevels |= 2;
    if (ini.ReadBool("SOUNDEX", "LEVEL3", true))
        SoundexLevels |= 4;
    // Cleared first so that a stored value outside 0 .. 2 ends as 0 and not as the preset of the
    // field; a missing key still gives 1.
    UserFontSizeDatagrid = 0;
    UserFontSizeDatagrid = takeInRange(
        ini.ReadInteger("Datagrid", "UserFontSizeDatagrid", 1), 0, 2, UserFontSizeDatagrid);
    UserFirstFocusControlOrder
        = takeInRange(ini.ReadInteger("OrderBrowser", "UserFirstFocusControlOrder", 5),
                      0,
                      5,
                      UserFirstFocusControlOrder);
    UserFirstFocusControlOrder_brief
        = takeInRange(ini.ReadInteger("OrderBrowser", "UserFirstFocusControlOrder_brief", 4),
                      0,
                      5,
                      UserFirstFocusControlOrder_brief);
    DatagridSecondHeigth
        = clamp(ini.ReadInteger("TABLESECONDLINE", "DatagridSecondHeigth", 60), 30, 100);
    DatagridHeigth = clamp(ini.ReadInteger("Datagrid", "DatagridHeigth", 600), 300, 1200);
    RTFHeigth = clamp(ini.ReadInteger("RTFX", "RTFHeigth", 100), 100, 600);
    PayInAutoIntern
        = takeInRange(ini.ReadInteger("EXTRA", "PayInAutoIntern", 0), 0, 2, PayInAutoIntern);
    ClickSound = ini.ReadBool("EXTRA", "ClickSound", false);
    AutoHis = ini.ReadBool("EXTRA", "AutoHis", false);
    NewArtlager = ini.ReadBool("EXTRA", "NewArtlager", true);
    ContactMailSubject = ini.ReadString("CONTACTMAILSUBJECT", "SUBJECT", "INFO");
    InsertDateByHTMLMail = ini.ReadBool("InsertDateByHTMLMail", "USE", true);
    AttachFolder = ini.ReadString("V41", "AttachFolder", "");
    PdfBackupDir = core::AddTrailingBackslash(ini.ReadString("PDF", "BackupDir", ""));
    // Set directly after the folder keys and not at the end, so a failure further down, for
    // instance an unreadable colour, does not keep the folders from being stored later.
    m_foldersRead = true;
    // collect puts this name and the three bin names below into quotes, which are taken off again
    // here.
    DBIN = core::UnquoteIniValue(ini.ReadString("V4", "DBIN", ""));
    UsePrinterDialog = ini.ReadBool("V4", "UsePrinterDialog", false);
    defaultprinterBinName2
        = core::UnquoteIniValue(ini.ReadString("SECOND", "defaultprinterBinName2", ""));
    BinFirstPrinterPage2_Name
        = core::UnquoteIniValue(ini.ReadString("SECOND", "BinFirstPrinterPage2_Name", ""));
    BinSecondPrinterPage2_Name
        = core::UnquoteIniValue(ini.ReadString("SECOND", "BinSecondPrinterPage2_Name", ""));
    DefaultFont.Name = ini.ReadString(kEf, "DefaultFontRTF_Name", "ARIAL");
    DefaultFont.Size = ini.ReadInteger(kEf, "DefaultFontRTF_Size", 10);
    // The style is a list of words, and each one found sets its bit; unknown words are ignored.
    const std::string style = ini.ReadString(kEf, "DefaultFontRTF_style", "");
    DefaultFont.Style
        = (containsText(style, "fsbold") ? core::TDefaultFont::fsBold : 0)
          | (containsText(style, "fsitalic") ? core::TDefaultFont::fsItalic : 0)
          | (containsText(style, "fsunderline") ? core::TDefaultFont::fsUnderline : 0);
    DefaultFont.Color = readColor(ini, "DefaultFontRTF_color", "clBlack");
    DefaultArtikelFontcolor = readColor(ini, "DefaultArtikelFontcolor", "clBlack");
    // clBlack is 0, and 0 stands for "not set" here, so a missing key and a stored black both lead
    // to the default colour. The stock colour below follows the same rule.
    if (DefaultArtikelFontcolor == 0)
        DefaultArtikelFontcolor = ArtikelFontcolorDefault;
    DefaultArtikelLagercolor = readColor(ini, "DefaultArtikelLagercolor", "clBlack");
    if (DefaultArtikelLagercolor == 0)
        DefaultArtikelLagercolor = ArtikelLagercolorDefault;
    UseDefaultFontByTextBlock = ini.ReadBool(kEf, "UseDefaultFontByTextBlock", false);
    UseAutoInsertBriefanrede = ini.ReadBool(kEf, "UseAutoInsertBriefanrede", false);
    UseAutoFormatBriefanrede = ini.ReadBool(kEf, "UseAutoFormatBriefanrede", true);
    MessageAfterPrint = ini.ReadBool(kEf, "MessageAfterPrint", false);
}

// `sections` combines the bits of the groups to write; changes in other groups stay in the object
// until a save includes them. An error while writing the file is passed on to the caller.
void TUserPrinterDef::Save(const std::string &fileName, unsigned sections)
{
    // Remembered because GetPdfBackupFolder later stores the folder in the same file.
    m_fileName = fileName;
    // Corrected in the object itself and before collect, so the field, the file and the remembered
    // text agree.
    if (sections & wsPrinters)
        CanChangeCloseOrder = clamp(CanChangeCloseOrder, 0, 5000);
    // Has to run before collect: it may replace PdfBackupDir, and the folder finally chosen is the
    // one to be written.
    if (sections & wsFolders)
        establishPdfBackupFolder();
    WorkstationKeys mine;
    mine.collect(*this, sections);
    {
        // Only what this program changed: another workstation's keys in the same groups,
        // written since this object read the file, stay.
        core::TFastIniFile ini(fileName);
        for (const WorkstationKeys::Key &key : mine.keys) {
            const auto stored = m_storedTexts.find(key.id());
            // A key without a remembered text counts as changed, so an object that was never
            // loaded writes all keys of the chosen groups.
            if (stored == m_storedTexts.end() || stored->second != key.text)
                ini.WriteString(key.section, key.name, key.text);
        }
        ini.UpdateFile();
    }
    // Reached only when the writing did not throw; after a failed save the old texts remain and
    // the next save tries the same keys again. Only the keys of `sections` are updated, so changes
    // in other groups still count as unsaved.
    for (const WorkstationKeys::Key &key : mine.keys)
        m_storedTexts[key.id()] = key.text;
    if (sections & wsFolders)
        m_foldersRead = true; // the file holds this object's folders now
    // Calls GetPdfBackupFolder, which can call Save again; m_establishing ends that circle.
    SyncHelperSetup(false);
}

// Mirrors readValues with the same section and key names and the reverse conversions. It only
// gathers texts and touches neither the file nor the object, so Load can use it for its snapshot
// as well.
void WorkstationKeys::collect(const TUserPrinterValues &v, unsigned sections)
{
    WorkstationKeys &keys = *this;

    const bool printers = sections & wsPrinters;
    if (sections & wsMail) {
        keys.Bool(kMail, "mailMAPI", v.mailMAPI);
        keys.String(kMail, "mailMAPI_Index", v.mailMAPI_Index);
        keys.Integer(kMail, "mailMAPI_Kind", v.mailMAPI_Kind);
        keys.String(kMail, "mailMAPI_Profil", v.mailMAPI_Profil);
        keys.String(kMail, "mailMAPI_ProfilePassword", v.mailMAPI_ProfilePassword);
    }
    if (printers) {
        keys.Integer(kPrinters, "DuplexType", v.DuplexType);
        // Turns the line breaks back into "|", so a "|" typed into a caption returns as a line
        // break at the next load.
        for (int i = 0; i < TUserPrinterValues::CopyOptionCount; ++i)
            keys.String(kPrinters,
                        captionKey(i),
                        replaced(v.Copies_Caption_op[static_cast<std::size_t>(i)], kCrLf, "|"));
        for (int i = 0; i < TUserPrinterValues::CopyOptionCount; ++i)
            keys.Integer(kPrinters, countKey(i), v.Copies_Count_op[static_cast<std::size_t>(i)]);
        keys.String(kPrinters, "DEFAULT", v.DefaultPrinter);
        keys.String(kPrinters, "FAX", v.FaxPrinter);
        keys.String(kPrinters, "SCRIPT", v.ScriptPrinter);
        keys.String(
            "QuoteAnswercontact", kValue, replaced(v.QuoteAnswercontact, kCrLf, kQuoteBreak));
        keys.Bool("QuoteAutoAnswercontact", kValue, v.QuoteAutoAnswercontact);
        keys.String(
            "QuoteAnswercontactVS", kValue, replaced(v.QuoteAnswercontactVS, kCrLf, kQuoteBreak));
        keys.Bool("QuoteAutoAnswercontactVS", kValue, v.QuoteAutoAnswercontactVS);
        keys.Integer("CanChangeCloseOrder", kValue, v.CanChangeCloseOrder);
        keys.Bool("InCludeNumbernSelector", kValue, v.InCludeNumbernSelector);
        keys.Bool("InCludePartsNoSelector", kValue, v.InCludePartsNoSelector);
        keys.Bool("InCludeAdressGroupSelector", kValue, v.InCludeAdressGroupSelector);
        keys.Bool("AdressSecondGray", kValue, v.AdressSecondGray);
        keys.Bool("LayoutDataGridCanChange", kValue, v.LayoutDataGridCanChange);
        keys.String("DataGridGoNextColOrder", kValue, v.DataGridGoNextColOrder);
        keys.String("DataGridGoNextColPurchase", kValue, v.DataGridGoNextColPurchase);
        keys.Integer("DatagridHighWidth", kValue, v.DatagridHighWidth);
        keys.Bool("LayoutZZSKAfterSumme", kValue, v.LayoutZZSKAfterSumme);
        keys.Bool("DefaultExPage", kValue, v.DefaultExPage);
        keys.Bool("NoneTaxUser", kValue, v.NoneTaxUser);
        keys.Integer("QuoteCharCount", kValue, v.QuoteCharCount);
        keys.Integer("ForceNewOrderAdressChanger", kValue, v.ForceNewOrderAdressChanger);
        keys.Integer("SoftReturn_MaxLines", kValue, v.SoftReturn_MaxLines);
        keys.Integer("Default_SoftReturn_Char",
                     kValue,
                     v.Default_SoftReturn_Char == TUserPrinterValues::SoftReturnNot ? 0 : 1);
        keys.String("CashGrayText", kValue, v.CashGrayText);
        keys.String("CashGrayTextPart", kValue, v.CashGrayTextPart);
        keys.String("CashRechnungIdent", kValue, v.CashRechnungIdent);
    }
    if (sections & wsScheduler) {
        keys.Time("SchedulerDayTime", kValue, v.SchedulerDayTime);
        keys.Bool("SchedulerWakeup", kValue, v.SchedulerWakeup);
    }
    // The wsPrinters group is split into several blocks with other groups between them, which
    // keeps the order of the keys; joining the blocks would change the order of the writes.
    if (printers) {
        keys.Integer("TimeColorsCount", kValue, v.TimeColorsCount);
        keys.Integer("InternMemoMaxCount", kValue, v.InternMemoMaxCount);
        keys.Integer(kCopies, "List", v.ListCopies);
    }
    if (sections & wsAddressFinder) {
        keys.Bool("ExAdressFinder", "UseOnlySoundex", v.UseOnlySoundex);
        keys.Integer("ExAdressFinder", "sharpness", v.Sharpness);
    }
    if (printers) {
        keys.Integer(
            "DoublettenCheck", "DoublecheckAdress_Sharpness", v.DoublecheckAdress_Sharpness);
        // The masked bit becomes a bool, so a set LEVEL2 or LEVEL3 is written as "1" and not as 2
        // or 4.
        keys.Bool("SOUNDEX", "LEVEL1", v.SoundexLevels & 1);
        keys.Bool("SOUNDEX", "LEVEL2", v.SoundexLevels & 2);
        keys.Bool("SOUNDEX", "LEVEL3", v.SoundexLevels & 4);
        keys.Integer("Datagrid", "UserFontSizeDatagrid", v.UserFontSizeDatagrid);
        keys.Integer("OrderBrowser", "UserFirstFocusControlOrder", v.UserFirstFocusControlOrder);
        keys.Integer(
            "OrderBrowser", "UserFirstFocusControlOrder_brief", v.UserFirstFocusControlOrder_brief);
        keys.Integer("TABLESECONDLINE", "DatagridSecondHeigth", v.DatagridSecondHeigth);
        keys.Integer("Datagrid", "DatagridHeigth", v.DatagridHeigth);
        keys.Integer("RTFX", "RTFHeigth", v.RTFHeigth);
        keys.Integer("EXTRA", "PayInAutoIntern", v.PayInAutoIntern);
        keys.Bool("EXTRA", "ClickSound", v.ClickSound);
        keys.Bool("EXTRA", "AutoHis", v.AutoHis);
        keys.Bool("EXTRA", "NewArtlager", v.NewArtlager);
        keys.String("CONTACTMAILSUBJECT", "SUBJECT", v.ContactMailSubject);
        keys.Bool("InsertDateByHTMLMail", "USE", v.InsertDateByHTMLMail);
    }
    // Both folders form one group, so storing a new PDF folder also compares the attachment folder
    // and writes it if it differs.
    if (sections & wsFolders) {
        keys.String("V41", "AttachFolder", v.AttachFolder);
        keys.String("PDF", "BackupDir", v.PdfBackupDir);
    }
    if (printers) {
        keys.String("V4", "DBIN", core::EncloseInQuotes(v.DBIN));
        keys.Bool("V4", "UsePrinterDialog", v.UsePrinterDialog);
        keys.String(
            "SECOND", "defaultprinterBinName2", core::EncloseInQuotes(v.defaultprinterBinName2));
        keys.String("SECOND",
                    "BinFirstPrinterPage2_Name",
                    core::EncloseInQuotes(v.BinFirstPrinterPage2_Name));
        keys.String("SECOND",
                    "BinSecondPrinterPage2_Name",
                    core::EncloseInQuotes(v.BinSecondPrinterPage2_Name));
        keys.String(kEf, "DefaultFontRTF_Name", v.DefaultFont.Name);
        keys.Integer(kEf, "DefaultFontRTF_Size", v.DefaultFont.Size);
        keys.String(kEf, "DefaultFontRTF_style", fontStyleText(v.DefaultFont.Style));
        keys.String(kEf, "DefaultFontRTF_color", platform::ColorToString(v.DefaultFont.Color));
        keys.String(
            kEf, "DefaultArtikelFontcolor", platform::ColorToString(v.DefaultArtikelFontcolor));
        keys.String(
            kEf, "DefaultArtikelLagercolor", platform::ColorToString(v.DefaultArtikelLagercolor));
        keys.Bool(kEf, "UseDefaultFontByTextBlock", v.UseDefaultFontByTextBlock);
        keys.Bool(kEf, "UseAutoInsertBriefanrede", v.UseAutoInsertBriefanrede);
        keys.Bool(kEf, "UseAutoFormatBriefanrede", v.UseAutoFormatBriefanrede);
        keys.Bool(kEf, "MessageAfterPrint", v.MessageAfterPrint);
    }
}

// Tries the configured folder first and falls back to the program's own PDF folder. False means
// the configured folder was there and nothing changed; true means that a folder had to be created
// or chosen, and not that it now exists.
bool TUserPrinterDef::establishPdfBackupFolder()
{
    if (!PdfBackupDir.empty() && core::DirectoryExistsEx(PdfBackupDir))
        return false;
    // Errors are only logged, because the existence tests after each attempt decide what happens
    // next.
    auto tryCreate = [](const std::string &folder) {
        try {
            core::ForceFolder(folder);
        } catch (...) {
            // Tested right after.
            qCWarning(lcSettings) << "Creating the PDF backup folder"
                                  << platform::Cp1252::toQString(folder)
                                  << "failed:" << platform::currentExceptionText();
        }
    };
    if (!PdfBackupDir.empty())
        tryCreate(PdfBackupDir);
    // Covers both an empty setting and a configured folder that is still missing after the
    // attempt, for example on a drive that is not connected. The fallback overwrites the
    // configured path in the object.
    if (PdfBackupDir.empty() || !core::DirectoryExistsEx(PdfBackupDir))
        PdfBackupDir = core::AddTrailingBackslash(core::PdfFilesFolder());
    if (!core::DirectoryExistsEx(PdfBackupDir))
        tryCreate(PdfBackupDir);
    // Also reached when the fallback could not be created; PdfBackupDir then names a folder that
    // does not exist.
    return true;
}

std::string TUserPrinterDef::GetPdfBackupFolder()
{
    // The flag is tested first, so the nested call from Save through SyncHelperSetup returns at
    // once. Without it a folder that cannot be created would make the two methods call each other
    // without end.
    if (m_establishing || !establishPdfBackupFolder())
        return PdfBackupDir;
    // Storing it writes the whole folders group: never over folders the load could not read,
    // or the user's attachment folder and PDF folder would be replaced by the defaults.
    if (!m_foldersRead)
        return PdfBackupDir;
    // The folder is usable now; storing it in the file is a convenience for the next start,
    // so a file that cannot be written does not stop the caller's PDF output.
    m_establishing = true;
    try {
        // The name is empty as long as the object has neither loaded nor saved a file; the
        // standard workstation file is used then.
        Save(m_fileName.empty() ? WorkstationIniFileName() : m_fileName, wsFolders);
    } catch (...) {
        qCWarning(lcSettings) << "Storing the PDF backup folder in the workstation file"
                              << platform::Cp1252::toQString(
                                     m_fileName.empty() ? WorkstationIniFileName() : m_fileName)
                              << "failed:" << platform::currentExceptionText();
    }
    // The handler above catches everything, so the flag is cleared after a failed save too and
    // later calls can try again.
    m_establishing = false;
    return PdfBackupDir;
}

// With `reset` only the workstation part of the shared setup goes back to its defaults and nothing
// is copied. Otherwise the current fields are copied into it, so code that changes a field has to
// call Save or Load before the helper setup shows the change.
void TUserPrinterDef::SyncHelperSetup(bool reset)
{
    TQZHelperSetup &setup = QZHelperSetup();
    if (reset) {
        static_cast<TQZHelperWorkstation &>(setup) = TQZHelperWorkstation{};
        return;
    }
    // More than a read: it may create the folder, replace PdfBackupDir and write the workstation
    // file.
    setup.PdfBackupDir = GetPdfBackupFolder();
    setup.AttachFolder = AttachFolder;
    setup.DefaultPrinter = DefaultPrinter;
    setup.DbinPrinter = DBIN;
    setup.DuplexType = DuplexType;
    setup.CopyCaptions = Copies_Caption_op;
    setup.CopyCounts = Copies_Count_op;
    setup.FaxPrinter = FaxPrinter;
    setup.UsePrinterDialog = UsePrinterDialog;
    setup.defaultprinterBinName2 = defaultprinterBinName2;
    setup.BinFirstPrinterPage2_Name = BinFirstPrinterPage2_Name;
    setup.BinSecondPrinterPage2_Name = BinSecondPrinterPage2_Name;
    setup.ListCopies = ListCopies;
    setup.DefaultFontName = DefaultFont.Name;
    setup.DefaultFontSize = DefaultFont.Size;
    setup.DefaultFontColor = DefaultFont.Color;
    setup.DefaultFontStyle = DefaultFont.Style;
}

// The file name is appended directly, so ProgramFolder() has to end with a delimiter.
std::string WorkstationIniFileName()
{
    return core::ProgramFolder() + "KORVA.INI";
}

// The parts drawing setup is derived from the loaded settings, so it is updated after Load, which
// does not do this itself.
void LoadWorkstationIni()
{
    TSettings &settings = Settings();
    settings.UserPrinterDef.Load(WorkstationIniFileName());
    UpdatePartsDrawingSetup(settings);
}

// If Save throws because the file cannot be written, the exception goes to the caller and the
// parts drawing setup is not updated.
void SaveWorkstationIni(unsigned sections)
{
    TSettings &settings = Settings();
    settings.UserPrinterDef.Save(WorkstationIniFileName(), sections);
    UpdatePartsDrawingSetup(settings);
}

} // namespace settings
