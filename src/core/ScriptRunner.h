#pragma once

#include "core/Variant.h"
#include "core/script/ScriptInterpreter.h"

#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;
struct QMetaObject;

namespace core {

// One variable handed to a script.
struct TVarData
{
    std::string Name;
    std::string TypeName;
    Variant Value;
};

// An object handed to a script by name; carried, but no script sees it.
struct TObjData
{
    std::string Name;
    QObject *Object = nullptr;
};

// A class handed to a script; carried, but no script sees it.
struct TClassData
{
    const QMetaObject *Class = nullptr;
};

// What one script run gets: its variables, objects and classes, and its own decimal and
// thousand separators ('\0' keeps the program's), and what the run leaves: ErrorText.
class TFillData final
{
public:
    std::vector<TVarData> Variables;
    std::vector<TObjData> Objects;
    std::vector<TClassData> Classes;
    char DecimalSeparator = '\0';
    char ThousandSeparator = '\0';
    std::string ClearedText; // emptied at every run, like ErrorText
    std::string ErrorText;

    // Adds a variable, or replaces the one of the same name in any letter case. A Null value
    // is ignored unless allowNull; "boolean", "extended", "double" and "tdate" adjust it.
    void AddVariable(const std::string &name,
                     const std::string &typeName,
                     bool allowNull,
                     const Variant &value);
};

// One run of a script over a TFillData (not owned). The run works on its own copy of the
// number formats, so the program's formats never change; a failure sets the fill data's
// ErrorText and is not raised.
class TScript final
{
public:
    TScript(std::string scriptText, TFillData &fillData);

    // A variable of the run itself, next to those of the fill data.
    void AddVariable(const std::string &name, const std::string &typeName, const Variant &value);
    // Compiles and executes; false when either failed.
    bool Run();
    // A variable's value after the run (Null when there is no such name).
    Variant Value(const std::string &name) const;
    // The budget's steps the last run spent.
    std::int64_t Steps() const { return m_steps; }

private:
    std::string m_text;
    TFillData &m_fill;
    platform::FormatSettings m_formats;
    std::vector<TVarData> m_own;
    std::vector<std::string> m_names;
    std::vector<Variant> m_values;
    std::int64_t m_steps = 0;
};

// The outcome of a run for callers that must tell a failed run apart.
struct TScriptOutcome
{
    bool Failed = false;
    std::string ErrorText;  // the message, "Code: " and the script's lines
    std::int64_t Steps = 0; // of the run budget's steps
};

// Runs Source as the body of a script program with one variable per name (the value of the
// same index up to lastValueIndex, the integer 0 after it; a Null value leaves the name
// undefined) and gives what the script assigned to Result, Null when it never did or when it
// did not compile. lineBreakChar, unless '\0', stands for a line break. Nothing is raised.
void EvaluateScript(const std::string &source,
                    const std::vector<std::string> &names,
                    const std::vector<Variant> &values,
                    int lastValueIndex,
                    char lineBreakChar,
                    Variant &result);
// The same, reporting whether the run failed and why.
TScriptOutcome EvaluateScriptChecked(const std::string &source,
                                     const std::vector<std::string> &names,
                                     const std::vector<Variant> &values,
                                     int lastValueIndex,
                                     char lineBreakChar,
                                     Variant &result);

// The budget every run gets; tests lower it for a scope.
script::RunLimits &scriptRunLimits();
class ScriptRunLimitsScope final
{
public:
    explicit ScriptRunLimitsScope(script::RunLimits limits)
        : m_saved(scriptRunLimits())
    {
        scriptRunLimits() = limits;
    }
    ~ScriptRunLimitsScope() { scriptRunLimits() = m_saved; }
    ScriptRunLimitsScope(const ScriptRunLimitsScope &) = delete;
    ScriptRunLimitsScope &operator=(const ScriptRunLimitsScope &) = delete;

private:
    script::RunLimits m_saved;
};

} // namespace core
