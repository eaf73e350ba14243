/*
 * Changes the look of a form's components according to a text of "key=value" lines. The text is
 * parsed into a map with upper-case keys; ApplyColorScheme then handles the root component and
 * walks its child objects recursively. For each object the first matching row of the class table
 * says which properties can be set, and each of them is looked up by a key for the component, then
 * by one for the class. Values are written through Qt's meta-object properties or the widget
 * palette. A missing entry or an unusable value leaves a property as designed, and exceptions end
 * in the log.
 */
#include "core/ColorScheme.h"

#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/ClassRegistry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/paint/CanvasColors.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QMetaProperty>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace core {

namespace {

// How a property of the class table is set.
enum class Kind {
    Color,          // a colour Q_PROPERTY of the scheme's name
    Integer,        // an integer, Boolean or enumeration Q_PROPERTY; -1 means "leave it"
    FormColor,      // the background of a form, set directly
    ScrollBoxColor, // the background of a scroll box, set directly
    MenuGradient,   // the Gradient of the menu's Background object
};

struct SchemeProperty
{
    const char *property; // the Q_PROPERTY set (unused for the direct kinds)
    // May differ from the Q_PROPERTY: the scheme's "Color" of a TFlatSpinEditInteger sets its
    // ColorFlat.
    const char *key;      // the property key after "|" in a component key
    // The Visible entries have none, so a scheme can show or hide a single named component but not
    // a whole class.
    const char *classKey; // the key for all components of the row; nullptr for none
    Kind kind;
};

enum class Match {
    // A class derived from a listed one gets nothing from the row unless its own name is listed
    // too.
    Exact,    // the class name itself
    Form,     // any form
    Inherits, // the class name or one of its base classes
};

struct ClassRow
{
    // Empty in the form row, which is matched by window type and not by name.
    std::vector<const char *> classNames;
    Match match;
    std::vector<SchemeProperty> properties;
};

// The browser rows set the same three properties and differ only in their class keys, which are
// passed in. The pointers are stored as they are, so they must outlive the table; string literals
// do.
std::vector<SchemeProperty>
browserProperties(const char *color, const char *readOnlyColor, const char *emptyColor)
{
    return {{"Color", "Color", color, Kind::Color},
            {"ReadOnlyColor_", "ReadOnlyColor", readOnlyColor, Kind::Color},
            {"RichEmptyEditColor_", "EmptyColor", emptyColor, Kind::Color}};
}

// Both lists hold the same properties in the same order and differ only in the class-key prefix.
// The keys are written out because the table keeps bare pointers: a key put together at run time
// would need an owner that lives as long as the table. A property added to one list usually
// belongs in the other as well.
std::vector<SchemeProperty> flatButtonProperties(bool speedButton)
{
    if (speedButton)
        return {
            {"Visible", "Visible", nullptr, Kind::Integer},
            {"Color", "Color", "TFlatSpeedButton_Color", Kind::Color},
            {"ColorDown", "ColorDown", "TFlatSpeedButton_ColorDown", Kind::Color},
            {"ColorFocused", "ColorFocused", "TFlatSpeedButton_ColorFocused", Kind::Color},
            {"ColorBorder", "ColorBorder", "TFlatSpeedButton_ColorBorder", Kind::Color},
            {"ColorHighLight", "ColorHighLight", "TFlatSpeedButton_ColorHighLight", Kind::Color},
            {"ColorShadow", "ColorShadow", "TFlatSpeedButton_ColorShadow", Kind::Color},
            {"Round", "ROUND", "TFlatSpeedButton_ROUND", Kind::Integer},
            {"Margin", "Margin", "TFlatSpeedButton_Margin", Kind::Integer},
            {"Spacing", "Spacing", "TFlatSpeedButton_Spacing", Kind::Integer}};
    return {{"Visible", "Visible", nullptr, Kind::Integer},
            {"Color", "Color", "TFlatButton_Color", Kind::Color},
            {"ColorDown", "ColorDown", "TFlatButton_ColorDown", Kind::Color},
            {"ColorFocused", "ColorFocused", "TFlatButton_ColorFocused", Kind::Color},
            {"ColorBorder", "ColorBorder", "TFlatButton_ColorBorder", Kind::Color},
            {"ColorHighLight", "ColorHighLight", "TFlatButton_ColorHighLight", Kind::Color},
            {"ColorShadow", "ColorShadow", "TFlatButton_ColorShadow", Kind::Color},
            {"Round", "ROUND", "TFlatButton_ROUND", Kind::Integer},
            {"Margin", "Margin", "TFlatButton_Margin", Kind::Integer},
            {"Spacing", "Spacing", "TFlatButton_Spacing", Kind::Integer}};
}

// The scheme's class table, in the order in which the classes are tested.
const std::vector<ClassRow> &classTable()
{
    // Built on the first call and constant afterwards, so the row pointers that rowFor gives out
    // stay valid.
    static const std::vector<ClassRow> table = [] {
        std::vector<ClassRow> t;
        t.push_back(
            {{"TsCheckBox"}, Match::Exact, {{"Color", "Color", "TsCheckBox_Color", Kind::Color}}});
        t.push_back({{"TFlatMemo"},
                     Match::Exact,
                     {{"ColorFocused", "ColorFocused", "TFlatMemo_ColorFocused", Kind::Color},
                      {"ColorFlat", "ColorFlat", "TFlatMemo_ColorFlat", Kind::Color},
                      {"ColorBorder", "ColorBorder", "TFlatMemo_ColorBorder", Kind::Color}}});
        t.push_back(
            {{"TListBox"}, Match::Exact, {{"Color", "Color", "TListBox_Color", Kind::Color}}});
        t.push_back({{"TWizardNotebook"},
                     Match::Exact,
                     {{"Color", "Color", "TWizardNotebook_Color", Kind::Color}}});
        t.push_back({{"TAdressBrowser"},
                     Match::Exact,
                     {{"Color", "Color", "TAdressBrowser_Color", Kind::Color},
                      {"ChoiseEnterColor",
                       "ChoiseEnterColor",
                       "TAdressBrowser_ChoiseEnterColor",
                       Kind::Color},
                      {"ChoiseExitColor",
                       "ChoiseExitColor",
                       "TAdressBrowser_ChoiseExitColor",
                       Kind::Color}}});
        t.push_back({{"TCPrivateBrowser"},
                     Match::Exact,
                     browserProperties("TCPrivateBrowser_Color",
                                       "TCPrivateBrowser_ReadOnlyColor",
                                       "TCPrivateBrowser_EmptyColor")});
        t.push_back({{"TCBrowser"},
                     Match::Exact,
                     browserProperties(
                         "TCBrowser_Color", "TCBrowser_ReadOnlyColor", "TCBrowser_EmptyColor")});
        t.push_back({{"TOrderBrowser"},
                     Match::Exact,
                     browserProperties("TOrderBrowser_Color",
                                       "TOrderBrowser_ReadOnlyColor",
                                       "TOrderBrowser_EmptyColor")});
        // The position matters: a top-level window whose class is named in a row above keeps that
        // row, while one named only further down, such as a TPanel shown as a window, is treated
        // as a form and gets Form_Color.
        t.push_back({{}, Match::Form, {{nullptr, "Color", "Form_Color", Kind::FormColor}}});
        // All these editors share the class keys of TDCCustomChoiceEdit: a TDCDateEdit without an
        // entry of its own follows TDCCustomChoiceEdit_Color, and a key TDCDateEdit_Color would
        // have no effect.
        t.push_back({{"TI_CustomChoiceEdit",
                      "TI_CFloatEdit",
                      "TI_FloatEdit",
                      "TDCCustomFormEdit",
                      "TDCCustomTreeEdit",
                      "TDCCustomGridEdit",
                      "TDCCustomComboBox",
                      "TI_CustomComboBox",
                      "TDCComboBox",
                      "TDCCustomFloatEdit",
                      "TDCFloatEdit",
                      "TDCCustomDateEdit",
                      "TDCDateEdit",
                      "TDCChoiceEdit",
                      "TDCCustomChoiceEdit",
                      "TDCCustomListComboBox"},
                     Match::Exact,
                     {{"DrawStyle", "DrawStyle", "TDCCustomChoiceEdit_DrawStyle", Kind::Integer},
                      {"Visible", "Visible", nullptr, Kind::Integer},
                      {"Color", "Color", "TDCCustomChoiceEdit_Color", Kind::Color}}});
        t.push_back(
            {{"TPageControl"}, Match::Exact, {{"Visible", "Visible", nullptr, Kind::Integer}}});
        t.push_back({{"TFlatSpinEditInteger"},
                     Match::Exact,
                     {{"ColorFlat", "Color", "TFlatSpinEditInteger_Color", Kind::Color}}});
        t.push_back({{"TStringGrid"},
                     Match::Exact,
                     {{"Color", "Color", "TStringGrid_Color", Kind::Color}}});
        t.push_back({{"TScrollBox"},
                     Match::Exact,
                     {{nullptr, "Color", "TScrollBox_Color", Kind::ScrollBoxColor}}});
        t.push_back({{"TRichEditWithLinks"},
                     Match::Exact,
                     {{"Color", "Color", "TRichEditWithLinks_Color", Kind::Color}}});
        t.push_back({{"TPanel"},
                     Match::Exact,
                     {{"BevelInner", "BevelInner", "TPanel_BevelInner", Kind::Integer},
                      {"BevelOuter", "BevelOuter", "TPanel_BevelOuter", Kind::Integer},
                      {"Visible", "Visible", nullptr, Kind::Integer},
                      {"Color", "Color", "TPanel_Color", Kind::Color}}});
        t.push_back({{"TFlatCheckBox"},
                     Match::Exact,
                     {{"Visible", "Visible", nullptr, Kind::Integer},
                      {"Color", "Color", "TFlatCheckBox_Color", Kind::Color}}});
        t.push_back(
            {{"THTMLabel"}, Match::Exact, {{"Color", "Color", "THTMLabel_Color", Kind::Color}}});
        // A TAdvStringGrid listens to the TI_DBGrid keys too; there is no class key with its own
        // name.
        t.push_back({{"TI_DBGrid", "TAdvStringGrid"},
                     Match::Exact,
                     {{"Color", "Color", "TI_DBGrid_Color", Kind::Color},
                      {"FixedColor", "FixedColor", "TI_DBGrid_FixedColor", Kind::Color},
                      {"BorderStyle", "BorderStyle", "TI_DBGrid_BorderStyle", Kind::Integer}}});
        t.push_back(
            {{"TTabSet"},
             Match::Exact,
             {{"Visible", "Visible", nullptr, Kind::Integer},
              {"BackgroundColor", "BackgroundColor", "TTabSet_BackgroundColor", Kind::Color},
              {"SelectedColor", "SelectedColor", "TTabSet_SelectedColor", Kind::Color},
              {"UnselectedColor", "UnselectedColor", "TTabSet_UnselectedColor", Kind::Color}}});
        t.push_back(
            {{"TFlatPanel"},
             Match::Exact,
             {{"Visible", "Visible", nullptr, Kind::Integer},
              {"Color", "Color", "TFlatPanel_Color", Kind::Color},
              {"ColorHighLight", "ColorHighLight", "TFlatPanel_ColorHighLight", Kind::Color},
              {"ColorShadow", "ColorShadow", "TFlatPanel_ColorShadow", Kind::Color}}});
        t.push_back({{"TFlatButton"}, Match::Exact, flatButtonProperties(false)});
        t.push_back({{"TFlatSpeedButton"}, Match::Exact, flatButtonProperties(true)});
        // The one row that also takes derived classes, so a popup menu subclass is coloured
        // without being listed.
        t.push_back({{"ToxPopupMenu"},
                     Match::Inherits,
                     {{"Color", "Color", "MENUPOP_Color", Kind::Color},
                      {nullptr, "FirstColor", "MENUPOP_FirstColor", Kind::MenuGradient}}});
        t.push_back({{"ToxMenu"},
                     Match::Exact,
                     {{"Color", "Color", "MENU_Color", Kind::Color},
                      {nullptr, "FirstColor", "MENU_FirstColor", Kind::MenuGradient}}});
        t.push_back({{"TFlatGroupBox"},
                     Match::Exact,
                     {{"Color", "Color", "TFlatGroupBox_Color", Kind::Color},
                      {"ColorBorder", "ColorBorder", "TFlatGroupBox_ColorBorder", Kind::Color}}});
        return t;
    }();
    return table;
}

// The class name as the scheme writes it: without the C++ namespace.
std::string_view plainClassName(const QMetaObject *meta)
{
    const std::string_view name = meta->className();
    const std::size_t colon = name.rfind("::");
    // The 2 skips the colons: "core::TFlatPanel" gives "TFlatPanel". The view points into the
    // class's static meta-object data, so it needs no copy.
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

// True for a widget that is a top-level window of the plain or the dialog type. isWindow alone
// would also accept popups, tool windows and tool tips, which are windows to Qt as well.
bool isForm(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool matches(const ClassRow &row, const QObject *object)
{
    if (row.match == Match::Form)
        return isForm(object);
    // Climbs from the object's own class towards QObject. An exact row leaves after the first
    // round, so only the own class name is compared; an inheriting row goes on until a name fits
    // or no base class is left.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const std::string_view name = plainClassName(meta);
        for (const char *wanted : row.classNames)
            if (name == wanted)
                return true;
        if (row.match == Match::Exact)
            break;
    }
    return false;
}

const ClassRow *rowFor(const QObject *object)
{
    // The first matching row wins and rows are never merged, so the order of the table decides
    // when an object fits more than one.
    for (const ClassRow &row : classTable())
        if (matches(row, object))
            return &row;
    return nullptr;
}

// No result means "no usable value", which lets applyToOne go on to the class key. The rule for -1
// applies to integers only; a colour text goes to the colour parser unchanged.
std::optional<int> parseValue(const std::string &text, Kind kind)
{
    if (kind == Kind::Integer) {
        const std::optional<std::int64_t> number = platform::TryStrToInt(text);
        // The number is parsed with 64 bits, so the range is tested before it is narrowed:
        // 3000000000 is rejected instead of turning into a negative int.
        if (!number || *number == -1 || *number < INT32_MIN || *number > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(*number);
    }
    return platform::StringToColor(text);
}

// The colour a QColor property gets; none for clNone, clDefault and values that are neither a
// plain nor a system colour.
std::optional<QColor> paintColor(platform::TColor value)
{
    // Unsigned, so that the top bit can be tested as a plain bit. 0x00FF8040 has an empty top byte
    // and passes, 0x80000005 passes because its top bit is set, and 0x02FF0000 gives no colour.
    const auto bits = static_cast<std::uint32_t>(value);
    if (value == platform::clNone || value == platform::clDefault
        || ((bits & 0x80000000u) == 0 && (bits & 0xFF000000u) != 0))
        return std::nullopt;
    return platform::toQColor(value);
}

void setBackground(QWidget *widget, platform::TColor value)
{
    const std::optional<QColor> color = paintColor(value);
    // The callers pass the result of a qobject_cast unchecked, so a null widget has to be accepted
    // here.
    if (!widget || !color)
        return;
    // Starts from the widget's present palette, so that only the Window role changes and the other
    // colours are kept.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, *color);
    widget->setPalette(palette);
    // A child widget does not paint its Window colour by itself; without this flag the new palette
    // entry could remain invisible.
    widget->setAutoFillBackground(true);
}

// Sets a declared property; a component without a property of that name is left alone
// (no dynamic property is created). Qt spells the visibility of every widget "visible".
void writeProperty(QObject *object, const char *name, Kind kind, int value)
{
    const QMetaObject *meta = object->metaObject();
    int index = meta->indexOfProperty(name);
    if (index < 0 && std::string_view(name) == "Visible" && object->isWidgetType())
        index = meta->indexOfProperty("visible");
    // Leaving here matters because QObject::setProperty would create a dynamic property for an
    // unknown name; going through the meta-object avoids that.
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    if (!property.isWritable())
        return;
    QVariant variant;
    // The conversion is made only for properties of type QColor. A colour property declared as an
    // integer falls through to the last branch and receives the number itself, including special
    // values such as clNone.
    if (kind == Kind::Color && property.metaType().id() == QMetaType::QColor) {
        const std::optional<QColor> color = paintColor(value);
        if (!color)
            return;
        variant = *color;
    } else if (property.metaType().id() == QMetaType::Bool) {
        // Any number except 0 counts as true; -1 does not get this far for integer entries, since
        // parseValue drops it.
        variant = value != 0;
    } else {
        // Enumeration properties take this branch as well, because QMetaProperty::write accepts an
        // int for them.
        variant = value;
    }
    property.write(object, variant);
}

void setProperty(QObject *object, const SchemeProperty &entry, int value)
{
    switch (entry.kind) {
    case Kind::Color:
    case Kind::Integer:
        writeProperty(object, entry.property, entry.kind, value);
        break;
    case Kind::FormColor:
        setBackground(qobject_cast<QWidget *>(object), value);
        break;
    case Kind::ScrollBoxColor: {
        auto *widget = qobject_cast<QWidget *>(object);
        setBackground(widget, value);
        // The viewport is a widget of its own that covers the inside of a scroll area, so
        // colouring the box alone would leave the visible surface unchanged. An object that is no
        // scroll area gets only the background set above.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(object))
            setBackground(area->viewport(), value);
        break;
    }
    case Kind::MenuGradient: {
        const int index = object->metaObject()->indexOfProperty("Background");
        if (index < 0)
            break;
        // The gradient belongs to a second object that the menu exposes as a property. When the
        // property holds no QObject pointer, value gives null and the entry is skipped.
        QObject *background = object->metaObject()->property(index).read(object).value<QObject *>();
        if (background)
            writeProperty(background, "Gradient", Kind::Color, value);
        break;
    }
    }
}

std::string nameOf(const QObject *object)
{
    // Scheme keys are kept as Windows-1252 bytes, so object names are converted to the same
    // encoding before they are compared or written to the dump.
    return platform::Cp1252::fromQString(object->objectName());
}

// Applies the matching row to a single object and leaves its children to walk. An object without a
// row is passed over, though its children may still have rows.
void applyToOne(QObject *object, const std::string &prefix, const ColorScheme &scheme)
{
    const ClassRow *row = rowFor(object);
    if (!row)
        return;
    // With the root "MainForm", a TPanel "Panel1" is looked up as "MainForm.Panel1|Color" and the
    // form itself as "MainForm|Color". A form found below another one also uses its bare name,
    // without the prefix.
    const std::string componentKey
        = row->match == Match::Form ? nameOf(object) : prefix + nameOf(object);
    for (const SchemeProperty &entry : row->properties) {
        std::optional<int> value;
        if (const std::string *text = scheme.value(componentKey + "|" + entry.key))
            value = parseValue(*text, entry.kind);
        // Also reached when the component's own entry exists but has no usable value:
        // "MainForm.Panel1|BevelInner=-1" does not shield the panel from TPanel_BevelInner.
        if (!value && entry.classKey)
            if (const std::string *text = scheme.value(entry.classKey))
                value = parseValue(*text, entry.kind);
        // With neither key usable, the property is not written at all and keeps its designed
        // value.
        if (value)
            setProperty(object, entry, *value);
    }
}

// Objects Qt creates for itself (viewports, scroll bars) are no components of the form.
bool isComponentName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Goes depth first through the objects below owner and collects their names. Each level has its
// own try block, so an exception inside a child's subtree ends the walk there, and the level above
// continues with the next sibling.
void walk(QObject *owner,
          const std::string &prefix,
          const ColorScheme &scheme,
          std::vector<std::string> &names)
{
    try {
        // A copy: applying may delete children, which changes the live list.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const QObjectList children = owner->children();
        for (QObject *child : children) {
            // Setting a property can run code that deletes the child itself. The guard then turns
            // null, and neither its name nor its children may be read any more.
            const QPointer<QObject> guard(child);
            applyToOne(child, prefix, scheme);
            if (!guard)
                continue;
            // The filter concerns the name list only. Qt's own objects are still walked, which is
            // how components placed inside a scroll area's viewport are reached.
            if (isComponentName(child->objectName()))
                names.push_back(nameOf(child));
            // The prefix is handed down unchanged, so keys are flat: an edit inside Panel1 is
            // "MainForm.Edit1", not "MainForm.Panel1.Edit1".
            walk(child, prefix, scheme, names);
        }
    } catch (...) {
        // A failing component ends the walk of its level; the form keeps what it got so far.
        qCWarning(lcCore) << "Applying the colour scheme below" << owner->objectName()
                          << "stopped:" << platform::currentExceptionText();
    }
}

void writeDump(const std::string &componentName,
               const std::vector<std::string> &names,
               const std::string &folder)
{
    // The first line is the root's name with a dot, which is the prefix for component keys; below
    // it stands one name per line in the order of the walk.
    std::string text = componentName + ".\r\n";
    for (const std::string &name : names)
        text += name + "\r\n";
    std::error_code error;
    // A folder that already exists is no error for create_directories, so repeated dumps pass; the
    // error_code form reports failures without throwing.
    std::filesystem::create_directories(platform::osPath(folder), error);
    if (error) {
        qCWarning(lcCore) << "Creating the colour-scheme dump folder"
                          << platform::Cp1252::toQString(folder)
                          << "failed:" << qt_error_string(error.value());
        return;
    }
    // The name is appended directly, so folder has to end with a separator.
    const std::string file = folder + componentName + "-DEBUG.DAT";
    if (!platform::writeFileAtomic(file, text)) {
        // Copied at once, because the logging calls below could overwrite errno.
        const int code = errno;
        qCWarning(lcCore) << "Writing the colour-scheme dump" << platform::Cp1252::toQString(file)
                          << "failed:" << qt_error_string(code);
    }
}

} // namespace

ColorScheme ColorScheme::fromFile(const std::string &path)
{
    std::string bytes;
    // Every outcome other than a complete read gives an empty scheme, so a program without a
    // scheme file runs with its designed look.
    if (platform::ReadSettingsFile(path, bytes) != platform::BoundedRead::Read)
        return {};
    return fromText(bytes);
}

ColorScheme ColorScheme::fromText(std::string_view text)
{
    ColorScheme scheme;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // CR, LF and the pair CR LF each end one line: "A=1\r\n\r\nB=2" gives three lines, the
        // middle one empty. A line break at the very end adds no further line.
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
        scheme.m_lines.emplace_back(text.substr(pos, lineEnd - pos));
        pos = lineEnd;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    for (const std::string &line : scheme.m_lines) {
        // The first equals sign splits the line, so a value may contain more of them. Lines
        // without one, such as the debug switch, stay in m_lines but add no value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // value() converts its argument in the same way, which makes lookups independent of case;
        // both sides must keep using the same conversion.
        const std::string key
            = platform::Cp1252::upper(Trim(std::string_view(line).substr(0, equals)));
        // try_emplace does not overwrite, so the first of several lines with the same key counts.
        // A line that begins with the equals sign has no key and is skipped.
        if (!key.empty())
            scheme.m_values.try_emplace(key, Trim(std::string_view(line).substr(equals + 1)));
    }
    return scheme;
}

bool ColorScheme::debugOutput() const
{
    // The raw first line is compared, without trimming or change of case: a blank line above it, a
    // trailing space or lower-case letters leave the dump off.
    return !m_lines.empty() && m_lines.front() == "DEBUGOUTPUT";
}

const std::string *ColorScheme::value(std::string_view key) const
{
    // The pointer refers into the map, so it is valid only while the scheme exists and its entries
    // are not changed.
    const auto found = m_values.find(platform::Cp1252::upper(key));
    return found == m_values.end() ? nullptr : &found->second;
}

void ApplyColorScheme(QObject *component, const ColorScheme &scheme, const std::string &debugFolder)
{
    if (!component || scheme.empty())
        return;
    try {
        // Read before anything is applied, so the keys and the dump file use the name the
        // component had at the start.
        const std::string name = nameOf(component);
        const std::string prefix = name + ".";
        std::vector<std::string> names;
        try {
            applyToOne(component, prefix, scheme);
        } catch (...) {
            // The form keeps its designed look; its components still get theirs.
            qCWarning(lcCore) << "Applying the colour scheme to" << component->objectName()
                              << "failed:" << platform::currentExceptionText();
        }
        // The root is not in this list, since walk collects only objects below it; writeDump
        // receives its name separately.
        walk(component, prefix, scheme, names);
        if (scheme.debugOutput())
            writeDump(name, names, debugFolder);
    } catch (...) {
        // Nothing of the scheme ever reaches the form as an error.
        qCWarning(lcCore) << "Applying the colour scheme below" << component->objectName()
                          << "failed:" << platform::currentExceptionText();
    }
}

std::string ColorSchemeFileName()
{
    // The parts are joined without a separator, so the program folder must already end with one.
    // The extension is appended to the executable's file name and does not replace anything in it.
    return ProgramFolder() + platform::ExtractFileName(platform::executablePath()) + ".SKM";
}

void TColorWrapper::SetProperties(QObject *component)
{
    try {
        // The file is read again on each call, so an edited scheme takes effect on the next form
        // without a restart. ApplyColorScheme logs its own errors; the outer handler is for those
        // raised while the paths are built or the file is read and parsed.
        ApplyColorScheme(component,
                         ColorScheme::fromFile(ColorSchemeFileName()),
                         ProgramFolder() + "DEBUGSKIN/");
    } catch (...) {
        // The form keeps its designed look.
        qCWarning(lcCore) << "Applying the colour-scheme file"
                          << platform::Cp1252::toQString(ColorSchemeFileName()) << "to"
                          << (component ? component->objectName() : QString())
                          << "failed:" << platform::currentExceptionText();
    }
}

void RegisterColorWrapper()
{
    // From here on the wrapper can be found in the class registry under this name.
    platform::ClassRegistry::registerClass<TColorWrapper>("TColorWrapper");
}

} // namespace core
