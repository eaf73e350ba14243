/*
 * Reads single settings from a table that holds one record per number. SelectSetupIndex prepares
 * the table, FindSetupRecord moves it to a record, and the other readers take their field from
 * there. They share the table's current record as state: each lookup moves it, and ReadSetupNumber
 * does no lookup of its own, so it must follow a successful one.
 */
#include "core/SetupReaders.h"

#include "core/BlobCompression.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/Stream.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QImage>

#include <algorithm>

namespace core {

namespace {

constexpr const char *kIdentIndex = "IDENT";

} // namespace

bool SelectSetupIndex(platform::DataSet &table)
{
    try {
        // Filter and index are touched only when they differ from what is needed. A data set that
        // is not a DbTable keeps its order, and FindSetupRecord then searches by field.
        if (table.filtered())
            table.setFiltered(false);
        if (auto *sqlite = dynamic_cast<platform::DbTable *>(&table)) {
            if (!platform::Cp1252::sameText(sqlite->indexName(), kIdentIndex))
                sqlite->setIndexName(kIdentIndex);
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcCore) << "Selecting the index" << kIdentIndex
                          << "of the settings table failed:" << platform::exceptionText(e);
        ShowInfoBox(std::string("<B>Einstellungen Zugriffsfehler.</B><BR>") + e.what());
        return false;
    }
}

bool FindSetupRecord(platform::DataSet &table, int ident)
{
    const std::string key = platform::IntToStr(ident);
    auto *sqlite = dynamic_cast<platform::DbTable *>(&table);
    // seek() looks in the active index, so it is used only while that is IDENT; under another
    // index the number would be compared with the wrong key.
    if (sqlite && platform::Cp1252::sameText(sqlite->indexName(), kIdentIndex))
        return table.seek(key);
    // Another data set (or another index): look the number up in the field itself.
    return table.locate("Ident", key);
}

bool ReadSetupString(platform::DataSet &table,
                     int ident,
                     std::string &value,
                     std::string_view fallback)
{
    if (!FindSetupRecord(table, ident)) {
        value = std::string(fallback);
        return false;
    }
    value = table.fieldByName("stringItem").asString();
    return true;
}

bool ReadSetupLines(platform::DataSet &table,
                    int ident,
                    std::vector<std::string> &lines,
                    bool clearIfMissing)
{
    if (!FindSetupRecord(table, ident)) {
        // Without clearIfMissing the caller's lines stay, so they can be preset as defaults.
        if (clearIfMissing)
            lines.clear();
        return false;
    }
    lines = TextToLines(table.fieldByName("MemoItem").asBytes());
    return true;
}

bool ReadSetupMemo(platform::DataSet &table, int ident, std::string &bytes)
{
    // Emptied before the lookup, so a missing record cannot leave bytes of an earlier setting
    // behind.
    bytes.clear();
    if (!FindSetupRecord(table, ident))
        return false;
    bytes = table.fieldByName("MemoItem").asBytes();
    return true;
}

double ReadSetupNumber(platform::DataSet &table)
{
    std::string text = Trim(table.fieldByName("stringItem").asString());
    const char sep = platform::formatSettings().decimalSeparator;
    // Both marks become the program's separator, so with "," set, "1.5" and "1,5" both read as
    // 1.5. Thousand separators must not occur: "1.234,5" would turn into "1,234,5".
    std::replace(text.begin(), text.end(), '.', sep);
    std::replace(text.begin(), text.end(), ',', sep);
    return StrToFloatOrZero(text);
}

bool LoadLogo(platform::DataSet &table, int ident, QImage &picture)
{
    try {
        if (!FindSetupRecord(table, ident))
            return false;
        platform::MemoryStream blob;
        LoadCompressedBlob(table, "logo", blob);
        const std::string &bytes = blob.bytes();
        if (bytes.empty())
            return false;
        // Decoded into a local image first, so picture keeps its old content on every path that
        // returns false.
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar *>(bytes.data()),
                                static_cast<int>(bytes.size())))
            return false;
        picture = image;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcCore) << "Loading the logo of setting" << ident
                          << "failed:" << platform::exceptionText(e);
        return false;
    }
}

} // namespace core
