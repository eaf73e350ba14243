/*
 * Carries out the control words the parser has cut out of the input. A name goes through the word
 * table to a Word, and word() then changes the top group's state, opens a destination or calls the
 * builder; names outside the table are ignored or, after \*, skip their group. Many cases depend
 * on the destination in force, so the same word can act differently in a font table, a list table
 * and the text. Font names and pictures are finished here when their entry or group ends, and
 * field instructions are turned into link targets and page fields.
 */
#include "platform/richtext/RtfParser.h"

#include "platform/picture/PictureCheck.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace platform::rtf {

namespace {

// Built on the first call and kept for the program's life; the keys view string literals, which
// last as long. Names that are treated alike share a Word, such as the underline kinds.
const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = {
        {"fonttbl", Word::FontTable},
        {"colortbl", Word::ColorTable},
        {"pict", Word::Pict},
        {"field", Word::Field},
        {"fldinst", Word::FldInst},
        {"fldrslt", Word::FldRslt},
        {"listtable", Word::ListTable},
        {"list", Word::List},
        {"listlevel", Word::ListLevel},
        {"listoverride", Word::ListOverride},
        {"listoverridetable", Word::Transparent},
        {"listtext", Word::ListText},
        {"pntext", Word::PnText},
        {"pn", Word::Pn},
        {"shppict", Word::Transparent},
        {"shp", Word::Shp},
        {"shpinst", Word::ShpInst},
        {"shprslt", Word::ShpRslt},
        {"sn", Word::Sn},
        {"shpleft", Word::ShpLeft},
        {"shptop", Word::ShpTop},
        {"shpright", Word::ShpRight},
        {"shpbottom", Word::ShpBottom},
        {"chpgn", Word::ChPgn},
        {"result", Word::Transparent},
        {"stylesheet", Word::SkipDest},
        {"info", Word::SkipDest},
        // Left and right pages' parts stand for the pages after the first.
        {"header", Word::Header},
        {"headerl", Word::Header},
        {"headerr", Word::Header},
        {"headerf", Word::HeaderFirst},
        {"footer", Word::Footer},
        {"footerl", Word::Footer},
        {"footerr", Word::Footer},
        {"footerf", Word::FooterFirst},
        {"titlepg", Word::TitlePg},
        {"footnote", Word::SkipDest},
        {"annotation", Word::SkipDest},
        {"filetbl", Word::SkipDest},
        {"revtbl", Word::SkipDest},
        {"nonshppict", Word::SkipDest},
        {"objdata", Word::SkipDest},
        {"xe", Word::SkipDest},
        {"tc", Word::SkipDest},
        {"txe", Word::SkipDest},
        {"leveltext", Word::SkipDest},
        {"levelnumbers", Word::SkipDest},
        {"listname", Word::SkipDest},
        {"ansi", Word::Ansi},
        {"ansicpg", Word::AnsiCpg},
        {"mac", Word::Mac},
        {"pc", Word::Pc},
        {"pca", Word::Pca},
        {"deff", Word::Deff},
        {"uc", Word::Uc},
        {"u", Word::U},
        {"bin", Word::Bin},
        {"f", Word::F},
        {"fcharset", Word::FCharset},
        {"red", Word::Red},
        {"green", Word::Green},
        {"blue", Word::Blue},
        {"b", Word::B},
        {"i", Word::I},
        {"ul", Word::Ul},
        {"uld", Word::Ul},
        {"uldb", Word::Ul},
        {"ulw", Word::Ul},
        {"ulwave", Word::Ul},
        {"ulth", Word::Ul},
        {"uldash", Word::Ul},
        {"ulnone", Word::UlNone},
        {"strike", Word::Strike},
        {"fs", Word::Fs},
        {"cf", Word::Cf},
        {"highlight", Word::Highlight},
        {"cb", Word::Cb},
        {"chcbpat", Word::Cb},
        {"super", Word::Super},
        {"sub", Word::Sub},
        {"nosupersub", Word::NoSuperSub},
        {"up", Word::Up},
        {"dn", Word::Dn},
        {"plain", Word::Plain},
        {"pard", Word::Pard},
        {"ql", Word::Ql},
        {"qc", Word::Qc},
        {"qr", Word::Qr},
        {"qj", Word::Qj},
        {"li", Word::Li},
        {"ri", Word::Ri},
        {"fi", Word::Fi},
        {"sb", Word::Sb},
        {"sa", Word::Sa},
        {"par", Word::Par},
        {"line", Word::Line},
        {"tab", Word::Tab},
        {"page", Word::Page},
        {"pagebb", Word::PageBb},
        {"sect", Word::Sect},
        {"sectd", Word::Sectd},
        {"sbknone", Word::SbkNone},
        {"sbkcol", Word::SbkNone},
        {"sbkpage", Word::SbkPage},
        {"sbkeven", Word::SbkPage},
        {"sbkodd", Word::SbkPage},
        {"trowd", Word::Trowd},
        {"trleft", Word::TrLeft},
        {"cellx", Word::Cellx},
        {"clmgf", Word::ClMgf},
        {"clmrg", Word::ClMrg},
        {"clvmgf", Word::ClVmgf},
        {"clvmrg", Word::ClVmrg},
        {"intbl", Word::Intbl},
        {"cell", Word::Cell},
        {"row", Word::Row},
        {"clbrdrl", Word::ClBrdrL},
        {"clbrdrt", Word::ClBrdrT},
        {"clbrdrr", Word::ClBrdrR},
        {"clbrdrb", Word::ClBrdrB},
        {"brdrt", Word::OtherBorder},
        {"brdrl", Word::OtherBorder},
        {"brdrb", Word::OtherBorder},
        {"brdrr", Word::OtherBorder},
        {"brdrbox", Word::OtherBorder},
        {"box", Word::OtherBorder},
        {"trbrdrt", Word::OtherBorder},
        {"trbrdrl", Word::OtherBorder},
        {"trbrdrb", Word::OtherBorder},
        {"trbrdrr", Word::OtherBorder},
        {"trbrdrh", Word::OtherBorder},
        {"trbrdrv", Word::OtherBorder},
        {"brdrw", Word::BrdrW},
        {"brdrcf", Word::BrdrCf},
        {"brdrnil", Word::BrdrNone},
        {"brdrnone", Word::BrdrNone},
        {"clcbpat", Word::ClCbPat},
        {"paperw", Word::PaperW},
        {"paperh", Word::PaperH},
        {"margl", Word::MargL},
        {"margr", Word::MargR},
        {"margt", Word::MargT},
        {"margb", Word::MargB},
        {"headery", Word::HeaderY},
        {"footery", Word::FooterY},
        {"pgwsxn", Word::PaperWSection},
        {"pghsxn", Word::PaperHSection},
        {"marglsxn", Word::MargLSection},
        {"margrsxn", Word::MargRSection},
        {"margtsxn", Word::MargTSection},
        {"margbsxn", Word::MargBSection},
        {"clcbpatraw", Word::ClCbPat},
        {"pngblip", Word::PngBlip},
        {"jpegblip", Word::JpegBlip},
        {"wmetafile", Word::OtherBlip},
        {"emfblip", Word::OtherBlip},
        {"dibitmap", Word::OtherBlip},
        {"wbitmap", Word::OtherBlip},
        {"macpict", Word::OtherBlip},
        {"pmmetafile", Word::OtherBlip},
        {"picw", Word::PicW},
        {"pich", Word::PicH},
        {"picwgoal", Word::PicWGoal},
        {"pichgoal", Word::PicHGoal},
        {"picscalex", Word::PicScaleX},
        {"picscaley", Word::PicScaleY},
        {"ls", Word::Ls},
        {"ilvl", Word::Ilvl},
        {"listid", Word::ListId},
        {"levelnfc", Word::LevelNfc},
        {"levelnfcn", Word::LevelNfc},
        {"pnlvlblt", Word::PnLvlBlt},
        {"pnlvlbody", Word::PnLvlBody},
        {"pndec", Word::PnDec},
        {"pnucltr", Word::PnUcLtr},
        {"pnlcltr", Word::PnLcLtr},
        {"pnucrm", Word::PnUcRm},
        {"pnlcrm", Word::PnLcRm},
        {"emdash", Word::EmDash},
        {"endash", Word::EnDash},
        {"bullet", Word::Bullet},
        {"lquote", Word::LQuote},
        {"rquote", Word::RQuote},
        {"ldblquote", Word::LDblQuote},
        {"rdblquote", Word::RDblQuote},
    };
    return table;
}

// 22 inches at 1440 twips to the inch.
constexpr int maxTwips = 31680;
constexpr int maxColumns = 64;

} // namespace

// Charset 204, for one, gives 1251. The 0 of the default makes Parser::codePage fall back to the
// document's code page, which also serves charsets not listed here.
int charsetCodePage(int charset)
{
    switch (charset) {
    case 238:
        return 1250;
    case 204:
        return 1251;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 163:
        return 1258;
    case 222:
        return 874;
    default:
        return 0;
    }
}

// On false, style is left as it was, so callers must test the result before using it. The numbers
// also serve the older \pn numbering, which word() translates to them.
bool listStyleOf(int nfc, QTextListFormat::Style &style)
{
    switch (nfc) {
    case 0:
        style = QTextListFormat::ListDecimal;
        return true;
    case 1:
        style = QTextListFormat::ListUpperRoman;
        return true;
    case 2:
        style = QTextListFormat::ListLowerRoman;
        return true;
    case 3:
        style = QTextListFormat::ListUpperAlpha;
        return true;
    case 4:
        style = QTextListFormat::ListLowerAlpha;
        return true;
    case 23:
        style = QTextListFormat::ListDisc;
        return true;
    default:
        return false;
    }
}

Word wordOf(std::string_view name)
{
    const auto it = words().find(name);
    return it == words().end() ? Word::Unknown : it->second;
}

namespace {

// Negative values are kept within the same bound, since indents and shape frames may be negative:
// -40000 becomes -31680.
int clampTwips(int value)
{
    return std::clamp(value, -maxTwips, maxTwips);
}

} // namespace

void Parser::word(Word w, bool hasParam, int param)
{
    if (w != Word::U)
        flush();
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    // The mark belongs to the first word after \*, so it is cleared even when that word does not
    // use it.
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    // Nothing below pushes or pops a group, so the reference stays good, and after setDest st.dest
    // is already the new destination.
    State &st = state();
    // Taken before a case calls setDest, so it tells whether the word stood in text.
    const bool inText = textDest();
    // \b and \b1 switch on, \b0 switches off.
    const auto on = [&] { return !hasParam || param != 0; };
    switch (w) {
    case Word::Unknown:
        // An unknown destination of the \* kind carries nothing this reader shows.
        if (ignorable)
            setDest(Dest::Skip);
        break;
    case Word::SkipDest:
        setDest(Dest::Skip);
        break;
    case Word::Header:
    case Word::Footer:
    case Word::HeaderFirst:
    case Word::FooterFirst:
        // Not shown, but kept for printing and a save; not those of a table of page styles,
        // which office programs write besides the document's own.
        setDest(Dest::Skip);
        // The group's source is copied when it closes, in closeDestination. Parts count from 1
        // there, as 0 means none: Footer, 1 in PagePart, is stored as 2.
        if (inText)
            st.keep = 1
                      + (w == Word::Header        ? PagePart::Header
                         : w == Word::Footer      ? PagePart::Footer
                         : w == Word::HeaderFirst ? PagePart::FirstHeader
                                                  : PagePart::FirstFooter);
        break;
    case Word::TitlePg:
        if (inText && !m_firstSectionEnded)
            titlePage = on();
        break;
    case Word::PaperWSection:
    case Word::PaperHSection:
    case Word::MargLSection:
    case Word::MargRSection:
    case Word::MargTSection:
    case Word::MargBSection:
        // The enumerators stand in the order of the array, so MargLSection lands in element 2;
        // reordering either breaks this. The page setup case below relies on the same order.
        if (inText && hasParam && !m_firstSectionEnded)
            sectionPageSetup[std::size_t(int(w) - int(Word::PaperWSection))]
                = std::clamp(param, 0, maxTwips);
        break;
    case Word::PaperW:
    case Word::PaperH:
    case Word::MargL:
    case Word::MargR:
    case Word::MargT:
    case Word::MargB:
    case Word::HeaderY:
    case Word::FooterY:
        if (inText && hasParam)
            pageSetup[std::size_t(int(w) - int(Word::PaperW))] = std::clamp(param, 0, maxTwips);
        break;
    // The group keeps the surrounding destination. Being known, the word also saves a "{\*\shppict
    // ...}" group from the skip that \* brings to unknown ones.
    case Word::Transparent:
        break;
    case Word::FontTable:
        setDest(Dest::FontTable);
        break;
    case Word::ColorTable:
        setDest(Dest::ColorTable);
        break;
    case Word::Shp:
        if (inText) {
            st.inShape = true;
            m_shapeFrame = {};
            m_shapeProperty.clear();
            m_shapePictureRead = false;
        }
        break;
    case Word::ShpInst:
        setDest(st.inShape && inText ? Dest::ShapeInstruction : Dest::Skip);
        break;
    // Otherwise the destination stays as it is, and the result is read as ordinary text and
    // pictures.
    case Word::ShpRslt:
        // What the shape looks like for readers without shapes: the picture, when it was
        // read from the shape's properties already.
        if (m_shapePictureRead || !inText)
            setDest(Dest::Skip);
        break;
    case Word::Sn:
        setDest(st.dest == Dest::ShapeInstruction ? Dest::ShapeName : Dest::Skip);
        // The name stays after its group closes, because the \pict that carries the value comes
        // later and checks it.
        m_shapeProperty.clear();
        break;
    case Word::ShpLeft:
    case Word::ShpTop:
    case Word::ShpRight:
    case Word::ShpBottom:
        if (st.inShape)
            m_shapeFrame[std::size_t(int(w) - int(Word::ShpLeft))] = clampTwips(param);
        break;
    case Word::ChPgn:
        if (st.dest == Dest::Text) {
            // A copy carries the page mark, so text after the number is not part of the field. The
            // "1" is text that stands for the number.
            CharState page = st.chr;
            page.pageField = 1;
            m_builder.text(QStringLiteral("1"), page, st.par);
        }
        break;
    case Word::Pict:
        // A shape's picture is its "pib" property.
        if (st.dest == Dest::ShapeInstruction && m_shapeProperty == "pib" && !m_shapePictureRead) {
            setDest(Dest::Picture);
            // Sizes, scale, kind and bytes of the picture before must not leak into this one.
            m_picture = Picture();
            break;
        }
        if (st.dest == Dest::Picture || !inText) {
            setDest(Dest::Skip);
            break;
        }
        setDest(Dest::Picture);
        m_picture = Picture();
        break;
    case Word::Field:
        if (inText) {
            // The index, not a pointer, goes into the state, because a nested field can make the
            // vector move its strings. The instruction and result groups inherit it and so meet in
            // the same entry.
            m_fields.emplace_back();
            st.field = int(m_fields.size()) - 1;
        }
        break;
    case Word::FldInst:
        setDest(st.field >= 0 && inText ? Dest::FieldInstruction : Dest::Skip);
        break;
    case Word::FldRslt:
        // The instruction has to come before the result. Its link and page kind are set on this
        // group's formats and end with the group; the text itself is read as usual.
        if (st.field >= 0 && inText) {
            const std::string &instruction = m_fields[std::size_t(st.field)];
            st.chr.href = hyperlinkTarget(instruction);
            st.chr.pageField = pageFieldOf(instruction);
        }
        break;
    case Word::ListTable:
        setDest(Dest::ListTable);
        break;
    case Word::List:
        // List table, list and level are nested destinations, and the end of a group does its
        // part: a level adds its kind, a list stores its kinds under the id.
        if (st.dest == Dest::ListTable) {
            setDest(Dest::List);
            m_currentLevels.clear();
            m_currentListId = 0;
        }
        break;
    case Word::ListLevel:
        if (st.dest == Dest::List) {
            setDest(Dest::ListLevel);
            m_levelNfc = -1;
        }
        break;
    case Word::ListOverride:
        setDest(Dest::ListOverride);
        m_overrideListId = 0;
        m_overrideLs = 0;
        break;
    case Word::ListText:
    case Word::PnText:
        if (inText) {
            // The marker's text still goes to the builder, between listTextBegins and the
            // listTextEnds of closeDestination; closeGroup flushes before that, so the last of it
            // falls inside.
            setDest(Dest::ListText);
            m_builder.listTextBegins();
        } else {
            setDest(Dest::Skip);
        }
        break;
    case Word::Pn:
        setDest(inText ? Dest::Numbering : Dest::Skip);
        m_numberingKind = -1;
        break;
    case Word::Ansi:
        m_ansiCodePage = 1252;
        break;
    case Word::AnsiCpg:
        m_ansiCodePage = param > 0 && param < 65536 ? param : 1252;
        break;
    case Word::Mac:
        m_ansiCodePage = 10000;
        break;
    case Word::Pc:
        m_ansiCodePage = 437;
        break;
    case Word::Pca:
        m_ansiCodePage = 850;
        break;
    case Word::Deff:
        m_defaultFont = std::max(0, param);
        m_builder.setFonts(&m_fontNames, m_defaultFont);
        break;
    case Word::Uc:
        st.uc = std::clamp(param, 0, 16);
        break;
    case Word::U: {
        const int unit = param < 0 ? param + 65536 : param;
        if (unit > 0 && unit < 65536)
            addText(QString(QChar(char16_t(unit))));
        // The fallback comes after the word, so it is counted off later by textRun, controlSymbol
        // and word(). It is skipped even when the number gave no character.
        m_skip = st.uc;
        break;
    }
    case Word::Bin: {
        // Raw bytes start at m_pos, as controlWord has taken the one space after the number. The
        // length is cut to what the input still holds.
        const std::size_t length
            = std::min<std::size_t>(std::size_t(std::max(0, param)), m_data.size() - m_pos);
        if (st.dest == Dest::Picture) {
            // Cannot wrap below zero: the hex reader and the append below both keep the bytes
            // within the limit.
            const std::size_t room = m_limits.maxPictureBytes - m_picture.bytes.size();
            m_picture.tooLarge = m_picture.tooLarge || length > room;
            m_picture.bytes.append(m_data.substr(m_pos, std::min(length, room)));
        }
        // Done in any destination, since a brace among the raw bytes must not be read as syntax.
        m_pos += length;
        break;
    }
    case Word::F:
        if (st.dest == Dest::FontTable) {
            // The name collected so far belongs to the old m_fontNumber, so it is stored before
            // the number changes.
            finishFontName();
            m_fontNumber = std::clamp(param, 0, 32767);
            m_fontCharset = 0;
        } else {
            st.chr.font = std::clamp(param, 0, 32767);
        }
        break;
    case Word::FCharset:
        if (st.dest == Dest::FontTable)
            m_fontCharset = param;
        break;
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        if (st.dest == Dest::ColorTable) {
            (w == Word::Red     ? m_red
             : w == Word::Green ? m_green
                                : m_blue)
                = std::clamp(param, 0, 255);
            // Tells a written black, such as \red0, from an entry with no components, which
            // becomes an invalid colour.
            m_colorSet = true;
        }
        break;
    case Word::B:
        st.chr.bold = on();
        break;
    case Word::I:
        st.chr.italic = on();
        break;
    case Word::Ul:
        st.chr.underline = on();
        break;
    case Word::UlNone:
        st.chr.underline = false;
        break;
    case Word::Strike:
        st.chr.strike = on();
        break;
    case Word::Fs:
        // Half-points: 24 is 12 points, used when no number is given, and the range is 1 to 1638
        // points.
        st.chr.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24;
        break;
    case Word::Cf:
        st.chr.foreground = std::clamp(param, 0, 65535);
        break;
    case Word::Highlight:
    case Word::Cb:
        st.chr.background = std::clamp(param, 0, 65535);
        break;
    case Word::Super:
        st.chr.vertical = 1;
        break;
    case Word::Sub:
        st.chr.vertical = 2;
        break;
    case Word::NoSuperSub:
        st.chr.vertical = 0;
        break;
    case Word::Up:
        st.chr.vertical = on() ? 1 : 0;
        break;
    case Word::Dn:
        st.chr.vertical = on() ? 2 : 0;
        break;
    case Word::Plain: {
        // A field's result keeps its field.
        const QString href = st.chr.href;
        const int pageField = st.chr.pageField;
        st.chr = CharState();
        st.chr.href = href;
        st.chr.pageField = pageField;
        break;
    }
    case Word::Pard:
        // Replaces the whole paragraph state, the table and list fields included, not just the
        // indents.
        st.par = ParState();
        break;
    case Word::Ql:
        st.par.alignment = Qt::AlignLeft;
        break;
    case Word::Qc:
        st.par.alignment = Qt::AlignHCenter;
        break;
    case Word::Qr:
        st.par.alignment = Qt::AlignRight;
        break;
    case Word::Qj:
        st.par.alignment = Qt::AlignJustify;
        break;
    case Word::Li:
        st.par.left = clampTwips(param);
        break;
    case Word::Ri:
        st.par.right = clampTwips(param);
        break;
    case Word::Fi:
        st.par.first = clampTwips(param);
        break;
    case Word::Sb:
        st.par.before = clampTwips(param);
        break;
    case Word::Sa:
        st.par.after = clampTwips(param);
        break;
    case Word::Par:
        if (st.dest == Dest::Text)
            m_builder.paragraph(st.par);
        break;
    case Word::Sect:
        if (st.dest == Dest::Text) {
            m_builder.paragraph(st.par);
            m_builder.sectionEnds();
            // From here \titlepg and the first section's own paper and margin words no longer
            // count.
            m_firstSectionEnded = true;
        }
        break;
    case Word::Sectd:
    case Word::SbkPage:
        m_builder.setSectionBreak(true);
        break;
    case Word::SbkNone:
        m_builder.setSectionBreak(false);
        break;
    case Word::PageBb:
        st.par.pageBreakBefore = on();
        break;
    case Word::Line:
        if (st.dest == Dest::Text)
            m_builder.lineBreak(st.chr, st.par);
        break;
    case Word::Tab:
        addText(QStringLiteral("\t"));
        break;
    case Word::Page:
        if (st.dest == Dest::Text)
            m_builder.pageBreak(st.par);
        break;
    case Word::Trowd:
        m_rowDef.clear();
        m_rowLeft = 0;
        m_cellDraft = CellDef();
        m_borderSide = -1;
        m_builder.setRowDefinition(m_rowDef);
        break;
    case Word::TrLeft:
        // Must come before the row's \cellx words, which subtract it.
        m_rowLeft = clampTwips(param);
        break;
    case Word::Cellx:
        // Past 64 columns the cell is dropped, but the draft is still reset below so its
        // properties do not run into the next one.
        if (int(m_rowDef.size()) < maxColumns) {
            // Edges count from the row's left edge: a row LibreOffice moves left by its cell
            // gap (\trleft-108) keeps its first column's width.
            m_cellDraft.right = clampTwips(clampTwips(param) - m_rowLeft);
            // With \trleft-108, \cellx2000 has become 2108 here.
            m_rowDef.push_back(m_cellDraft);
            m_builder.setRowDefinition(m_rowDef);
        }
        m_cellDraft = CellDef();
        m_borderSide = -1;
        break;
    case Word::ClBrdrL:
    case Word::ClBrdrT:
    case Word::ClBrdrR:
    case Word::ClBrdrB:
        // Sides run left, top, right, bottom; the \brdr words that follow apply to the one chosen
        // here.
        m_borderSide = w == Word::ClBrdrL ? 0 : w == Word::ClBrdrT ? 1 : w == Word::ClBrdrR ? 2 : 3;
        // A border kind follows; its width defaults to one pixel.
        m_cellDraft.border[std::size_t(m_borderSide)] = 15;
        break;
    case Word::OtherBorder:
        // Keeps the \brdr words of a paragraph or row border off the cell's last side.
        m_borderSide = -1;
        break;
    case Word::BrdrW:
        if (m_borderSide >= 0)
            m_cellDraft.border[std::size_t(m_borderSide)] = std::clamp(param, 0, 255);
        break;
    case Word::BrdrCf:
        if (m_borderSide >= 0)
            m_cellDraft.borderColor[std::size_t(m_borderSide)] = std::clamp(param, 0, 65535);
        break;
    case Word::BrdrNone:
        if (m_borderSide >= 0)
            m_cellDraft.border[std::size_t(m_borderSide)] = -1;
        break;
    case Word::ClCbPat:
        m_cellDraft.shading = std::clamp(param, 0, 65535);
        break;
    case Word::ClMgf:
        m_cellDraft.mergeFirst = true;
        break;
    case Word::ClMrg:
        m_cellDraft.mergeNext = true;
        break;
    case Word::ClVmgf:
        m_cellDraft.vmergeFirst = true;
        break;
    case Word::ClVmrg:
        m_cellDraft.vmergeNext = true;
        break;
    case Word::Intbl:
        st.par.inTable = true;
        break;
    case Word::Cell:
        if (st.dest == Dest::Text)
            m_builder.cell(st.par);
        break;
    case Word::Row:
        // m_rowDef is not cleared here, so a row without a \trowd of its own passes the last
        // definition again.
        if (st.dest == Dest::Text)
            m_builder.row(m_rowDef);
        break;
    case Word::PngBlip:
    case Word::JpegBlip:
    case Word::OtherBlip:
        // OtherBlip sticks: once a kind that cannot be read is named, a later PNG or JPEG word
        // does not replace it.
        if (st.dest == Dest::Picture && m_picture.kind != Word::OtherBlip)
            m_picture.kind = w;
        break;
    case Word::PicW:
        m_picture.width = std::clamp(param, 0, 100000);
        break;
    case Word::PicH:
        m_picture.height = std::clamp(param, 0, 100000);
        break;
    case Word::PicWGoal:
        m_picture.goalWidth = std::clamp(param, 0, 10 * maxTwips);
        break;
    case Word::PicHGoal:
        m_picture.goalHeight = std::clamp(param, 0, 10 * maxTwips);
        break;
    case Word::PicScaleX:
        // In percent. The lower bound of 1 matters, as finishPicture divides by the scale for
        // shapes.
        m_picture.scaleX = std::clamp(param, 1, 1000);
        break;
    case Word::PicScaleY:
        m_picture.scaleY = std::clamp(param, 1, 1000);
        break;
    case Word::Ls:
        st.par.list = std::clamp(param, 0, 32767);
        break;
    case Word::Ilvl:
        st.par.level = std::clamp(param, 0, 8);
        break;
    case Word::ListId:
        // Inside a list this is its own id, inside an override the id of the list it refers to.
        if (st.dest == Dest::List)
            m_currentListId = param;
        else if (st.dest == Dest::ListOverride)
            m_overrideListId = param;
        break;
    case Word::LevelNfc:
        if (st.dest == Dest::ListLevel)
            m_levelNfc = param;
        break;
    case Word::PnLvlBlt:
        // 23 is the bullet kind of listStyleOf. \pnlvlbody and \pndec do not replace it, the roman
        // and letter words do.
        if (st.dest == Dest::Numbering)
            m_numberingKind = 23;
        break;
    case Word::PnLvlBody:
    case Word::PnDec:
        if (st.dest == Dest::Numbering && m_numberingKind != 23)
            m_numberingKind = 0;
        break;
    case Word::PnUcRm:
    case Word::PnLcRm:
    case Word::PnUcLtr:
    case Word::PnLcLtr:
        if (st.dest == Dest::Numbering)
            m_numberingKind = w == Word::PnUcRm    ? 1
                              : w == Word::PnLcRm  ? 2
                              : w == Word::PnUcLtr ? 3
                                                   : 4;
        break;
    case Word::EmDash:
        addText(QString(QChar(0x2014)));
        break;
    case Word::EnDash:
        addText(QString(QChar(0x2013)));
        break;
    case Word::Bullet:
        addText(QString(QChar(0x2022)));
        break;
    case Word::LQuote:
        addText(QString(QChar(0x2018)));
        break;
    case Word::RQuote:
        addText(QString(QChar(0x2019)));
        break;
    case Word::LDblQuote:
        addText(QString(QChar(0x201C)));
        break;
    case Word::RDblQuote:
        addText(QString(QChar(0x201D)));
        break;
    }
    // The \ls case has also set the group's paragraph, which ends with the group; closeDestination
    // needs the number in m_overrideLs, where 0 means none.
    if (w == Word::Ls && st.dest == Dest::ListOverride)
        m_overrideLs = std::max(0, param);
}

// Runs at ";", at the next \f and at the end of the table. The name is taken and cleared first, so
// a repeated call for the same font finds it empty and changes nothing. "{\f1\fcharset204 Arial;}"
// stores "Arial" and code page 1251 under 1.
void Parser::finishFontName()
{
    std::string name = m_fontName;
    m_fontName.clear();
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    // Fonts beyond the table's bound are dropped; their text takes the default font.
    constexpr qsizetype maxFonts = 65536;
    if (name.empty() || (m_fontNames.size() >= maxFonts && !m_fontNames.contains(m_fontNumber)))
        return;
    m_fontNames.insert(m_fontNumber, Cp1252::toQString(name));
    m_fontCodePages.insert(m_fontNumber, charsetCodePage(m_fontCharset));
    m_builder.forgetFormats();
}

// Runs after the picture's group was popped, so state() is the group around it and gives the
// formats and the shape. Kinds without a reader end silently; other failures set droppedPicture.
void Parser::finishPicture()
{
    Picture &p = m_picture;
    if (p.kind != Word::PngBlip && p.kind != Word::JpegBlip) {
        // Metafiles and device bitmaps have no reader here; they are left out without text.
        return;
    }
    // Refers to p.bytes without copying, so they must stay unchanged until the reader is done.
    QByteArray data = QByteArray::fromRawData(p.bytes.data(), qsizetype(p.bytes.size()));
    if (!picture::CheckPictureBytes(data)) {
        droppedPicture = true;
        return;
    }
    QBuffer buffer(&data);
    QImageReader reader(&buffer, p.kind == Word::PngBlip ? "PNG" : "JPEG");
    // The header's size bounds the pixels before any are decoded.
    const QSize pixels = reader.size();
    // Four bytes are reckoned per pixel: 1000 by 500 comes to 2,000,000. The sizes are widened
    // before the product, which could overflow an int.
    const std::size_t decoded
        = std::size_t(std::max(0, pixels.width())) * std::size_t(std::max(0, pixels.height())) * 4;
    QImage image;
    // The same limit bounds the bytes and the decoded pixels of one picture, a second the pixels
    // of the pictures together. Data cut short at the limit is not decoded.
    if (!p.tooLarge && pixels.isValid() && decoded <= m_limits.maxPictureBytes
        && m_pictureBytesRead + decoded <= m_limits.maxAllPictureBytes) {
        image = reader.read();
    }
    if (image.isNull()) {
        droppedPicture = true;
        return;
    }
    m_pictureBytesRead += decoded;
    // Goal sizes are in twips; without them the picture keeps its pixel size.
    qreal width = p.goalWidth > 0 ? p.goalWidth / 15.0 : image.width();
    // 15 twips make a pixel: a goal of 1440 gives 96. Width and height are decided separately.
    qreal height = p.goalHeight > 0 ? p.goalHeight / 15.0 : image.height();
    if (state().inShape) {
        // A shape's picture fills the shape's frame; it is placed inline at its anchor.
        m_shapePictureRead = true;
        const auto &f = m_shapeFrame;
        // A frame without a positive width and height is ignored, and the size above stays.
        if (f[2] > f[0] && f[3] > f[1]) {
            // Divided by the scale because the call below multiplies by it again: 3000 twips are
            // 200 pixels, at 50 percent 400 here and 200 in the end.
            width = (f[2] - f[0]) / 15.0 * 100.0 / p.scaleX;
            height = (f[3] - f[1]) / 15.0 * 100.0 / p.scaleY;
        }
    }
    m_builder.picture(image,
                      QByteArrayView(p.bytes.data(), qsizetype(p.bytes.size())),
                      QSizeF(width * p.scaleX / 100.0, height * p.scaleY / 100.0),
                      state().chr,
                      state().par);
    p.bytes = std::string();
}

// Compares the first word as a whole, in upper or lower case: "PAGE \* MERGEFORMAT" gives 1,
// PAGEREF gives 0.
int pageFieldOf(std::string_view instruction)
{
    const QString text = Cp1252::toQString(instruction).trimmed();
    const QString name = text.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    return name == QLatin1String("PAGE") ? 1 : name == QLatin1String("NUMPAGES") ? 2 : 0;
}

// HYPERLINK "a.htm" \l "top" gives a.htm#top, and with the \l part alone #top. The instruction
// arrives with its doubled backslashes already made single by controlSymbol.
QString hyperlinkTarget(std::string_view instruction)
{
    const QString text = Cp1252::toQString(instruction).trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString rest = text.mid(9).trimmed();
    QString anchor;
    // Switches: \l "name" is a place in the target, the others only change how it opens.
    const auto quoted = [](const QString &s, qsizetype from) -> QString {
        const qsizetype open = s.indexOf(u'"', from);
        if (open < 0)
            return {};
        // Without a closing quote the text runs to the end.
        const qsizetype close = s.indexOf(u'"', open + 1);
        return s.mid(open + 1, close < 0 ? -1 : close - open - 1);
    };
    const qsizetype local = rest.indexOf(QLatin1String("\\l"));
    if (local >= 0) {
        anchor = quoted(rest, local);
        rest = rest.left(local).trimmed();
    }
    QString target = rest.startsWith(u'"') ? quoted(rest, 0) : rest.section(u' ', 0, 0);
    // Without an address the first word may be another switch such as \o, which is no target.
    if (target.startsWith(u'\\'))
        target.clear();
    if (!anchor.isEmpty())
        target += u'#' + anchor;
    return target;
}

} // namespace platform::rtf
