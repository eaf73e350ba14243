/*
 * Gives the editor's forms and commands their texts by number, so that no form carries wording of
 * its own. A caller passes a number, often one of the constants in rvam, and gets the text as
 * Windows-1252 or, for Qt widgets, as a QString. A command's hint is fetched as the number after
 * its caption and then split into its two parts. The language setting stands beside this: it
 * accepts or refuses a name, while the lookup itself reads the one German table.
 */
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace platform {

// The editor's texts by number (0 to 799) in the chosen language: text n of a command is its
// caption, text n + 1 its hint "short|long". Texts are Windows-1252; a number without a text,
// or outside the table, gives an empty text.
constexpr int RvaMessageCount = 800;

// Returns a copy, so the caller may change or keep it. A wrong number raises no error and shows up
// only as an empty caption: 799 is the last valid number, while 800 and -1 both give an empty
// text.
std::string RvaText(int number);
// The same text converted from Windows-1252 to Unicode. Any "&" shortcut mark or ":" in it is
// kept; buddyLabel() strips them where they would disturb.
QString RvaQText(int number);

// The short and the long part of a hint; a hint without "|" is both.
struct TRvaHint
{
    // The part before the first bar; empty when the hint starts with one.
    std::string Short;
    // Everything after the first bar, further bars included; empty when the bar comes last.
    std::string Long;
};
// Expects the text of a hint, so number n + 1 of a command whose caption is n: for FilePrint, 30,
// that is SplitRvaHint(RvaText(31)).
TRvaHint SplitRvaHint(const std::string &hint);

// The language of the table. "German" is the only one; another name raises
// TRvaLanguageError "Invalid language: <name>" and keeps the current one.
class TRvaLanguageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
// "German" until a call of SetRvaLanguage succeeds, and afterwards the name given there. May be
// called while another thread sets the language.
std::string RvaLanguage();
// The comparison is exact, so "german" raises the error too. A further language would need its own
// table and a choice between the tables in RvaText(), which does not look at this setting.
void SetRvaLanguage(const std::string &name);

// The numbers of the texts the pack's own forms show.
namespace rvam {
// Each value is an index into the message table, so changing one here without moving its entry
// there shows another text. The values must stay below RvaMessageCount. These form texts follow
// each other without hints: Cancel, 401, comes straight after Ok, 400, so the rule that n + 1 is
// the hint of n does not hold for them.
constexpr int Ok = 400;
constexpr int Cancel = 401;
constexpr int MoreColors = 402;
constexpr int NoColor = 403;
constexpr int DefaultColor = 404;
constexpr int ColorPickerTitle = 405;
constexpr int FontTitle = 406;
constexpr int FontName = 407;
constexpr int FontSize = 408;
constexpr int FontCharset = 409;
constexpr int FontEffects = 410;
constexpr int FontBold = 411;
constexpr int FontItalic = 412;
constexpr int FontUnderline = 413;
constexpr int FontStrikeout = 414;
constexpr int FontOverline = 415;
constexpr int FontAllCaps = 416;
constexpr int FontShift = 417;
constexpr int FontShiftUp = 418;
constexpr int FontShiftDown = 419;
constexpr int FontColor = 420;
constexpr int FontScale = 421;
constexpr int FontSpacing = 422;
constexpr int FontExpanded = 423;
constexpr int FontCondensed = 424;
constexpr int Sample = 425;
constexpr int ParaTitle = 426;
constexpr int ParaAlignment = 427;
constexpr int AlignLeft = 428;
constexpr int AlignRight = 429;
// The alignment words recur under other numbers for tabs (459) and for HFAlignCenter (761). Each
// has its own table entry, so rewording one leaves the others as they are.
constexpr int AlignCenter = 430;
constexpr int AlignJustify = 431;
constexpr int ParaIndents = 432;
constexpr int FirstLine = 433;
constexpr int FirstIndent = 434;
constexpr int Hanging = 435;
constexpr int LeftIndent = 436;
constexpr int RightIndent = 437;
constexpr int Spacing = 438;
constexpr int SpaceBefore = 439;
constexpr int SpaceAfter = 440;
constexpr int LineSpacing = 441;
constexpr int LineSpacingSingle = 442;
constexpr int LineSpacingOneHalf = 443;
constexpr int LineSpacingDouble = 444;
constexpr int LineSpacingMultiple = 445;
constexpr int LineSpacingValue = 446;
constexpr int KeepLinesTogether = 447;
constexpr int KeepWithNext = 448;
constexpr int ParaIndentsPage = 449;
constexpr int TabsPage = 450;
constexpr int TabPosition = 451;
constexpr int TabAlignment = 452;
constexpr int TabLeader = 453;
constexpr int TabSet = 454;
constexpr int TabDelete = 455;
constexpr int TabDeleteAll = 456;
constexpr int TabAlignLeft = 457;
constexpr int TabAlignRight = 458;
constexpr int TabAlignCenter = 459;
constexpr int TabLeaderNone = 460;
constexpr int FillTitle = 461;
constexpr int FillApplyTo = 462;
constexpr int FillColor = 463;
constexpr int Padding = 464;
constexpr int PaddingTitle = 465;
constexpr int PaddingLeft = 466;
constexpr int PaddingTop = 467;
constexpr int PaddingRight = 468;
constexpr int PaddingBottom = 469;
constexpr int PasteSpecialTitle = 470;
constexpr int PasteSpecialLabel = 471;
// Points and Percent have entries of their own, apart from the captions of the fields around them.
constexpr int Points = 472;
constexpr int Percent = 473;
constexpr int PrintTitle = 474;
constexpr int PrintRange = 475;
constexpr int PrintAll = 476;
constexpr int PrintPages = 477;
constexpr int PrintFrom = 478;
constexpr int PrintTo = 479;
constexpr int PrintSelection = 480;
constexpr int PrintCopies = 481;
constexpr int PrintCollate = 482;
constexpr int Printer = 483;
constexpr int FindTitle = 484;
constexpr int ReplaceTitle = 485;
constexpr int FindWhat = 486;
constexpr int ReplaceWith = 487;
constexpr int MatchCase = 488;
constexpr int WholeWord = 489;
constexpr int Direction = 490;
constexpr int DirectionUp = 491;
constexpr int DirectionDown = 492;
constexpr int FindNext = 493;
constexpr int Replace = 494;
constexpr int ReplaceAll = 495;
constexpr int Close = 496;
constexpr int IntegerTitle = 497;
constexpr int CharsetWestern = 498;
constexpr int CharsetDefault = 499;
// Numbers 498 to 509 name character sets only by their text; they are table positions, not the
// charset values a font carries.
constexpr int CharsetSymbol = 500;
constexpr int CharsetJapanese = 501;
constexpr int CharsetGreek = 502;
constexpr int CharsetTurkish = 503;
constexpr int CharsetHebrew = 504;
constexpr int CharsetArabic = 505;
constexpr int CharsetBaltic = 506;
constexpr int CharsetCyrillic = 507;
constexpr int CharsetThai = 508;
constexpr int CharsetCentralEuropean = 509;
constexpr int InsTableTitle = 510;
constexpr int TableSize = 511;
constexpr int Columns = 512;
constexpr int Rows = 513;
constexpr int TableWidth = 514;
constexpr int WidthAuto = 515;
constexpr int WidthPercent = 516;
constexpr int WidthPixels = 517;
constexpr int RememberTable = 518;
constexpr int SplitTitle = 519;
constexpr int Unmerge = 520;
constexpr int UnmergeRows = 521;
constexpr int UnmergeCols = 522;
constexpr int SplitInto = 523;
constexpr int SplitColumns = 524;
constexpr int SplitRows = 525;
constexpr int MergeFirst = 526;
// The names jump from 526 to 700. None of the numbers between is named here, which does not show
// that their table entries are empty.
constexpr int BackTitle = 700;
constexpr int BackColor = 701;
constexpr int BackPicture = 702;
constexpr int BackLoadPicture = 703;
constexpr int BackClearPicture = 704;
constexpr int BackPlacement = 705;
constexpr int BackStretched = 706;
constexpr int BackTiled = 707;
constexpr int BackTiledAndScrolled = 708;
constexpr int BackCentered = 709;
constexpr int BackTopLeft = 710;
constexpr int BackTopRight = 711;
constexpr int BackBottomLeft = 712;
constexpr int BackBottomRight = 713;
constexpr int BackPictureFilter = 714;
constexpr int BackPictureUnreadable = 715;
constexpr int ListGalleryTitle = 716;
constexpr int ListBullets = 717;
constexpr int ListNumbering = 718;
constexpr int ListNone = 719;
constexpr int ListStartFrom = 720;
// the print commands' captions, shown on the preview's buttons
constexpr int FilePrint = 30;
// Like FilePrint this is a command's caption, so here the next number, 35, is its hint.
constexpr int FilePageSetup = 34;
// Back in the range of the form texts. The numbers run on within a block and skip a few between
// blocks, as from 736 to 740 and from 765 to 770.
constexpr int PreviewTitle = 730;
constexpr int PreviewFirstPage = 731;
constexpr int PreviewClose = 732;
constexpr int PreviewZoom = 733;
constexpr int PreviewWholePage = 734;
constexpr int PreviewPageWidth = 735;
constexpr int PreviewPageOf = 736;
constexpr int PageSetupTitle = 740;
constexpr int Paper = 741;
constexpr int PaperSize = 742;
constexpr int PaperSource = 743;
constexpr int Orientation = 744;
constexpr int Portrait = 745;
constexpr int Landscape = 746;
constexpr int MarginsMM = 747;
constexpr int MarginsInches = 748;
constexpr int MarginLeft = 749;
constexpr int MarginRight = 750;
constexpr int MarginTop = 751;
constexpr int MarginBottom = 752;
constexpr int Header = 753;
constexpr int Footer = 754;
constexpr int HFText = 755;
constexpr int HFFont = 756;
constexpr int HFFontSize = 757;
constexpr int HFAlignment = 758;
constexpr int HFAlignLeft = 759;
constexpr int HFAlignRight = 760;
constexpr int HFAlignCenter = 761;
constexpr int HFFirstPage = 762;
constexpr int FirstPageNumber = 763;
constexpr int HFCodes = 764;
constexpr int HeaderFooterPage = 765;
constexpr int ItemPropTitle = 770;
constexpr int ItemPicture = 771;
constexpr int ItemLine = 772;
constexpr int ItemTable = 773;
constexpr int ItemWidth = 774;
constexpr int ItemHeight = 775;
constexpr int ItemVAlign = 776;
constexpr int VAlignBaseline = 777;
constexpr int VAlignMiddle = 778;
constexpr int VAlignTop = 779;
constexpr int VAlignBottom = 780;
// Separate from VAlignMiddle, 778, despite the similar name; the two select different table
// entries and cannot stand in for each other.
constexpr int VAlignCentre = 781;
constexpr int ItemSpacing = 782;
constexpr int ChangePicture = 783;
constexpr int ItemColor = 784;
constexpr int BorderWidth = 785;
constexpr int BorderColor = 786;
constexpr int CellBorderWidth = 787;
constexpr int CellBorderColor = 788;
constexpr int BorderSpacing = 789;
constexpr int CellSpacing = 790;
constexpr int CellPadding = 791;
constexpr int TableBackColor = 792;
constexpr int TableBackPicture = 793;
constexpr int NoTableBackPicture = 794;
constexpr int PictureUnreadable = 795;
// The highest number named here. Only 797 to 799 remain above it before RvaMessageCount ends the
// table; a larger number would need a larger count as well, or its text would come back empty.
constexpr int OwnSize = 796;
} // namespace rvam

} // namespace platform
