/*
 * Writes the rows of an in-memory table as a CSV text and reads such a text back, with the
 * MemTable methods at the end as thin wrappers for strings and files. Saving picks the fields
 * once, then writes the version record, the header and the rows through the same quoting and
 * record-end helpers. Loading first splits the whole text into records, then maps columns to
 * fields, then converts each record's values by field kind. The table gets its new rows in one
 * last step, so an exception before it leaves the old ones in place. The same settings must be
 * used for both directions.
 */
#include "platform/tables/MemTableCsv.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/tables/FilterExpression.h"
#include "platform/tables/MemTable.h"

#include <cerrno>

namespace platform {

namespace {

const char *const kVersionMarker = "@@FILE VERSION@@";

// Takes the byte as unsigned: as a negative char, a byte from 0x80 up would count as below 0x20
// and be escaped for nothing.
bool needsEscape(unsigned char c, const MemTableCsvFormat &f)
{
    return c < 0x20 || c == static_cast<unsigned char>(f.quote)
           || c == static_cast<unsigned char>(f.escape);
}

// The escape is followed by exactly two upper-case hex digits. With the default settings a quote
// inside a text becomes %22, a percent sign %25 and a carriage return %0D, which parseRecords
// turns back into single bytes.
void appendQuoted(std::string &out, std::string_view value, const MemTableCsvFormat &f)
{
    static const char hex[] = "0123456789ABCDEF";
    out += f.quote;
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c, f)) {
            out += f.escape;
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += f.quote;
}

// A record delimiter that is itself a line break is not written separately, since the CR LF
// already ends the record.
void endRecord(std::string &out, const MemTableCsvFormat &f)
{
    if (f.recordDelimiter != '\r' && f.recordDelimiter != '\n')
        out += f.recordDelimiter;
    out += "\r\n";
}

// One value of a record: `quoted` tells an empty text ("") from an empty field.
struct CsvValue
{
    std::string text;
    bool quoted = false;
};

// Returns -1 for a character that is no hex digit, which parseRecords uses to tell a hex escape
// from an escaped character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Throws the same exception type that the record loop in load catches, so a failure inside one
// record can be reported while a failure of the splitting or the header ends the load.
[[noreturn]] void badStream(const std::string &why)
{
    throw DataSetError("Ung\xFCltige CSV-Daten: " + why);
}

// Splits the stream into records of values; a record ends at a line break outside quotes.
std::vector<std::vector<CsvValue>> parseRecords(std::string_view in, const MemTableCsvFormat &f)
{
    std::vector<std::vector<CsvValue>> records;
    std::vector<CsvValue> record;
    CsvValue value;
    // Keeps blank lines, and the LF after a CR, from producing records of their own.
    bool any = false; // something was read since the last record end
    std::size_t i = 0;
    const auto finishValue = [&] {
        record.push_back(std::move(value));
        // A fresh value is needed after the move, or the quoted flag would carry over to the next
        // field.
        value = CsvValue{};
    };
    const auto finishRecord = [&] {
        if (!any)
            return;
        finishValue();
        // The record delimiter before the line end leaves one empty value behind.
        if (f.recordDelimiter == f.fieldDelimiter && !record.empty() && !record.back().quoted
            && record.back().text.empty()) {
            // With the default format the line "a",, ends in two delimiters and is split into a,
            // an empty field and one more empty value. Only that last one goes, so a trailing
            // empty field of the row survives. A quoted empty text is kept as well, because it is
            // a real value.
            record.pop_back();
        }
        records.push_back(std::move(record));
        record.clear();
        any = false;
    };
    while (i < in.size()) {
        const char c = in[i];
        if (c == '\r' || c == '\n') {
            finishRecord();
            ++i;
            continue;
        }
        any = true;
        // Inside the quotes, delimiters and raw line breaks are plain text. After the closing
        // quote the value stays open until a delimiter or line end, so a further quoted part is
        // appended to it: "a""b" reads as ab, not as a text with a quote in it.
        if (c == f.quote) {
            value.quoted = true;
            ++i;
            for (;;) {
                if (i >= in.size())
                    badStream("Anf\xFChrungszeichen nicht geschlossen");
                const char d = in[i];
                if (d == f.quote) {
                    ++i;
                    break;
                }
                if (d == f.escape) {
                    // Two hex digits after the escape take precedence over the single-character
                    // form: %41 gives A, while %% gives one percent sign because the second one is
                    // no hex digit.
                    if (i + 2 < in.size() && hexDigit(in[i + 1]) >= 0 && hexDigit(in[i + 2]) >= 0) {
                        value.text
                            += static_cast<char>(hexDigit(in[i + 1]) * 16 + hexDigit(in[i + 2]));
                        i += 3;
                    } else if (i + 1 < in.size()) {
                        value.text += in[i + 1]; // an escaped character stands for itself
                        i += 2;
                    } else {
                        badStream("Escape-Zeichen am Ende");
                    }
                    continue;
                }
                value.text += d;
                ++i;
            }
            continue;
        }
        if (c == f.fieldDelimiter || c == f.recordDelimiter) {
            finishValue();
            ++i;
            continue;
        }
        // Even a blank between the closing quote and the delimiter is refused. The message literal
        // is split because the hex escape would otherwise swallow the following e as another
        // digit.
        if (value.quoted)
            badStream("Zeichen nach schlie\xDF"
                      "endem Anf\xFChrungszeichen");
        value.text += c;
        ++i;
    }
    // The last record counts even when the text does not end with a line break.
    finishRecord();
    return records;
}

} // namespace

std::string MemTableCsv::save(const MemTable &table, const MemTableCsvFormat &f)
{
    // Loading without a header rebuilds this selection by the same rule, so both must change
    // together.
    std::vector<int> fields;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const DataSetField &fld = table.field(i);
        if (fld.isBlob() && !f.saveBlobs)
            continue;
        if (!fld.visible() && !f.saveInvisible)
            continue;
        fields.push_back(i);
    }
    std::string out;
    if (!f.version.empty()) {
        appendQuoted(out, kVersionMarker, f);
        out += f.fieldDelimiter;
        appendQuoted(out, f.version, f);
        endRecord(out, f);
    }
    if (f.header) {
        for (std::size_t n = 0; n < fields.size(); ++n) {
            if (n > 0)
                out += f.fieldDelimiter;
            appendQuoted(out, table.field(fields[n]).fieldName(), f);
        }
        endRecord(out, f);
    }
    // Goes through the stored rows rather than the view, so neither the filter nor an active index
    // affects which rows are written or their order.
    for (const auto &row : table.m_rows) {
        for (std::size_t n = 0; n < fields.size(); ++n) {
            if (n > 0)
                out += f.fieldDelimiter;
            const auto idx = static_cast<std::size_t>(fields[n]);
            const FieldValue &v = row->values[idx];
            // The delimiter is already out, so a field without a value still holds its column; an
            // empty text is written as a pair of quotes instead.
            if (std::holds_alternative<std::monostate>(v))
                continue;
            const FieldKind kind = table.fieldDefs()[idx].kind;
            if (kind == FieldKind::Boolean)
                appendQuoted(out, std::get<std::int64_t>(v) ? f.trueText : f.falseText, f);
            else
                appendQuoted(out, fieldValueToText(kind, v), f);
        }
        endRecord(out, f);
    }
    return out;
}

void MemTableCsv::load(MemTable &table, std::string_view bytes, const MemTableCsvFormat &f)
{
    auto records = parseRecords(bytes, f);
    std::size_t next = 0;
    // The marker alone decides: the record is skipped whatever version it names and whatever
    // version the settings hold.
    if (next < records.size() && !records[next].empty()
        && records[next][0].text == kVersionMarker) {
        ++next;
    }
    // Which table field each column fills (-1: a column the table does not have).
    std::vector<int> columns;
    if (f.header) {
        if (next >= records.size())
            badStream("Kopfzeile fehlt");
        for (const CsvValue &name : records[next]) {
            // Columns may come in another order than the fields, and one the table does not know
            // is skipped. If a name occurs twice, the later non-empty value wins.
            const DataSetField *fld = table.findField(name.text);
            columns.push_back(fld ? fld->index() : -1);
        }
        ++next;
    } else {
        // Without names the position decides, so the blob and visibility settings must match those
        // used for saving, or values land in the wrong fields.
        for (int i = 0; i < table.fieldCount(); ++i) {
            const DataSetField &fld = table.field(i);
            if ((fld.isBlob() && !f.saveBlobs) || (!fld.visible() && !f.saveInvisible))
                continue;
            columns.push_back(i);
        }
    }
    // The values of one record by the header's columns; raises for a record that does not fit.
    const auto recordValues = [&](const std::vector<CsvValue> &rec, int number) {
        if (rec.size() > columns.size())
            badStream("Datensatz " + std::to_string(number) + " hat zu viele Werte");
        // One slot for each table field: fields without a column, and those a short record does
        // not reach, keep the default value.
        MemTable::Record values(static_cast<std::size_t>(table.fieldCount()));
        for (std::size_t c = 0; c < rec.size(); ++c) {
            if (columns[c] < 0 || (!rec[c].quoted && rec[c].text.empty()))
                continue;
            const auto idx = static_cast<std::size_t>(columns[c]);
            const FieldKind kind = table.fieldDefs()[idx].kind;
            FieldValue v;
            bool ok = true;
            // The configured Boolean texts are tried first and must match exactly; other texts go
            // to the general conversion.
            if (kind == FieldKind::Boolean && rec[c].text == f.trueText)
                v = std::int64_t(1);
            else if (kind == FieldKind::Boolean && rec[c].text == f.falseText)
                v = std::int64_t(0);
            else
                ok = fieldValueFromText(kind, rec[c].text, v);
            // A number beyond the integer range would fail every later read of the field.
            if (ok && (kind == FieldKind::Integer || kind == FieldKind::AutoInc)
                && !std::holds_alternative<std::int64_t>(v))
                ok = false;
            if (!ok) {
                badStream("'" + rec[c].text + "' passt nicht zu Feld '"
                          + table.fieldDefs()[idx].name + "'");
            }
            // Keeps one representation per kind: if the text 12 was converted to an integer for a
            // Float field, it is stored as 12.0.
            if ((kind == FieldKind::Float || kind == FieldKind::Currency || kind == FieldKind::Date
                 || kind == FieldKind::DateTime)
                && std::holds_alternative<std::int64_t>(v)) {
                v = static_cast<double>(std::get<std::int64_t>(v));
            }
            values[idx] = std::move(v);
        }
        return values;
    };
    std::vector<MemTable::Record> rows;
    int number = 0;
    for (; next < records.size(); ++next) {
        const auto &rec = records[next];
        // Counts data records only, so number 1 is the first one after the version and header
        // records.
        ++number;
        try {
            rows.push_back(recordValues(rec, number));
        } catch (const DataSetError &e) {
            // Without a handler the first bad record ends the load; with one, that record is left
            // out and the loop goes on.
            if (!f.onBadRecord)
                throw;
            f.onBadRecord(number, e.what());
        }
    }
    table.replaceRows(std::move(rows));
}

std::string MemTable::saveToCsv(const MemTableCsvFormat &format) const
{
    return MemTableCsv::save(*this, format);
}

void MemTable::loadFromCsv(std::string_view bytes, const MemTableCsvFormat &format)
{
    MemTableCsv::load(*this, bytes, format);
}

void MemTable::saveToFile(const std::string &path, const MemTableCsvFormat &format) const
{
    // The whole text is built before the write starts, so an exception while saving does not touch
    // the file.
    if (!writeFileAtomic(path, saveToCsv(format)))
        throw DataSetError("Datei '" + path
                           + "' kann nicht geschrieben werden: " + osErrorText(errno));
}

void MemTable::loadFromFile(const std::string &path, const MemTableCsvFormat &format)
{
    std::string bytes;
    std::string why;
    if (ReadSettingsFile(path, bytes, &why) != BoundedRead::Read)
        throw DataSetError("Datei '" + path + "' kann nicht gelesen werden: " + why);
    loadFromCsv(bytes, format);
}

} // namespace platform
