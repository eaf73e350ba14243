/*
 * Derives the rows of a list from their row numbers alone, so the same count gives the same data
 * on each run. The rows go two ways: job() builds the finished ListJob in memory, while
 * writeSpoolJob() stores the same columns and cells as one head record and its detail records.
 * Both pair Columns with the result of cells() by position, so the two must keep the same length
 * and order.
 */
#pragma once

// The module's own result list as its spooler writes a list job: the fifteen visible columns of
// its grid with the widths the grid gave them on the screen, and rows of varied names,
// companies, streets, towns, e-mail addresses, telephone numbers and amounts with thousands.
#include "output/ListJob.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace modulelist {

struct Column
{
    const char *head;
    int width;
};

inline constexpr Column Columns[] = {{"Nummer", 63},
                                     {"Datum", 67},
                                     {"Firma", 35},
                                     {"Strasse", 84},
                                     {"Vorname", 49},
                                     {"Nachname", 57},
                                     {"PLZ", 39},
                                     {"Ort", 91},
                                     {"Land", 38},
                                     {"Betrag", 49},
                                     {"Kontakt", 82},
                                     {"Email", 38},
                                     {"Telefon", 103},
                                     {"KNR", 39},
                                     {"INFO1", 37}};
// Zero-based index of "Betrag" in Columns; it has to move when a column is put in before it.
inline constexpr int AmountColumn = 9;

// An amount as the grid shows it, from 0,00 to 99.999,99.
inline std::string amount(int r)
{
    // The product is taken in long long because an int would overflow from about row 271,000. 7919
    // shares no factor with 10,000,000, so amounts repeat only after ten million rows. Row 1 gives
    // 7919 cents, shown as 79,19.
    const int cents = static_cast<int>((static_cast<long long>(r) * 7919) % 10'000'000);
    const int euros = cents / 100;
    std::string whole = std::to_string(euros % 1000);
    // Adding 1000 and cutting the first digit keeps leading zeros: 1005 euros become "1" + "." +
    // "005". The cents are padded the same way with 100, so 5 cents become "05".
    if (euros >= 1000)
        whole = std::to_string(euros / 1000) + "." + std::to_string(1000 + euros % 1000).substr(1);
    return whole + "," + std::to_string(100 + cents % 100).substr(1);
}

// The cells of row `r`, in column order.
inline std::vector<std::string> cells(int r)
{
    // The row number picks from these tables by remainder, so it must not be negative. Their
    // lengths differ, which keeps the combinations varied from row to row.
    static const char *const firstNames[] = {"Anna",
                                             "Josef",
                                             "Urs",
                                             "Petra",
                                             "Giulia",
                                             "Jan",
                                             "Claire",
                                             "Maximilian",
                                             "Friederike",
                                             "Ole"};
    // The octal escapes are single Windows-1252 bytes, \374 for ü, not UTF-8.
    static const char *const lastNames[] = {"Huber",
                                            "Gruber",
                                            "M\374ller",
                                            "Schmidt",
                                            "Rossi",
                                            "de Vries",
                                            "Blanc",
                                            "Schneider-Hoffmann",
                                            "Lang",
                                            "Wei\337"};
    // The empty entry leaves the company blank in every eighth row (3, 11, 19, ...), so that lists
    // also contain an empty cell.
    static const char *const companies[] = {"Brauerei Huber GmbH",
                                            "Tischlerei Gruber",
                                            "K\344serei M\374ller AG",
                                            "",
                                            "Verde Srl",
                                            "Bakkerij de Vries",
                                            "Weingut Lang",
                                            "Atelier Blanc S.\340 r.l."};
    // An octal escape ends after three digits, so the "e" after \337 stays a letter; a hexadecimal
    // escape would take it in as a further digit.
    static const char *const streets[] = {"Hauptstr.",
                                          "Lindengasse",
                                          "Dorfstrasse",
                                          "Am Markt",
                                          "Via Roma",
                                          "Kerkstraat",
                                          "Moselweg",
                                          "Rue du Fort",
                                          "Industriestra\337e"};
    static const char *const towns[] = {"M\374nchen",
                                        "Wien",
                                        "Bern",
                                        "Hamburg",
                                        "Bozen",
                                        "Amsterdam",
                                        "Trier",
                                        "Luxembourg",
                                        "Wiener Neudorf",
                                        "Frankfurt am Main"};
    // Runs parallel to `towns`: both are read with the same index, so a change to one needs the
    // same change in the other.
    static const char *const countries[]
        = {"DE", "AT", "CH", "DE", "IT", "NL", "DE", "LU", "AT", "DE"};
    const std::string n = std::to_string(r);
    // The first name changes with each row and the last name after ten, so a full name comes back
    // after 100 rows. The town stays for three rows.
    const std::string first = firstNames[r % 10];
    const std::string last = lastNames[(r / 10) % 10];
    const int town = (r / 3) % 10;
    // Days run from 10 to 27 and months from 10 to 12, so each date is valid and needs no padding.
    // Row 25 gives "5025 7025", 17.11.2026, Tischlerei Gruber, Rue du Fort 26, Jan Müller, 10925
    // Wiener Neudorf, AT and 1.979,75.
    return {std::to_string(5000 + r) + " " + std::to_string(7000 + r),
            std::to_string(10 + r % 18) + "." + std::to_string(10 + r % 3) + ".2026",
            companies[r % 8],
            std::string(streets[r % 9]) + " " + std::to_string(1 + r % 120),
            first,
            last,
            std::to_string(10000 + (r * 37) % 89999),
            towns[town],
            countries[town],
            amount(r),
            last + " " + first,
            "kunde" + n + "@example.org",
            "+49 " + std::to_string(30 + r % 60) + " "
                + std::to_string(1000000 + (r * 13) % 8999999),
            std::to_string(10000 + r % 5000),
            "Bestellung " + n};
}

// The list job of `rows` rows, landscape, in the job font the module's layout leaves
// (Arial 10), as the output program reads it from the spool.
inline output::ListJob job(int rows)
{
    output::ListJob job;
    job.printName = "Paketlisten-Bench";
    job.landscape = true;
    job.fontName = "Arial";
    job.fontSize = 10;
    for (int c = 0; c < static_cast<int>(std::size(Columns)); ++c) {
        // Only the amount column gets 1; the same value fills both of the column's last two
        // fields.
        const int alignment = c == AmountColumn ? 1 : 0;
        job.columns.push_back({Columns[c].head, Columns[c].width, alignment, alignment});
    }
    job.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::string row;
        bool first = true;
        for (const std::string &cell : cells(r)) {
            // The separator stands between cells only, 14 for 15 cells. An empty cell leaves two
            // separators side by side, so the cells after it keep their column.
            if (!first)
                row.push_back(output::ListJob::CellSeparator);
            row += cell;
            first = false;
        }
        job.rows.push_back(std::move(row));
        // One empty entry for each row keeps secondLines as long as rows.
        job.secondLines.emplace_back();
    }
    return job;
}

// Writes a job of `rows` rows with PRIO 0 in one transaction, as the module's spooler does:
// from the last row to the first, an empty cell as a CR; `describe` sets the job's further
// fields. Its ID.
inline std::int64_t writeSpoolJob(platform::DbConnection &c,
                                  platform::DbTable &spool,
                                  platform::DbTable &det,
                                  int rows,
                                  const std::function<void(platform::DbTable &)> &describe = {})
{
    // Opened before the first append and committed after the last post, so the head record and its
    // details are stored together.
    platform::DbTransaction transaction(c);
    spool.append();
    spool.fieldByName("PRIO").setAsInteger(0);
    spool.fieldByName("DataGrid").setAsBoolean(true);
    spool.fieldByName("LANDSCAPE").setAsBoolean(true);
    // Runs while the new record is still unposted. It can replace the three values set above, but
    // headings and widths written to the h and hw fields are overwritten below.
    if (describe)
        describe(spool);
    // The field names count from 1: Columns[0] goes to h1 and hw1, Columns[14] to h15 and hw15.
    for (std::size_t i = 0; i < std::size(Columns); ++i) {
        const std::string n = std::to_string(i + 1);
        spool.fieldByName("h" + n).setAsString(Columns[i].head);
        spool.fieldByName("hw" + n).setAsInteger(Columns[i].width);
    }
    spool.post();
    // Read after the post and before any detail record, since each of those carries it in idmain
    // to name its job.
    const std::int64_t id = spool.fieldByName("ID").asInteger();
    // Three rows are written as 2, 1, 0; with none, only the head record is stored.
    for (int r = rows - 1; r >= 0; --r) {
        det.append();
        const std::vector<std::string> rowCells = cells(r);
        // In row 3 the company is empty, so d3 receives the CR, whereas job() keeps such a cell as
        // empty text.
        for (std::size_t i = 0; i < rowCells.size(); ++i)
            det.fieldByName("d" + std::to_string(i + 1))
                .setAsString(rowCells[i].empty() ? "\r" : rowCells[i]);
        det.fieldByName("idmain").setAsInteger(id);
        det.post();
    }
    transaction.commit();
    return id;
}

} // namespace modulelist
