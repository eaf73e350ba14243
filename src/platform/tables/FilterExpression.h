#pragma once

#include "platform/tables/DataSetField.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A parsed filter text ("ISMAIL=0 AND PRIO>0", "ADRESSIDF=17", "Grid='a''b'"): comparisons of a
// field with a value, joined by AND, OR, NOT and brackets. Values are converted to the field's
// kind once, then either tested against in-memory records or handed to SQL as bound
// parameters, so no value text ever becomes SQL.
class FilterExpression final
{
public:
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

    // Raises DataSetError for a syntax error, an unknown field or a value that does not fit
    // its field. An empty (blank) text gives nullptr: no filter.
    static std::unique_ptr<FilterExpression> parse(std::string_view text,
                                                   const std::vector<FieldDef> &fields);

    ~FilterExpression();
    FilterExpression(const FilterExpression &) = delete;
    FilterExpression &operator=(const FilterExpression &) = delete;

    // The record holds one value per field, in field order.
    bool matches(const std::vector<FieldValue> &record) const;

    // Appends the condition as SQL with "?" placeholders; `params` gets (field index, value)
    // in order, so the caller binds each value as its field stores it.
    // `column` gives the quoted column name of a field index.
    void appendSql(std::string &sql,
                   std::vector<std::pair<int, FieldValue>> &params,
                   const std::function<std::string(int)> &column) const;

    // The comparison used by filters, locate and the in-memory table: SQL-like, so an empty
    // field matches nothing; numbers compare as numbers, texts byte by byte.
    static bool compare(const FieldValue &field, Op op, const FieldValue &value);

    struct Node;

private:
    explicit FilterExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};

// Converts a value given as text to a field's kind, as filters, locate and seek read their
// values ("12", "1,5", "True", "31.12.2026"). false when the text is no such value.
bool fieldValueFromText(FieldKind kind, std::string_view text, FieldValue &out);

} // namespace platform
