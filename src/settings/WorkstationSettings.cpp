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
constexpr const char *kQuoteBreak = "$$%%$$";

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
    if (!color)
        throw std::invalid_argument("'" + text + "' ist kein g\xFCltiger Farbwert");
    return *color;
}

bool containsText(std::string_view text, std::string_view part)
{
    return platform::Cp1252::lower(text).find(part) != std::string::npos;
}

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

} // namespace

std::string SystemLanguageName()
{
    const QLocale locale = QLocale::system();
    QString name = locale.nativeLanguageName();
    if (name.isEmpty()) // the C locale has no native name
        name = QLocale::languageToString(locale.language());
    const QString territory = locale.nativeTerritoryName();
    if (!territory.isEmpty())
        name += QStringLiteral(" (") + territory + QStringLiteral(")");
    return platform::Cp1252::fromQString(name).substr(0, 128);
}

void TUserPrinterDef::ResetDefaults()
{
    static_cast<TUserPrinterValues &>(*this) = TUserPrinterValues{};
}

void TUserPrinterDef::Load(const std::string &fileName)
{
    ResetDefaults();
    SyncHelperSetup(true);
    m_fileName = fileName;
    m_foldersRead = false;
    try {
        core::TFastIniFile ini(fileName);
        LanguageName = SystemLanguageName();
        readValues(ini);
    } catch (...) {
        // The workstation file only refines the defaults: what could not be read keeps them.
        qCWarning(lcSettings) << "Reading the workstation file"
                              << platform::Cp1252::toQString(fileName)
                              << "failed, the rest keeps its defaults:"
                              << platform::currentExceptionText();
    }
    SyncHelperSetup(false);
}

void TUserPrinterDef::readValues(core::TFastIniFile &ini)
{
    mailMAPI = ini.ReadBool(kMail, "mailMAPI", false);
    mailMAPI_Index = ini.ReadString(kMail, "mailMAPI_Index", "");
    mailMAPI_Kind = ini.ReadInteger(kMail, "mailMAPI_Kind", 0);
    mailMAPI_Profil = ini.ReadString(kMail, "mailMAPI_Profil", "");
    mailMAPI_ProfilePassword = ini.ReadString(kMail, "mailMAPI_ProfilePassword", "");
    DuplexType = ini.ReadInteger(kPrinters, "DuplexType", 0);
    CopiesDokument = ini.ReadInteger(kCopies, "Dokument", 1);
    for (int i = 0; i < CopyOptionCount; ++i)
        Copies_Caption_op[static_cast<std::size_t>(i)]
            = replaced(ini.ReadString(kPrinters, captionKey(i), ""), "|", kCrLf);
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
    DatagridHighWidth
        = takeInRange(ini.ReadInteger("DatagridHighWidth", kValue, 1), 0, 2, DatagridHighWidth);
    LayoutZZSKAfterSumme = ini.ReadBool("LayoutZZSKAfterSumme", kValue, true);
    DefaultExPage = ini.ReadBool("DefaultExPage", kValue, false);
    NoneTaxUser = ini.ReadBool("NoneTaxUser", kValue, false);
    QuoteCharCount = ini.ReadInteger("QuoteCharCount", kValue, 80);
    ForceNewOrderAdressChanger = ini.ReadInteger("ForceNewOrderAdressChanger", kValue, 0);
    SoftReturn_MaxLines = ini.ReadInteger("SoftReturn_MaxLines", kValue, 10);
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
    SoundexLevels = 0;
    if (ini.ReadBool("SOUNDEX", "LEVEL1", true))
        SoundexLevels |= 1;
    if (ini.ReadBool("SOUNDEX", "LEVEL2", true))
        SoundexLevels |= 2;
    if (ini.ReadBool("SOUNDEX", "LEVEL3", true))
        SoundexLevels |= 4;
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
    m_foldersRead = true;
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
    const std::string style = ini.ReadString(kEf, "DefaultFontRTF_style", "");
    DefaultFont.Style
        = (containsText(style, "fsbold") ? core::TDefaultFont::fsBold : 0)
          | (containsText(style, "fsitalic") ? core::TDefaultFont::fsItalic : 0)
          | (containsText(style, "fsunderline") ? core::TDefaultFont::fsUnderline : 0);
    DefaultFont.Color = readColor(ini, "DefaultFontRTF_color", "clBlack");
    DefaultArtikelFontcolor = readColor(ini, "DefaultArtikelFontcolor", "clBlack");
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

void TUserPrinterDef::Save(const std::string &fileName, unsigned sections)
{
    m_fileName = fileName;
    {
        core::TFastIniFile ini(fileName);
        writeValues(ini, sections);
        ini.UpdateFile();
    }
    if (sections & wsFolders)
        m_foldersRead = true; // the file holds this object's folders now
    SyncHelperSetup(false);
}

void TUserPrinterDef::writeValues(core::TFastIniFile &ini, unsigned sections)
{
    const bool printers = sections & wsPrinters;
    if (sections & wsMail) {
        ini.WriteBool(kMail, "mailMAPI", mailMAPI);
        ini.WriteString(kMail, "mailMAPI_Index", mailMAPI_Index);
        ini.WriteInteger(kMail, "mailMAPI_Kind", mailMAPI_Kind);
        ini.WriteString(kMail, "mailMAPI_Profil", mailMAPI_Profil);
        ini.WriteString(kMail, "mailMAPI_ProfilePassword", mailMAPI_ProfilePassword);
    }
    if (printers) {
        ini.WriteInteger(kPrinters, "DuplexType", DuplexType);
        for (int i = 0; i < CopyOptionCount; ++i)
            ini.WriteString(kPrinters,
                            captionKey(i),
                            replaced(Copies_Caption_op[static_cast<std::size_t>(i)], kCrLf, "|"));
        for (int i = 0; i < CopyOptionCount; ++i)
            ini.WriteInteger(kPrinters, countKey(i), Copies_Count_op[static_cast<std::size_t>(i)]);
        ini.WriteString(kPrinters, "DEFAULT", DefaultPrinter);
        ini.WriteString(kPrinters, "FAX", FaxPrinter);
        ini.WriteString(kPrinters, "SCRIPT", ScriptPrinter);
        ini.WriteString(
            "QuoteAnswercontact", kValue, replaced(QuoteAnswercontact, kCrLf, kQuoteBreak));
        ini.WriteBool("QuoteAutoAnswercontact", kValue, QuoteAutoAnswercontact);
        ini.WriteString(
            "QuoteAnswercontactVS", kValue, replaced(QuoteAnswercontactVS, kCrLf, kQuoteBreak));
        ini.WriteBool("QuoteAutoAnswercontactVS", kValue, QuoteAutoAnswercontactVS);
        CanChangeCloseOrder = clamp(CanChangeCloseOrder, 0, 5000);
        ini.WriteInteger("CanChangeCloseOrder", kValue, CanChangeCloseOrder);
        ini.WriteBool("InCludeNumbernSelector", kValue, InCludeNumbernSelector);
        ini.WriteBool("InCludePartsNoSelector", kValue, InCludePartsNoSelector);
        ini.WriteBool("InCludeAdressGroupSelector", kValue, InCludeAdressGroupSelector);
        ini.WriteBool("AdressSecondGray", kValue, AdressSecondGray);
        ini.WriteBool("LayoutDataGridCanChange", kValue, LayoutDataGridCanChange);
        ini.WriteString("DataGridGoNextColOrder", kValue, DataGridGoNextColOrder);
        ini.WriteString("DataGridGoNextColPurchase", kValue, DataGridGoNextColPurchase);
        ini.WriteInteger("DatagridHighWidth", kValue, DatagridHighWidth);
        ini.WriteBool("LayoutZZSKAfterSumme", kValue, LayoutZZSKAfterSumme);
        ini.WriteBool("DefaultExPage", kValue, DefaultExPage);
        ini.WriteBool("NoneTaxUser", kValue, NoneTaxUser);
        ini.WriteInteger("QuoteCharCount", kValue, QuoteCharCount);
        ini.WriteInteger("ForceNewOrderAdressChanger", kValue, ForceNewOrderAdressChanger);
        ini.WriteInteger("SoftReturn_MaxLines", kValue, SoftReturn_MaxLines);
        ini.WriteInteger(
            "Default_SoftReturn_Char", kValue, Default_SoftReturn_Char == SoftReturnNot ? 0 : 1);
        ini.WriteString("CashGrayText", kValue, CashGrayText);
        ini.WriteString("CashGrayTextPart", kValue, CashGrayTextPart);
        ini.WriteString("CashRechnungIdent", kValue, CashRechnungIdent);
    }
    if (sections & wsScheduler) {
        ini.WriteTime("SchedulerDayTime", kValue, SchedulerDayTime);
        ini.WriteBool("SchedulerWakeup", kValue, SchedulerWakeup);
    }
    if (printers) {
        ini.WriteInteger("TimeColorsCount", kValue, TimeColorsCount);
        ini.WriteInteger("InternMemoMaxCount", kValue, InternMemoMaxCount);
        ini.WriteInteger(kCopies, "List", ListCopies);
    }
    if (sections & wsAddressFinder) {
        ini.WriteBool("ExAdressFinder", "UseOnlySoundex", UseOnlySoundex);
        ini.WriteInteger("ExAdressFinder", "sharpness", Sharpness);
    }
    if (printers) {
        ini.WriteInteger(
            "DoublettenCheck", "DoublecheckAdress_Sharpness", DoublecheckAdress_Sharpness);
        ini.WriteBool("SOUNDEX", "LEVEL1", SoundexLevels & 1);
        ini.WriteBool("SOUNDEX", "LEVEL2", SoundexLevels & 2);
        ini.WriteBool("SOUNDEX", "LEVEL3", SoundexLevels & 4);
        ini.WriteInteger("Datagrid", "UserFontSizeDatagrid", UserFontSizeDatagrid);
        ini.WriteInteger("OrderBrowser", "UserFirstFocusControlOrder", UserFirstFocusControlOrder);
        ini.WriteInteger(
            "OrderBrowser", "UserFirstFocusControlOrder_brief", UserFirstFocusControlOrder_brief);
        ini.WriteInteger("TABLESECONDLINE", "DatagridSecondHeigth", DatagridSecondHeigth);
        ini.WriteInteger("Datagrid", "DatagridHeigth", DatagridHeigth);
        ini.WriteInteger("RTFX", "RTFHeigth", RTFHeigth);
        ini.WriteInteger("EXTRA", "PayInAutoIntern", PayInAutoIntern);
        ini.WriteBool("EXTRA", "ClickSound", ClickSound);
        ini.WriteBool("EXTRA", "AutoHis", AutoHis);
        ini.WriteBool("EXTRA", "NewArtlager", NewArtlager);
        ini.WriteString("CONTACTMAILSUBJECT", "SUBJECT", ContactMailSubject);
        ini.WriteBool("InsertDateByHTMLMail", "USE", InsertDateByHTMLMail);
    }
    if (sections & wsFolders) {
        ini.WriteString("V41", "AttachFolder", AttachFolder);
        establishPdfBackupFolder();
        ini.WriteString("PDF", "BackupDir", PdfBackupDir);
    }
    if (printers) {
        ini.WriteString("V4", "DBIN", core::EncloseInQuotes(DBIN));
        ini.WriteBool("V4", "UsePrinterDialog", UsePrinterDialog);
        ini.WriteString(
            "SECOND", "defaultprinterBinName2", core::EncloseInQuotes(defaultprinterBinName2));
        ini.WriteString("SECOND",
                        "BinFirstPrinterPage2_Name",
                        core::EncloseInQuotes(BinFirstPrinterPage2_Name));
        ini.WriteString("SECOND",
                        "BinSecondPrinterPage2_Name",
                        core::EncloseInQuotes(BinSecondPrinterPage2_Name));
        ini.WriteString(kEf, "DefaultFontRTF_Name", DefaultFont.Name);
        ini.WriteInteger(kEf, "DefaultFontRTF_Size", DefaultFont.Size);
        ini.WriteString(kEf, "DefaultFontRTF_style", fontStyleText(DefaultFont.Style));
        ini.WriteString(kEf, "DefaultFontRTF_color", platform::ColorToString(DefaultFont.Color));
        ini.WriteString(
            kEf, "DefaultArtikelFontcolor", platform::ColorToString(DefaultArtikelFontcolor));
        ini.WriteString(
            kEf, "DefaultArtikelLagercolor", platform::ColorToString(DefaultArtikelLagercolor));
        ini.WriteBool(kEf, "UseDefaultFontByTextBlock", UseDefaultFontByTextBlock);
        ini.WriteBool(kEf, "UseAutoInsertBriefanrede", UseAutoInsertBriefanrede);
        ini.WriteBool(kEf, "UseAutoFormatBriefanrede", UseAutoFormatBriefanrede);
        ini.WriteBool(kEf, "MessageAfterPrint", MessageAfterPrint);
    }
}

bool TUserPrinterDef::establishPdfBackupFolder()
{
    if (!PdfBackupDir.empty() && core::DirectoryExistsEx(PdfBackupDir))
        return false;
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
    if (PdfBackupDir.empty() || !core::DirectoryExistsEx(PdfBackupDir))
        PdfBackupDir = core::AddTrailingBackslash(core::PdfFilesFolder());
    if (!core::DirectoryExistsEx(PdfBackupDir))
        tryCreate(PdfBackupDir);
    return true;
}

std::string TUserPrinterDef::GetPdfBackupFolder()
{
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
        Save(m_fileName.empty() ? WorkstationIniFileName() : m_fileName, wsFolders);
    } catch (...) {
        qCWarning(lcSettings) << "Storing the PDF backup folder in the workstation file"
                              << platform::Cp1252::toQString(
                                     m_fileName.empty() ? WorkstationIniFileName() : m_fileName)
                              << "failed:" << platform::currentExceptionText();
    }
    m_establishing = false;
    return PdfBackupDir;
}

void TUserPrinterDef::SyncHelperSetup(bool reset)
{
    TQZHelperSetup &setup = QZHelperSetup();
    if (reset) {
        static_cast<TQZHelperWorkstation &>(setup) = TQZHelperWorkstation{};
        return;
    }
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

std::string WorkstationIniFileName()
{
    return core::ProgramFolder() + "KORVA.INI";
}

void LoadWorkstationIni()
{
    TSettings &settings = Settings();
    settings.UserPrinterDef.Load(WorkstationIniFileName());
    UpdatePartsDrawingSetup(settings);
}

void SaveWorkstationIni(unsigned sections)
{
    TSettings &settings = Settings();
    settings.UserPrinterDef.Save(WorkstationIniFileName(), sections);
    UpdatePartsDrawingSetup(settings);
}

} // namespace settings
