#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class DataSet;

// The field kinds of the suite's tables.
enum class FieldKind {
    AutoInc,
    Integer,
    Boolean,
    Float,
    Currency,
    DateTime,
    Date,
    String,
    Memo,
    Blob
};

// One field of a table definition. `size` is the text length of a String field (in
// Windows-1252 characters); the other kinds ignore it.
struct FieldDef
{
    std::string name;
    FieldKind kind = FieldKind::String;
    int size = 0;
};

// A stored value: empty, an integer (autoinc, integer, Boolean), a double (float, currency,
// dates) or bytes (texts in Windows-1252, memos, blobs).
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;

enum class FieldAlignment { Left, Right, Center };

// The text of a value as a field of that kind shows it: process-wide number and date formats,
// "True"/"False", nothing for an empty value.
std::string fieldValueToText(FieldKind kind, const FieldValue &value);

// Reads and writes one field of its data set's current record, converting between the field's
// kind and text, integer, float, Boolean and date-time as the suite's tables do.
class DataSetField final
{
public:
    DataSetField(DataSet &dataSet, int index, FieldDef def);

    const std::string &fieldName() const { return m_def.name; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    int index() const { return m_index; }
    DataSet &dataSet() const { return m_ds; }
    bool isBlob() const { return m_def.kind == FieldKind::Memo || m_def.kind == FieldKind::Blob; }
    bool isNumeric() const;

    bool isNull() const;
    void clear();

    // Texts use the process-wide formats; a Boolean reads "True"/"False"; an empty text
    // written to a number or date field empties it. A text that is not a value of the
    // field's kind raises DataSetError.
    std::string asString() const;
    void setAsString(std::string_view text);
    std::int64_t asInteger() const;
    void setAsInteger(std::int64_t value);
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    double asDateTime() const;
    void setAsDateTime(double value);
    // The stored bytes of a memo or blob (the text of any other field).
    std::string asBytes() const;
    void setAsBytes(std::string_view bytes);
    // Memo from a line list: each line followed by CR LF.
    void setAsLines(const std::vector<std::string> &lines);

    const FieldValue &value() const;
    void setValue(FieldValue value);

    // What a grid needs to show the field.
    std::string displayText() const { return asString(); }
    const std::string &displayLabel() const;
    void setDisplayLabel(std::string label) { m_displayLabel = std::move(label); }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    FieldAlignment alignment() const;
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    [[noreturn]] void conversionError(std::string_view text, const char *what) const;

    DataSet &m_ds;
    int m_index;
    FieldDef m_def;
    std::string m_displayLabel;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    int m_tag = 0;
};

} // namespace platform
