#include "platform/tables/DataSetField.h"

#include "platform/tables/DataSet.h"
#include "platform/tables/FilterExpression.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool isIntegerKind(FieldKind k)
{
    return k == FieldKind::AutoInc || k == FieldKind::Integer || k == FieldKind::Boolean;
}

bool isFloatKind(FieldKind k)
{
    return k == FieldKind::Float || k == FieldKind::Currency || k == FieldKind::Date
           || k == FieldKind::DateTime;
}

double toDouble(const FieldValue &v)
{
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    return 0.0;
}

std::int64_t roundToInt(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw DataSetError("Wert au\xDF"
                           "erhalb des g\xFCltigen Bereichs");
    return static_cast<std::int64_t>(std::llround(d));
}

} // namespace

DataSetField::DataSetField(DataSet &dataSet, int index, FieldDef def)
    : m_ds(dataSet)
    , m_index(index)
    , m_def(std::move(def))
{}

bool DataSetField::isNumeric() const
{
    return m_def.kind == FieldKind::AutoInc || m_def.kind == FieldKind::Integer
           || m_def.kind == FieldKind::Float || m_def.kind == FieldKind::Currency;
}

const FieldValue &DataSetField::value() const
{
    return m_ds.valueAt(m_index);
}

void DataSetField::setValue(FieldValue v)
{
    // Keep the stored alternative fixed per kind, whatever the caller handed in.
    if (isIntegerKind(m_def.kind)) {
        if (const auto *d = std::get_if<double>(&v))
            v = roundToInt(*d);
        if (m_def.kind == FieldKind::Boolean) {
            if (const auto *i = std::get_if<std::int64_t>(&v))
                v = std::int64_t(*i != 0);
        }
    } else if (isFloatKind(m_def.kind)) {
        if (const auto *i = std::get_if<std::int64_t>(&v))
            v = static_cast<double>(*i);
    }
    if (std::holds_alternative<std::string>(v) && !(m_def.kind == FieldKind::String || isBlob())) {
        setAsString(std::get<std::string>(v));
        return;
    }
    if (!std::holds_alternative<std::string>(v) && !std::holds_alternative<std::monostate>(v)
        && (m_def.kind == FieldKind::String || isBlob())) {
        // A number written to a text field becomes its text.
        FieldValue tmp = v;
        v = std::holds_alternative<std::int64_t>(tmp) ? IntToStr(std::get<std::int64_t>(tmp))
                                                      : FloatToStr(std::get<double>(tmp));
    }
    m_ds.setValueAt(m_index, std::move(v));
}

bool DataSetField::isNull() const
{
    return std::holds_alternative<std::monostate>(value());
}

void DataSetField::clear()
{
    m_ds.setValueAt(m_index, std::monostate{});
}

void DataSetField::conversionError(std::string_view text, const char *what) const
{
    throw DataSetError("'" + std::string(text) + "' ist kein g\xFCltiger " + what + " (Feld '"
                       + m_def.name + "')");
}

std::string fieldValueToText(FieldKind kind, const FieldValue &v)
{
    if (std::holds_alternative<std::monostate>(v))
        return {};
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    switch (kind) {
    case FieldKind::Boolean:
        return toDouble(v) != 0 ? "True" : "False";
    case FieldKind::Float:
        return FloatToStr(toDouble(v));
    case FieldKind::Currency:
        return FloatToStrF(toDouble(v), formatSettings().currencyDecimals, false);
    case FieldKind::Date:
        return DateToStr(toDouble(v));
    case FieldKind::DateTime:
        return DateTimeToStr(toDouble(v));
    default:
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return IntToStr(*i);
        return FloatToStr(toDouble(v));
    }
}

std::string DataSetField::asString() const
{
    return fieldValueToText(m_def.kind, value());
}

void DataSetField::setAsString(std::string_view text)
{
    if (m_def.kind == FieldKind::String || isBlob()) {
        m_ds.setValueAt(m_index, std::string(text));
        return;
    }
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        clear();
        return;
    }
    FieldValue v;
    if (!fieldValueFromText(m_def.kind, text, v)) {
        switch (m_def.kind) {
        case FieldKind::Boolean:
            conversionError(text, "Boolescher Wert");
        case FieldKind::Float:
        case FieldKind::Currency:
            conversionError(text, "Gleitkommawert");
        case FieldKind::Date:
        case FieldKind::DateTime:
            conversionError(text, "Datums- und Zeitwert");
        default:
            conversionError(text, "Integerwert");
        }
    }
    if ((m_def.kind == FieldKind::Integer || m_def.kind == FieldKind::AutoInc)
        && std::holds_alternative<double>(v)) {
        conversionError(text, "Integerwert");
    }
    setValue(std::move(v));
}

std::int64_t DataSetField::asInteger() const
{
    const FieldValue &v = value();
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return roundToInt(*d);
    if (const auto *s = std::get_if<std::string>(&v)) {
        if (s->empty())
            return 0;
        if (auto i = TryStrToInt(*s))
            return *i;
        conversionError(*s, "Integerwert");
    }
    return 0;
}

void DataSetField::setAsInteger(std::int64_t value)
{
    setValue(value);
}

double DataSetField::asFloat() const
{
    const FieldValue &v = value();
    if (const auto *s = std::get_if<std::string>(&v)) {
        if (s->empty())
            return 0;
        if (auto f = TryStrToFloat(*s))
            return *f;
        conversionError(*s, "Gleitkommawert");
    }
    return toDouble(v);
}

void DataSetField::setAsFloat(double value)
{
    setValue(value);
}

bool DataSetField::asBoolean() const
{
    const FieldValue &v = value();
    if (const auto *s = std::get_if<std::string>(&v)) {
        if (s->empty())
            return false;
        FieldValue b;
        if (!fieldValueFromText(FieldKind::Boolean, *s, b))
            conversionError(*s, "Boolescher Wert");
        return std::get<std::int64_t>(b) != 0;
    }
    return toDouble(v) != 0;
}

void DataSetField::setAsBoolean(bool value)
{
    if (m_def.kind == FieldKind::String || isBlob())
        m_ds.setValueAt(m_index, std::string(value ? "True" : "False"));
    else
        setValue(std::int64_t(value ? 1 : 0));
}

double DataSetField::asDateTime() const
{
    const FieldValue &v = value();
    if (const auto *s = std::get_if<std::string>(&v)) {
        if (s->empty())
            return 0;
        if (auto d = TryStrToDateTime(*s))
            return *d;
        conversionError(*s, "Datums- und Zeitwert");
    }
    return toDouble(v);
}

void DataSetField::setAsDateTime(double value)
{
    if (m_def.kind == FieldKind::String || isBlob())
        m_ds.setValueAt(m_index, DateTimeToStr(value));
    else
        setValue(value);
}

std::string DataSetField::asBytes() const
{
    return asString();
}

void DataSetField::setAsBytes(std::string_view bytes)
{
    setAsString(bytes);
}

void DataSetField::setAsLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    setAsString(text);
}

const std::string &DataSetField::displayLabel() const
{
    return m_displayLabel.empty() ? m_def.name : m_displayLabel;
}

int DataSetField::displayWidth() const
{
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_def.kind) {
    case FieldKind::String:
        return m_def.size > 0 ? m_def.size : 20;
    case FieldKind::Boolean:
        return 5;
    case FieldKind::Date:
        return 10;
    case FieldKind::DateTime:
        return 18;
    default:
        return 10;
    }
}

FieldAlignment DataSetField::alignment() const
{
    return isNumeric() ? FieldAlignment::Right : FieldAlignment::Left;
}

// The field order of the data set lives here, beside the fields it orders.
DataSetField &DataSet::fieldAtPosition(int position) const
{
    return field(m_fieldOrder.at(static_cast<std::size_t>(position)));
}

int DataSet::fieldPosition(const DataSetField &field) const
{
    const auto it = &field.dataSet() == this
                        ? std::find(m_fieldOrder.begin(), m_fieldOrder.end(), field.index())
                        : m_fieldOrder.end();
    if (it == m_fieldOrder.end())
        throw DataSetError("Feld '" + field.fieldName() + "' geh\xF6rt nicht zu dieser Datenmenge");
    return static_cast<int>(it - m_fieldOrder.begin());
}

void DataSet::moveField(const DataSetField &field, int position)
{
    const int from = fieldPosition(field);
    const int to = std::clamp(position, 0, fieldCount() - 1);
    if (from == to)
        return;
    const auto first = m_fieldOrder.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    notify(DataSetEvent::LayoutChanged);
}

} // namespace platform
