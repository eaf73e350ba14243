/*
 * Turns a grid's columns into a component tree with one "Columns" collection, and builds columns
 * from such a tree. Write leaves out most values that are unassigned or at their default, so Read
 * depends on a newly added column starting with those same defaults. Both directions share the
 * name tables below, and a property added to Write needs its branch in readProperty, or it is
 * silently skipped on loading. Conversion errors travel as ComponentStreamError up to Read, which
 * gives up the column concerned and goes on with the next.
 */
#include "controls/dbgrid/ColumnsWrapper.h"

#include "controls/dbgrid/DBGridColumns.h"
#include "platform/Logging.h"
#include "platform/paint/CanvasColors.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QMenu>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

using platform::ComponentItem;
using platform::ComponentProperty;
using platform::ComponentStreamError;
using platform::ComponentValue;
using platform::ComponentValueType;

namespace {

// Identifier tables of the enumerations that the stream names.
constexpr std::array<const char *, 3> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};
// The position in these tables is the enumeration's value: ident() looks a name up by value and
// identOf() returns the position, which is then cast. An entry may move only together with its
// enumerator, or stored layouts change their meaning.
constexpr std::array<const char *, 3> kButtonStyles = {"cbsAuto", "cbsEllipsis", "cbsNone"};
constexpr std::array<const char *, 3> kIndexStyles = {"idxNone", "idxAscending", "idxDescending"};
constexpr std::array<const char *, 12> kImeModes = {"imDisable",
                                                    "imClose",
                                                    "imOpen",
                                                    "imDontCare",
                                                    "imSAlpha",
                                                    "imAlpha",
                                                    "imHira",
                                                    "imSKata",
                                                    "imKata",
                                                    "imChinese",
                                                    "imSHanguel",
                                                    "imHanguel"};
// Here the position is a bit number in the font's style mask: fsBold is 1, fsItalic 2, fsUnderline
// 4 and fsStrikeOut 8, so bold and underlined is 5.
constexpr std::array<const char *, 4> kFontStyles
    = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Character set numbers have gaps (2 is followed by 77), so they are kept as pairs and searched
// instead of being indexed.
struct Charset
{
    int value;
    const char *name;
};
constexpr std::array<Charset, 19> kCharsets = {{{0, "ANSI_CHARSET"},
                                                {1, "DEFAULT_CHARSET"},
                                                {2, "SYMBOL_CHARSET"},
                                                {77, "MAC_CHARSET"},
                                                {128, "SHIFTJIS_CHARSET"},
                                                {129, "HANGEUL_CHARSET"},
                                                {130, "JOHAB_CHARSET"},
                                                {134, "GB2312_CHARSET"},
                                                {136, "CHINESEBIG5_CHARSET"},
                                                {161, "GREEK_CHARSET"},
                                                {162, "TURKISH_CHARSET"},
                                                {163, "VIETNAMESE_CHARSET"},
                                                {177, "HEBREW_CHARSET"},
                                                {178, "ARABIC_CHARSET"},
                                                {186, "BALTIC_CHARSET"},
                                                {204, "RUSSIAN_CHARSET"},
                                                {222, "THAI_CHARSET"},
                                                {238, "EASTEUROPE_CHARSET"},
                                                {255, "OEM_CHARSET"}}};

// A negative value becomes a huge index in the unsigned cast, so one comparison catches both ends;
// a value outside the table is written as the first name.
template<std::size_t N>
ComponentValue ident(const std::array<const char *, N> &table, int value)
{
    const auto index = static_cast<std::size_t>(value);
    return ComponentValue::identifier(index < N ? table[index] : table[0]);
}

// A color with a known name is stored by that name, another one as its number; colorOf accepts
// both forms.
ComponentValue colorValue(platform::TColor color)
{
    if (const auto name = platform::ColorToIdent(color))
        return ComponentValue::identifier(*name);
    return ComponentValue::integer(color);
}

void add(std::vector<ComponentProperty> &props, std::string name, ComponentValue value)
{
    props.push_back(ComponentProperty{std::move(name), std::move(value)});
}

// Writes the five font properties together, whether or not single ones match a default, so the
// stored font is complete. `prefix` is "Font." or "Title.Font.", the same strings readProperty
// tests for.
void writeFont(std::vector<ComponentProperty> &props,
               const std::string &prefix,
               const platform::Font &font)
{
    // Stays in place when the font's number is not in the table, so such a character set is not
    // kept across saving and loading.
    std::string charset = "DEFAULT_CHARSET";
    for (const Charset &c : kCharsets)
        if (c.value == font.Charset())
            charset = c.name;
    add(props, prefix + "Charset", ComponentValue::identifier(charset));
    add(props, prefix + "Color", colorValue(font.Color()));
    add(props, prefix + "Height", ComponentValue::integer(font.Height()));
    add(props, prefix + "Name", ComponentValue::text(font.Name()));
    std::vector<std::string> styles;
    for (std::size_t i = 0; i < kFontStyles.size(); ++i)
        if (font.Style() & (1u << i))
            styles.emplace_back(kFontStyles[i]);
    add(props, prefix + "Style", ComponentValue::set(std::move(styles)));
}

// ---- reading

[[noreturn]] void badValue(const ComponentProperty &prop)
{
    // The escape is the single Cp1252 byte of the umlaut; it ends before the "l", which is no
    // hexadecimal digit. The property's name is put in so that the log shows which value broke the
    // column.
    throw ComponentStreamError("Ung\xFCltiger Eigenschaftswert: " + prop.name);
}

std::int64_t integerOf(const ComponentProperty &prop)
{
    const auto value = prop.value.toInteger();
    if (!value)
        badValue(prop);
    return *value;
}

// The stream's integers have 64 bits. A value such as 3000000000 is refused here, as a plain cast
// would change it.
int intOf(const ComponentProperty &prop)
{
    const std::int64_t value = integerOf(prop);
    if (value < INT32_MIN || value > INT32_MAX)
        badValue(prop);
    return static_cast<int>(value);
}

// A width as the grid can use it; the number of widths clamped is counted for the log.
int widthOf(const ComponentProperty &prop, int &clamped)
{
    // A value that is no integer still throws and costs the column; only a number out of range is
    // repaired.
    const std::int64_t value = integerOf(prop);
    // A stored -1 becomes 0 and counts as clamped, while a width equal to either limit passes
    // unchanged and uncounted.
    const std::int64_t sane = std::clamp<std::int64_t>(value, 0, kMaxLayoutColumnWidth);
    if (sane != value)
        ++clamped;
    return static_cast<int>(sane);
}

bool boolOf(const ComponentProperty &prop)
{
    const auto value = prop.value.toBoolean();
    if (!value)
        badValue(prop);
    return *value;
}

std::string textOf(const ComponentProperty &prop)
{
    const auto value = prop.value.toText();
    if (!value)
        badValue(prop);
    return *value;
}

// The reverse of ident(), but strict: with kAlignments both "taCenter" and the number 2 give 2,
// while an unknown name or the number 3 throws. Names are compared with exact case.
template<std::size_t N>
int identOf(const ComponentProperty &prop, const std::array<const char *, N> &table)
{
    const auto name = prop.value.toIdentifier();
    if (name) {
        for (std::size_t i = 0; i < N; ++i)
            if (*name == table[i])
                return static_cast<int>(i);
    } else if (prop.value.isInteger()) {
        // The range is tested in 64 bits before the cast, so a large number cannot wrap round into
        // a valid position.
        const std::int64_t value = *prop.value.toInteger();
        if (value >= 0 && value < static_cast<std::int64_t>(N))
            return static_cast<int>(value);
    }
    // badValue does not return, which is why the function can end without a return statement.
    badValue(prop);
}

// An unknown color name is an error and is not tried as a number.
platform::TColor colorOf(const ComponentProperty &prop)
{
    if (const auto name = prop.value.toIdentifier()) {
        if (const auto color = platform::IdentToColor(*name))
            return *color;
        badValue(prop);
    }
    return static_cast<platform::TColor>(integerOf(prop));
}

// Sets one font property; false when the name is no font property.
bool readFont(platform::Font &font, std::string_view name, const ComponentProperty &prop)
{
    if (name == "Charset") {
        // A name must be in the table, but a number is taken even if the table lacks it.
        if (const auto id = prop.value.toIdentifier()) {
            for (const Charset &c : kCharsets)
                if (*id == c.name) {
                    font.setCharset(c.value);
                    return true;
                }
            badValue(prop);
        }
        font.setCharset(intOf(prop));
    } else if (name == "Color") {
        font.setColor(colorOf(prop));
    } else if (name == "Height") {
        font.setHeight(intOf(prop));
    } else if (name == "Size") {
        // writeFont stores only the height; a size is understood as well when a layout holds one.
        font.setSize(intOf(prop));
    } else if (name == "Name") {
        font.setName(textOf(prop));
    } else if (name == "Style") {
        // The value must be a set, but unknown elements in it are ignored. The mask starts at 0,
        // so an empty set clears the styles the font had before.
        if (prop.value.type() != ComponentValueType::Set)
            badValue(prop);
        unsigned style = 0;
        for (const std::string &element : prop.value.setElements())
            for (std::size_t i = 0; i < kFontStyles.size(); ++i)
                if (element == kFontStyles[i])
                    style |= 1u << i;
        font.setStyle(style);
    } else {
        return false;
    }
    return true;
}

// Applies one stored property to the column. A bad value throws and may leave the column with the
// properties set before it, so the caller has to discard the column.
void readProperty(TColumn &column, const ComponentProperty &prop, int &clamped)
{
    const std::string &name = prop.name;
    // Comparing from position 0 is valid for names shorter than the prefix too; they simply do not
    // match.
    auto startsWith
        = [&](std::string_view prefix) { return name.compare(0, prefix.size(), prefix) == 0; };
    if (startsWith("Title.Font.")) {
        // The font is changed in a local object and handed back through setFont, so the column's
        // own setter sees the change. With an unknown font property setFont is not called. The 11
        // is the length of "Title.Font.", leaving for example "Height".
        platform::Font font = column.Title().Font();
        if (readFont(font, std::string_view(name).substr(11), prop))
            column.Title().setFont(font);
    } else if (startsWith("Font.")) {
        platform::Font font = column.Font();
        // Here 5 is the length of "Font.". A title font does not reach this branch, as its name
        // starts with "Title.".
        if (readFont(font, std::string_view(name).substr(5), prop))
            column.setFont(font);
    } else if (name == "Title.Caption") {
        column.Title().setCaption(textOf(prop));
    } else if (name == "Title.Color") {
        column.Title().setColor(colorOf(prop));
    } else if (name == "Title.Alignment") {
        column.Title().setAlignment(static_cast<TAlignment>(identOf(prop, kAlignments)));
    } else if (name == "FieldName") {
        column.setFieldName(textOf(prop));
    } else if (name == "Width") {
        column.SetWidth(widthOf(prop, clamped));
    } else if (name == "Visible") {
        column.setVisible(boolOf(prop));
    } else if (name == "Alignment") {
        column.SetAlignment(static_cast<TAlignment>(identOf(prop, kAlignments)));
    } else if (name == "ButtonStyle") {
        column.setButtonStyle(static_cast<TColumnButtonStyle>(identOf(prop, kButtonStyles)));
    } else if (name == "Color") {
        column.setColor(colorOf(prop));
    } else if (name == "DropDownRows") {
        column.setDropDownRows(static_cast<std::uint32_t>(integerOf(prop)));
    } else if (name == "Expanded") {
        column.setExpanded(boolOf(prop));
    } else if (name == "ImeMode") {
        column.SetImeMode(identOf(prop, kImeModes));
    } else if (name == "ImeName") {
        column.SetImeName(textOf(prop));
    } else if (name == "PickList.Strings") {
        // The pick list is collected completely before it is set, so one entry that is no text
        // fails the column without a half-filled list having been passed on.
        if (prop.value.type() != ComponentValueType::List)
            badValue(prop);
        std::vector<std::string> lines;
        for (const ComponentValue &line : prop.value.listValues()) {
            const auto text = line.toText();
            if (!text)
                badValue(prop);
            lines.push_back(*text);
        }
        column.setPickList(&lines);
    } else if (name == "ReadOnly") {
        column.SetReadOnly(boolOf(prop));
    } else if (name == "FocusWidth") {
        column.SetFocusWidth(widthOf(prop, clamped));
    } else if (name == "IndexStyle") {
        column.setIndexStyle(static_cast<TColumnIndexStyle>(identOf(prop, kIndexStyles)));
    } else if (name == "Indexed") {
        column.setIndexed(boolOf(prop));
    } else if (name == "ItemIndex") {
        column.setItemIndex(intOf(prop));
    } else if (name == "DisplayFormat") {
        column.setDisplayFormat(textOf(prop));
    } else if (name == "Tag") {
        column.setTag(intOf(prop));
    } else if (name == "Resize") {
        column.setResize(boolOf(prop));
    } else if (name == "Comment") {
        column.setComment(textOf(prop));
    } else if (name == "WordBreak") {
        column.setWordBreak(boolOf(prop));
    }
    // Anything else (a popup menu reference, properties of newer versions) is skipped.
}

} // namespace

// Builds the tree from the columns in their current order and does not change them. A property is
// left out when a new column would have the value anyway; FocusWidth and WordBreak are written for
// each column.
platform::Component TColumnsWrapper_::Write(TDBGridColumns &columns)
{
    std::vector<ComponentItem> items;
    for (int i = 0; i < columns.Count(); ++i) {
        TColumn &column = *columns.Items(i);
        // A bit mask of the values set on the column itself. Without its bit a value is not
        // stored, so after loading it is again left to the column's default.
        const TColumnValues assigned = column.AssignedValues();
        std::vector<ComponentProperty> props;
        if (assigned & apAlignment)
            add(props, "Alignment", ident(kAlignments, column.Alignment()));
        // Leaving out cbsAuto, and 7 for DropDownRows below, is correct only while new columns
        // start with these values; a changed start value would alter columns loaded from existing
        // layouts.
        if (column.ButtonStyle() != cbsAuto)
            add(props, "ButtonStyle", ident(kButtonStyles, column.ButtonStyle()));
        // An assigned color equal to the default is left out, so it comes back as unassigned.
        // Alignment and the fonts are stored once assigned, without this comparison.
        if ((assigned & apColor) && column.Color() != column.DefaultColor())
            add(props, "Color", colorValue(column.Color()));
        if (column.DropDownRows() != 7)
            add(props, "DropDownRows", ComponentValue::integer(column.DropDownRows()));
        if (column.Expanded())
            add(props, "Expanded", ComponentValue::boolean(true));
        if (!column.FieldName().empty())
            add(props, "FieldName", ComponentValue::text(column.FieldName()));
        if (assigned & apFont)
            writeFont(props, "Font.", column.Font());
        if (assigned & apImeMode)
            add(props, "ImeMode", ident(kImeModes, column.ImeMode()));
        if (assigned & apImeName)
            add(props, "ImeName", ComponentValue::text(column.ImeName()));
        if (column.hasPickList()) {
            std::vector<ComponentValue> lines;
            for (const std::string &line : column.PickList())
                lines.push_back(ComponentValue::text(line));
            add(props, "PickList.Strings", ComponentValue::list(std::move(lines)));
        }
        // The menu is stored as a reference by object name, so a menu without a name has nothing
        // to write.
        if (column.PopupMenu() && !column.PopupMenu()->objectName().isEmpty())
            add(props,
                "PopupMenu",
                ComponentValue::identifier(
                    platform::Cp1252::fromQString(column.PopupMenu()->objectName())));
        if ((assigned & apReadOnly) && column.ReadOnly() != column.DefaultReadOnly())
            add(props, "ReadOnly", ComponentValue::boolean(column.ReadOnly()));
        TColumnTitle &title = column.Title();
        if ((assigned & apTitleAlignment) && title.Alignment() != title.DefaultAlignment())
            add(props, "Title.Alignment", ident(kAlignments, title.Alignment()));
        if ((assigned & apTitleCaption) && title.Caption() != title.DefaultCaption())
            add(props, "Title.Caption", ComponentValue::text(title.Caption()));
        if ((assigned & apTitleColor) && title.Color() != title.DefaultColor())
            add(props, "Title.Color", colorValue(title.Color()));
        if (assigned & apTitleFont)
            writeFont(props, "Title.Font.", title.Font());
        add(props, "FocusWidth", ComponentValue::integer(column.FocusWidth()));
        // A hidden column keeps no width: it reads -1 or 0, which is never a width of its own.
        if ((assigned & apWidth) && column.Showing()) {
            // The width is taken only from a showing column; a hidden one therefore loads with the
            // default width of a new column.
            const int width = column.Width();
            if (width != column.DefaultWidth())
                add(props, "Width", ComponentValue::integer(width));
        }
        // Only the exception is stored: a layout without this property means a visible column.
        // Resize below works the same way, while Expanded and Indexed are stored only when true.
        if (!column.Visible())
            add(props, "Visible", ComponentValue::boolean(false));
        if (column.IndexStyle() != idxNone)
            add(props, "IndexStyle", ident(kIndexStyles, column.IndexStyle()));
        if (column.Indexed())
            add(props, "Indexed", ComponentValue::boolean(true));
        // Only -1 is left out; 0 is a value of its own and has to be stored.
        if (column.ItemIndex() != -1)
            add(props, "ItemIndex", ComponentValue::integer(column.ItemIndex()));
        if (!column.DisplayFormat().empty())
            add(props, "DisplayFormat", ComponentValue::text(column.DisplayFormat()));
        if (column.Tag() != 0)
            add(props, "Tag", ComponentValue::integer(column.Tag()));
        if (!column.Resize())
            add(props, "Resize", ComponentValue::boolean(false));
        if (!column.Comment().empty())
            add(props, "Comment", ComponentValue::text(column.Comment()));
        add(props, "WordBreak", ComponentValue::boolean(column.WordBreak()));
        // The column's place is not stored as a property: the order of the items carries it, and
        // Read adds columns in that order.
        items.push_back(ComponentItem{std::nullopt, std::move(props)});
    }
    platform::Component component;
    component.className = ClassName;
    component.properties.push_back(
        ComponentProperty{"Columns", ComponentValue::collection(std::move(items))});
    return component;
}

// Appends to `columns` without clearing it, so a caller that wants to replace the columns must
// empty it first. `fieldNames`, if given, gets one entry for each column kept, in the same order;
// a column without a field name adds an empty string, a dropped one adds nothing.
void TColumnsWrapper_::Read(const platform::Component &component,
                            TDBGridColumns &columns,
                            std::vector<std::string> *fieldNames)
{
    // Checked before a column is added, so a tree without a usable collection throws with
    // `columns` untouched.
    const ComponentProperty *stored = component.find("Columns");
    if (!stored || stored->value.type() != ComponentValueType::Collection)
        throw ComponentStreamError("Keine Spalten im Layout");
    const std::vector<ComponentItem> &items = stored->value.items();
    // The limit keeps a damaged or huge collection from filling the grid; the surplus is logged
    // and the load still succeeds.
    const std::size_t count = std::min(items.size(), std::size_t{kMaxLayoutColumns});
    if (items.size() > count)
        qCWarning(lcWidgets) << "A column layout holds" << items.size() << "columns; only the first"
                             << count << "are read";
    int clamped = 0;
    // Compared with `count` at the end: with 3 items and 2 dropped, one column remains and the
    // load succeeds; with 3 dropped it throws. An empty collection is valid and adds no columns.
    std::size_t dropped = 0;
    std::string lastError;
    for (std::size_t i = 0; i < count; ++i) {
        // The column has to exist before its properties are read, because they are set directly on
        // it. That is why a failure must delete it again.
        TColumn &column = *columns.Add();
        std::string fieldName;
        try {
            for (const ComponentProperty &prop : items[i].properties) {
                readProperty(column, prop, clamped);
                // readProperty has already converted this value once, so the second conversion
                // does not bring a new failure. If the name occurs twice, the last one counts, as
                // it does for the column.
                if (prop.name == "FieldName")
                    fieldName = textOf(prop);
            }
        } catch (const ComponentStreamError &e) {
            // One damaged column costs only itself.
            qCWarning(lcWidgets) << "Column" << i << "of a column layout is damaged and left out:"
                                 << platform::exceptionText(e);
            // The damaged column is the one just added, so it is the last. `column` refers to it
            // and must not be used after this.
            columns.Delete(columns.Count() - 1);
            ++dropped;
            // Kept because the exception object ends with the handler, while the text may be
            // needed after the loop.
            lastError = e.what();
            continue;
        }
        if (fieldNames)
            fieldNames->push_back(fieldName);
    }
    // Reported once for the whole layout instead of once per width; widths from columns that were
    // dropped later are included in the number.
    if (clamped > 0)
        qCWarning(lcWidgets) << clamped << "column widths of a column layout lay outside 0 to"
                             << kMaxLayoutColumnWidth << "px and were clamped";
    // Nothing readable at all: the layout itself is damaged.
    if (count > 0 && dropped == count)
        throw ComponentStreamError(lastError);
}

} // namespace widgets
