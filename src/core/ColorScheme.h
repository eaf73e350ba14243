#pragma once

#include <QObject>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

// The colour-scheme file of a program, read into memory: key=value lines that set colours,
// bevels, borders and visibility per component ("FMain001.fgo|Color") or per class
// ("TFlatButton_Color"). Keys match without regard to case; the first line of a key counts.
class ColorScheme final
{
public:
    ColorScheme() = default;
    // Reads the file; a missing, unreadable or empty file gives an empty scheme.
    static ColorScheme fromFile(const std::string &path);
    static ColorScheme fromText(std::string_view text);

    // No lines: the scheme changes nothing.
    bool empty() const { return m_lines.empty(); }
    // The first line is exactly "DEBUGOUTPUT": setting up a form also lists its components.
    bool debugOutput() const;
    // The value of the first line with that key, nullptr when there is none.
    const std::string *value(std::string_view key) const;

private:
    std::vector<std::string> m_lines;
    std::unordered_map<std::string, std::string> m_values; // upper-cased key -> value
};

// The scheme file of the running program: the program folder, the program's file name and
// ".SKM" (program "paketlisten" reads "paketlisten.SKM").
std::string ColorSchemeFileName();

// Applies the scheme to the component (a form) and to every object it owns, depth first.
// Components are reached only through Qt's meta-objects: a row of the scheme's class table
// matches by class name (the exact name without namespace; forms and popup menus also by a
// base class), and a property is set only when the component declares a Q_PROPERTY of the
// scheme's name, so an unknown name leaves the component alone. With a "DEBUGOUTPUT" scheme
// the names met are written to debugFolder + name + "-DEBUG.DAT". Never throws.
void ApplyColorScheme(QObject *component,
                      const ColorScheme &scheme,
                      const std::string &debugFolder);

// The applier as the form-setup hook finds it: registered by name, created, asked for its
// method "SetProperties" and freed again.
class TColorWrapper final : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TColorWrapper() = default;

    // Reads the program's scheme file afresh and applies it to the component; never throws.
    Q_INVOKABLE void SetProperties(QObject *component);
};

// Registers TColorWrapper with the class registry under "TColorWrapper" (program start).
void RegisterColorWrapper();

} // namespace core
