#pragma once

#include "core/Variant.h"

#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core::script {

// The variant rules of a script run, with the run's own number formats: "+" on two texts
// concatenates, a text meeting a number is read as a number with the run's decimal separator,
// Null passes through arithmetic and concatenation, overflow and division by zero raise a run
// ScriptError. Texts are limited to MaxTextLength bytes.
class Values final
{
public:
    static constexpr std::size_t MaxTextLength = 16u * 1024 * 1024;

    explicit Values(const platform::FormatSettings &fs)
        : m_fs(fs)
    {}

    const platform::FormatSettings &formats() const { return m_fs; }

    Variant binary(std::string_view op, const Variant &a, const Variant &b) const;
    Variant unary(std::string_view op, const Variant &a) const;
    // The value as a condition of if, while and until.
    bool condition(const Variant &v) const;

    // Conversions for the library; Null and unreadable texts raise.
    std::string text(const Variant &v) const;
    double number(const Variant &v) const;
    std::int64_t integer(const Variant &v) const;
    // An integer result in the narrowest of varInteger and varInt64.
    static Variant ofInteger(std::int64_t value);
    // A text result, refused beyond MaxTextLength.
    static Variant ofText(std::string text);

private:
    // A text read as a number (integer when it is one) with the run's decimal separator.
    Variant numeric(const Variant &v) const;
    bool boolean(const Variant &v) const;
    int compare(const Variant &a, const Variant &b) const;

    const platform::FormatSettings &m_fs;
};

// Raises a run ScriptError with the message.
[[noreturn]] void runError(const std::string &message);

} // namespace core::script
