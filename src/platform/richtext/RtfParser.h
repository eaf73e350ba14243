#pragma once

#include "platform/richtext/RtfBuilder.h"
#include "platform/richtext/RtfReader.h"

#include <QStringDecoder>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::rtf {

enum class Dest {
    Text,
    ListText,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    ListTable,
    List,
    ListLevel,
    ListOverride,
    Numbering,
    // A shape's properties (\shpinst): only its picture is read.
    ShapeInstruction,
    ShapeName,
};

enum class Word {
    Unknown,
    // Destinations.
    FontTable,
    ColorTable,
    Pict,
    Field,
    FldInst,
    FldRslt,
    ListTable,
    List,
    ListLevel,
    ListOverride,
    ListText,
    PnText,
    Pn,
    Transparent,
    SkipDest,
    Shp,
    ShpInst,
    ShpRslt,
    Sn,
    ShpLeft,
    ShpTop,
    ShpRight,
    ShpBottom,
    ChPgn,
    // Document and character sets.
    Ansi,
    AnsiCpg,
    Mac,
    Pc,
    Pca,
    Deff,
    Uc,
    U,
    Bin,
    F,
    FCharset,
    Red,
    Green,
    Blue,
    // Characters.
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    Cf,
    Highlight,
    Cb,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    Plain,
    // Paragraphs.
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Par,
    Line,
    Tab,
    Page,
    PageBb,
    Sect,
    Sectd,
    SbkNone,
    SbkPage,
    // Tables.
    Trowd,
    TrLeft,
    Cellx,
    ClMgf,
    ClMrg,
    ClVmgf,
    ClVmrg,
    Intbl,
    Cell,
    Row,
    ClBrdrL,
    ClBrdrT,
    ClBrdrR,
    ClBrdrB,
    OtherBorder,
    BrdrW,
    BrdrCf,
    BrdrNone,
    ClCbPat,
    // Page setup, header and footer.
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    HeaderY,
    FooterY,
    // The same of the first section (\pgwsxn ... \margbsxn), which a reader takes first.
    PaperWSection,
    PaperHSection,
    MargLSection,
    MargRSection,
    MargTSection,
    MargBSection,
    Header,
    Footer,
    HeaderFirst,
    FooterFirst,
    TitlePg,
    // Pictures.
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    // Lists.
    Ls,
    Ilvl,
    ListId,
    LevelNfc,
    PnLvlBlt,
    PnLvlBody,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    // Characters by name.
    EmDash,
    EnDash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
};

// The control word of a name, Word::Unknown for one the reader ignores.
Word wordOf(std::string_view name);
// The list kind of a \levelnfc number; false for kinds without a Qt equivalent.
bool listStyleOf(int nfc, QTextListFormat::Style &style);
// The Windows code page of a font's \fcharset, 0 for the document's own.
int charsetCodePage(int charset);
// The value of each byte as a hex digit, -1 for other bytes.
inline constexpr std::array<signed char, 256> hexValues = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int c = 0; c < 10; ++c)
        t['0' + c] = static_cast<signed char>(c);
    for (int c = 0; c < 6; ++c) {
        t['a' + c] = static_cast<signed char>(10 + c);
        t['A' + c] = static_cast<signed char>(10 + c);
    }
    return t;
}();
// The value of a hex digit, -1 for another byte; inline, as picture data is mostly digits.
inline int hexDigit(unsigned char c)
{
    return hexValues[c];
}
// The link target of a field instruction (HYPERLINK "url" or \l "place"), empty for other
// fields.
QString hyperlinkTarget(std::string_view instruction);
// 1 for a PAGE field, 2 for NUMPAGES, 0 for other fields.
int pageFieldOf(std::string_view instruction);

// One group's state: what its text is for and the formats it sets.
struct State
{
    Dest dest = Dest::Text;
    // The destination was set in this group, so its end closes the destination.
    bool opensDest = false;
    CharState chr;
    ParState par;
    int uc = 1;
    int field = -1;
    // Inside a shape (\shp) and its group.
    bool inShape = false;
    // Where the group's "{" stands, and which page part the read keeps of it as RTF (see
    // Parser::pageParts, counted from 1); set only on the group whose word asked for it.
    std::size_t start = 0;
    int keep = 0;
};

// The syntax and destinations of one read; the document side is RtfBuilder's.
class Parser final
{
public:
    Parser(std::string_view data, RtfBuilder &builder, const RtfReadLimits &limits);
    ~Parser();
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    void run();
    // The paragraph formats in force at the end, for the last paragraph.
    const ParState &finalParagraph() const { return m_stack.front().par; }

private:
    State &state() { return m_stack.back(); }
    bool textDest() const
    {
        return m_stack.back().dest == Dest::Text || m_stack.back().dest == Dest::ListText;
    }
    void openGroup();
    // False when the outermost group closed.
    bool closeGroup();
    void closeDestination(const State &closed);
    void controlWord();
    void controlSymbol(char c);
    void word(Word w, bool hasParam, int param);
    void setDest(Dest dest);
    void textRun();
    void pictureHex();
    void addText(const QString &text);
    void addBytes(std::string_view bytes);
    void flush();
    int codePage() const;
    void finishFontName();
    void finishPicture();
    void keepGroup(std::string &out, std::string_view group);
    // The \row words after the read position (at most: one in a picture's binary data or in
    // a skipped group counts as well).
    int rowEndsAhead();

    std::string_view m_data;
    std::size_t m_pos = 0;
    // Where the input's \row words end, found at the first table.
    std::vector<std::size_t> m_rowEnds;
    bool m_rowEndsFound = false;
    RtfBuilder &m_builder;
    RtfReadLimits m_limits;
    std::vector<State> m_stack;
    int m_overflow = 0;
    bool m_ignorable = false;
    int m_skip = 0;
    QString m_pending;

    int m_ansiCodePage = 1252;
    std::map<int, QStringDecoder> m_decoders;
    QHash<int, QString> m_fontNames;
    QHash<int, int> m_fontCodePages;
    int m_fontNumber = 0;
    int m_fontCharset = 0;
    std::string m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    struct Picture
    {
        Word kind = Word::Unknown;
        std::string bytes;
        int nibble = -1;
        bool tooLarge = false;
        int width = 0, height = 0, goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
    } m_picture;

    std::size_t m_pictureBytesRead = 0;
    // The shape being read: its frame in twips (left, top, right, bottom), the name of the
    // property being read, and whether its picture was read (its result then is not).
    std::array<int, 4> m_shapeFrame{};
    std::string m_shapeProperty;
    bool m_shapePictureRead = false;
    std::vector<std::string> m_fields;
    std::vector<CellDef> m_rowDef;
    // Where the row being defined begins (\trleft), in twips.
    int m_rowLeft = 0;
    CellDef m_cellDraft;
    // The side of the cell being defined that \brdr... words describe, or -1 (a paragraph's or
    // row's border, which the reader drops).
    int m_borderSide = -1;
    // The font and colour tables as written, for the header and footer documents.
    std::string_view m_fontTableRtf;
    std::string_view m_colorTableRtf;
    int m_defaultFont = 0;
    // The list table: per \listid its levels' kinds (-1 for a kind not understood).
    std::map<int, std::vector<int>> m_listLevels;
    std::vector<int> m_currentLevels;
    int m_currentListId = 0;
    int m_levelNfc = -1;
    int m_overrideListId = 0;
    int m_overrideLs = 0;
    int m_numberingKind = -1;
    // A \sect was read: section properties after it belong to later pages.
    bool m_firstSectionEnded = false;

public:
    // The page setup in twips (paper width, height, margins left, right, top, bottom, the
    // header's and the footer's distance from the edge; -1 not given), the first section's
    // paper and margins where it gave its own (they win), and whether its first page has a
    // header and footer of its own.
    std::array<int, 8> pageSetup{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, 6> sectionPageSetup{-1, -1, -1, -1, -1, -1};
    bool titlePage = false;
    // The header, the footer, the first page's header and its footer (the order of
    // kRtfPageParts), each as an RTF document of its own (empty when none).
    enum PagePart { Header, Footer, FirstHeader, FirstFooter };
    std::array<std::string, 4> pageParts;
    bool truncated = false;
    bool tooDeep = false;
    bool droppedPicture = false;
    bool badEscape = false;
};

} // namespace platform::rtf
