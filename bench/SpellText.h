/*
 * Builds a repeatable word list by walking a fixed pool with a stride, so equal counts give equal
 * text and no random source is involved.
 */
#pragma once

// A German business text of any length for the spell benchmarks: sentences of a letter with
// umlauts and \xDF, abbreviations, an apostrophe, web and e-mail addresses, a few misspelt
// words.

#include <string>
#include <vector>

namespace benchsupport {

inline std::vector<std::string> germanWords(int count)
{
    // Umlauts and \xDF are single bytes, not UTF-8. A literal is split where the next letter is a
    // hex digit, as in "n\xE4" "chsten", because the escape would otherwise swallow it.
    static const char *const pool[] = {
        "Sehr",
        "geehrte",
        "Damen",
        "und",
        "Herren",
        "wir",
        "bedanken",
        "uns",
        "f\xFCr",
        "Ihre",
        "Bestellung",
        "die",
        "Lieferung",
        "erfolgt",
        "mit",
        "der",
        "n\xE4"
        "chsten",
        "Sendung",
        "an",
        "Ihre",
        "Adresse",
        "Stra\xDF"
        "e",
        "Gr\xF6\xDF"
        "e",
        "Rechnung",
        "Betrag",
        "zahlbar",
        "innerhalb",
        "von",
        "vierzehn",
        "Tagen",
        "ohne",
        "Abzug",
        "Paket",
        "Versand",
        "Spedition",
        "M\xFC"
        "nchen",
        "K\xF6ln",
        "\xDC"
        "bergabe",
        "freundlichen",
        "Gr\xFC\xDF"
        "en",
        "Lieferschein",
        "Ware",
        "beiliegend",
        "Bestellnummer",
        "Kunde",
        "Auftrag",
        "gepr\xFC"
        "ft",
        "Strase",
        "Nr.",
        "Tel.",
        "bzw.",
        "usw.",
        "inkl.",
        "ca.",
        "evtl.",
        "Str.",
        "geht's",
        "info@firma.de",
        "https://www.firma.de/rechnung?id=4711",
        "www.firma.de",
        "Rechnnung",
    };
    constexpr int poolSize = sizeof pool / sizeof *pool;
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(count));
    // Stride 7 shares no factor with the 61 entries, so each full block of 61 words uses every
    // entry once; i / poolSize shifts the next block's start: i = 0, 1, 2 pick 0, 7, 14, and i =
    // 61 picks 428 % 61 = 1. A pool size divisible by 7 would break this.
    for (int i = 0; i < count; ++i)
        words.emplace_back(pool[(i * 7 + i / poolSize) % poolSize]);
    return words;
}

} // namespace benchsupport
