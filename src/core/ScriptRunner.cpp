/*
 * Runs script texts with named variables and gives back their values, error text and step count. A
 * caller fills a TFillData, builds a TScript on it, calls Run and then reads variables through
 * Value; EvaluateScriptChecked does all of this for a bare script body. TScript writes its error
 * text into the caller's TFillData, so that object must outlive it. Run merges the shared
 * variables with the script's own into two parallel lists, which the parser and the interpreter
 * use and Value searches afterwards.
 */
#include "core/ScriptRunner.h"

#include "core/Logging.h"
#include "core/script/ScriptError.h"
#include "core/script/ScriptParser.h"

#include "platform/text/Cp1252.h"

namespace core {

namespace {

// Only A to Z change, by the fixed distance of 32 to the small letters; other Cp1252 letters stay
// as they are.
std::string lowerAscii(std::string s)
{
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return s;
}

// Keeps names unique: a second value under the same name replaces the first at its old position,
// so the order of the list does not change.
void putVariable(std::vector<TVarData> &list, TVarData v)
{
    for (TVarData &existing : list) {
        if (platform::Cp1252::sameText(existing.Name, v.Name)) {
            existing = std::move(v);
            return;
        }
    }
    list.push_back(std::move(v));
}

} // namespace

// Brings the value into the form its type needs before storing it. A null is dropped without a
// trace unless allowNull is set, and an older value of that name then stays.
void TFillData::AddVariable(const std::string &name,
                            const std::string &typeName,
                            bool allowNull,
                            const Variant &value)
{
    if (value.isNull() && !allowNull)
        return;
    const std::string type = lowerAscii(typeName);
    Variant v = value;
    if (type == "boolean") {
        if (!v.isNull()) {
            // Goes by the number in the text: "2" gives true, while "0" and a text that is no
            // whole number give false. An allowed null stays null.
            const auto number = platform::TryStrToInt(v.toTextOrEmpty());
            v = Variant::ofBool(number && *number != 0);
        }
    } else if (type == "extended" || type == "double" || type == "tdate") {
        // Null and empty text both become 0 for number and date types; other values are stored
        // unconverted.
        if (v.toTextOrEmpty().empty())
            v = Variant::ofInt(0);
    }
    putVariable(Variables, TVarData{name, typeName, std::move(v)});
}

// Run reads these limits at each start, so a change made through the reference counts for the runs
// that follow.
script::RunLimits &scriptRunLimits()
{
    static script::RunLimits limits;
    return limits;
}

// Starts from the platform's number format and overrides a separator only when fillData sets it;
// '\0' means not set. The texts of an earlier script in the same fillData are cleared.
TScript::TScript(std::string scriptText, TFillData &fillData)
    : m_text(std::move(scriptText))
    , m_fill(fillData)
    , m_formats(platform::formatSettings())
{
    if (m_fill.DecimalSeparator != '\0')
        m_formats.decimalSeparator = m_fill.DecimalSeparator;
    if (m_fill.ThousandSeparator != '\0')
        m_formats.thousandSeparator = m_fill.ThousandSeparator;
    m_fill.ClearedText.clear();
    m_fill.ErrorText.clear();
}

void TScript::AddVariable(const std::string &name,
                          const std::string &typeName,
                          const Variant &value)
{
    putVariable(m_own, TVarData{name, typeName, value});
}

// Compiles and runs the text; a failure comes back as false with the message and the source in
// ErrorText, not as an exception.
bool TScript::Run()
{
    // The run's time starts here: handing over the variables and compiling count as well.
    script::Interpreter interpreter(m_formats, scriptRunLimits());
    m_names.clear();
    m_values.clear();
    // Works on a copy, so the shared variables keep their values whatever the script assigns. The
    // script's own variables are merged last and win over shared ones of the same name.
    std::vector<TVarData> all = m_fill.Variables;
    for (const TVarData &v : m_own)
        putVariable(all, v);
    for (TVarData &v : all) {
        // Name and value must keep the same index in both lists, since Value finds a value by the
        // position of its name.
        m_names.push_back(v.Name);
        m_values.push_back(std::move(v.Value));
    }
    m_steps = 0;
    bool ran = false;
    try {
        const auto program = script::Parser::compile(m_text, m_names);
        interpreter.run(*program, m_values);
        ran = true;
    } catch (const script::ScriptError &e) {
        m_fill.ErrorText = std::string(e.what()) + "\r\nCode: " + m_text;
    } catch (const std::exception &e) { // a library failure, such as memory
        m_fill.ErrorText = std::string(e.what()) + "\r\nCode: " + m_text;
    }
    // The interpreter lives outside the try block, so the steps can be read after a failed run
    // too.
    m_steps = interpreter.steps();
    return ran;
}

// After a run the values as the script left them are found first. Before a run only the script's
// own variables are known here, not the shared ones; an unknown name gives null.
Variant TScript::Value(const std::string &name) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (platform::Cp1252::sameText(m_names[i], name))
            return m_values[i];
    }
    for (const TVarData &v : m_own) { // before a run
        if (platform::Cp1252::sameText(v.Name, name))
            return v.Value;
    }
    return Variant::null();
}

// Gives values to the names up to lastValueIndex and 0 to the rest: names A, B, C with values 5, 7
// and index 1 give A=5, B=7, C=0. With index 2, C still gets 0, but a warning is logged.
TScriptOutcome EvaluateScriptChecked(const std::string &source,
                                     const std::vector<std::string> &names,
                                     const std::vector<Variant> &values,
                                     int lastValueIndex,
                                     char lineBreakChar,
                                     Variant &result)
{
    std::string body;
    if (lineBreakChar != '\0') {
        for (const char c : source) {
            // With '|' as the mark, "a|b" becomes two lines; '\0' leaves the source as it is.
            if (c == lineBreakChar)
                body += "\r\n";
            else
                body += c;
        }
    } else {
        body = source;
    }
    result = Variant::null();
    // An empty body is not run: the result is null and the outcome is the default one.
    if (body.empty())
        return {};
    TFillData fill;
    fill.DecimalSeparator = platform::formatSettings().decimalSeparator;
    fill.ThousandSeparator = platform::formatSettings().thousandSeparator;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool given = static_cast<std::int64_t>(i) <= lastValueIndex;
        if (given && i >= values.size())
            qCWarning(lcCore) << "Script variable" << platform::Cp1252::toQString(names[i])
                              << "has no value; it holds 0";
        // The type "Variant" matches none of the converted types, so values go in unchanged. A
        // null value is not handed over at all, because allowNull is false.
        fill.AddVariable(
            names[i], "Variant", false, given && i < values.size() ? values[i] : Variant::ofInt(0));
    }
    TScript script("begin\r\n" + body + "\r\nend.", fill);
    // Declared as the script's own variable, so it starts as null even when names holds a "Result"
    // as well.
    script.AddVariable("Result", "Variant", Variant::null());
    TScriptOutcome outcome;
    outcome.Failed = !script.Run();
    outcome.Steps = script.Steps();
    // Read after a failed run too, so the result can then hold what the script had assigned before
    // it stopped.
    result = script.Value("Result");
    if (outcome.Failed) {
        outcome.ErrorText = fill.ErrorText;
        qCWarning(lcCore).noquote()
            << "Script failed:" << platform::Cp1252::toQString(fill.ErrorText);
    }
    return outcome;
}

// Drops the outcome, so a failure shows only in the log and the caller cannot tell it from the
// result.
void EvaluateScript(const std::string &source,
                    const std::vector<std::string> &names,
                    const std::vector<Variant> &values,
                    int lastValueIndex,
                    char lineBreakChar,
                    Variant &result)
{
    (void)EvaluateScriptChecked(source, names, values, lastValueIndex, lineBreakChar, result);
}

} // namespace core
