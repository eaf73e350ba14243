#pragma once

#include "core/DefaultFont.h"
#include "platform/paint/CanvasColors.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace core {
class TFastIniFile;
}

namespace settings {

// The save groups of the workstation file.
enum TWorkstationSections : unsigned {
    wsScheduler = 1, // scheduler time and wake-up
    wsPrinters = 2,  // printers, copies, layout and the other "Value" sections
    wsMail = 4,      // section MAIL
    wsFolders = 8,   // attachment folder and PDF backup folder
    wsAddressFinder = 16,
};

// The values of the workstation file at their defaults, the state of a missing file.
struct TUserPrinterValues
{
    static constexpr int CopyOptionCount = 14;
    static constexpr char SoftReturnNot = '\xAC';     // "¬"
    static constexpr char SoftReturnPilcrow = '\xB6'; // "¶"
    static constexpr double NineOClock = 9.0 / 24.0;
    // The article colours, also in place of a stored black.
    static constexpr platform::TColor ArtikelFontcolorDefault = platform::clMaroon;
    static constexpr platform::TColor ArtikelLagercolorDefault = 0xFFFAEA;

    // MAIL
    bool mailMAPI = false;
    std::string mailMAPI_Index;
    std::int32_t mailMAPI_Kind = 0;
    std::string mailMAPI_Profil;
    std::string mailMAPI_ProfilePassword; // stored as plain text, as the suite keeps it
    // PRINTERS and COPIES
    std::int32_t DuplexType = 0;
    std::int32_t CopiesDokument = 1; // the default of every per-option copy count
    std::array<std::string, CopyOptionCount> Copies_Caption_op; // CR LF line breaks
    std::array<std::int32_t, CopyOptionCount> Copies_Count_op = [] {
        std::array<std::int32_t, CopyOptionCount> counts{};
        counts.fill(1);
        return counts;
    }();
    std::string DefaultPrinter;
    std::string FaxPrinter;
    std::string ScriptPrinter;
    std::int32_t ListCopies = 1;
    // one-value sections
    std::string QuoteAnswercontact; // CR LF line breaks
    bool QuoteAutoAnswercontact = false;
    std::string QuoteAnswercontactVS;
    bool QuoteAutoAnswercontactVS = false;
    std::int32_t CanChangeCloseOrder = 100;
    bool InCludeNumbernSelector = true;
    bool InCludePartsNoSelector = false;
    bool InCludeAdressGroupSelector = true;
    bool AdressSecondGray = false;
    bool LayoutDataGridCanChange = true;
    std::string DataGridGoNextColOrder = "Bezeichnung1";
    std::string DataGridGoNextColPurchase = "Bezeichnung1";
    std::int32_t DatagridHighWidth = 1;
    bool LayoutZZSKAfterSumme = true;
    bool DefaultExPage = false;
    bool NoneTaxUser = false;
    std::int32_t QuoteCharCount = 80;
    std::int32_t ForceNewOrderAdressChanger = 0;
    std::int32_t SoftReturn_MaxLines = 10;
    char Default_SoftReturn_Char = SoftReturnNot;
    std::string CashGrayText = "Rechnung wurde bezahlt.";
    std::string CashGrayTextPart = "Noch offener Betrag: [OPEN] , gezahlt: [IN]";
    std::string CashRechnungIdent = "BAR";
    double SchedulerDayTime = NineOClock; // time of day as a day fraction
    bool SchedulerWakeup = true;
    std::int32_t TimeColorsCount = 99;
    std::int32_t InternMemoMaxCount = 20;
    // address finder and doublets
    bool UseOnlySoundex = true;
    std::int32_t Sharpness = 70;
    std::int32_t DoublecheckAdress_Sharpness = 66;
    std::uint8_t SoundexLevels = 7; // bits 1, 2, 4: LEVEL1 .. LEVEL3
    // grids, order browser, editors
    std::int32_t UserFontSizeDatagrid = 1;
    std::int32_t UserFirstFocusControlOrder = 5;
    std::int32_t UserFirstFocusControlOrder_brief = 4;
    std::int32_t DatagridSecondHeigth = 60;
    std::int32_t DatagridHeigth = 600;
    std::int32_t RTFHeigth = 100;
    std::int32_t PayInAutoIntern = 0;
    bool ClickSound = false;
    bool AutoHis = false;
    bool NewArtlager = true;
    std::string ContactMailSubject = "INFO";
    bool InsertDateByHTMLMail = true;
    // folders
    std::string AttachFolder;
    std::string PdfBackupDir; // with a trailing "/" when set
    // printer selection
    std::string DBIN;
    bool UsePrinterDialog = false;
    std::string defaultprinterBinName2;
    std::string BinFirstPrinterPage2_Name;
    std::string BinSecondPrinterPage2_Name;
    // EF: the default document font and the article colours
    core::TDefaultFont DefaultFont;
    platform::TColor DefaultArtikelFontcolor = ArtikelFontcolorDefault;
    platform::TColor DefaultArtikelLagercolor = ArtikelLagercolorDefault;
    bool UseDefaultFontByTextBlock = false;
    bool UseAutoInsertBriefanrede = false;
    bool UseAutoFormatBriefanrede = true;
    bool MessageAfterPrint = false;
};

// The values of one workstation, kept in "KORVA.INI" next to the program: printers, copies,
// mail profile, layout sizes, folders and the default document font.
class TUserPrinterDef final : public TUserPrinterValues
{
public:
    // Every value to its default (the state of a missing file).
    void ResetDefaults();
    // Defaults, then the file's values in their order; a file that cannot be read or a value
    // that cannot be converted ends the reading there and leaves the rest at their defaults.
    // Never raises, and writes nothing back of what it did not read. Afterwards the helper
    // record is synchronised.
    void Load(const std::string &fileName);
    // Writes the keys of the selected groups (TWorkstationSections) that this object changed
    // since it was loaded or last saved, merged into the file as it is now (another
    // workstation's keys stay), and synchronises the helper record; an object that was never
    // loaded writes every key of the groups. A write failure raises core::EFileStreamError.
    void Save(const std::string &fileName, unsigned sections);

    // The PDF backup folder, established on demand: a stored folder that is gone is created;
    // one that cannot be created, or none, becomes the shared "PDF-Dateien" folder, which is
    // then stored in the file, but only when the last load read the folders group (a file that
    // could not be read is never overwritten with defaults). With a trailing "/".
    std::string GetPdfBackupFolder();

    // With `reset`: the helper record's workstation values back to their defaults. Without:
    // this object's values copied into it.
    void SyncHelperSetup(bool reset);

    // The file this object was last loaded from or saved to.
    const std::string &FileName() const { return m_fileName; }

    // the language of the system locale, at most 128 characters
    std::string LanguageName;

private:
    void readValues(core::TFastIniFile &ini);
    // The folder as GetPdfBackupFolder gives it, without storing it.
    bool establishPdfBackupFolder();

    std::string m_fileName;
    bool m_establishing = false;
    // The folders group came from the file (or was saved to it): only then may establishing
    // the PDF backup folder write the group back.
    bool m_foldersRead = false;
    // Each key's text as the file had it from this object: after the load, or as last saved
    // (section and key joined by a line break).
    std::map<std::string, std::string> m_storedTexts;
};

// The language name of the system's default locale, at most 128 characters.
std::string SystemLanguageName();

// ProgramFolder() + "KORVA.INI".
std::string WorkstationIniFileName();
// Reads the workstation file into the settings object's printer definition, then updates the
// helper record and the parts-drawing set-up. Never raises.
void LoadWorkstationIni();
// Writes the selected groups (TWorkstationSections) of the settings object's printer
// definition; write failures reach the caller.
void SaveWorkstationIni(unsigned sections);

} // namespace settings
