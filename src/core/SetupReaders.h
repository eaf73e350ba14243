#pragma once

#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace platform {
class DataSet;
}

namespace core {

// Readers of the suite's settings table "setup.ADT": one record per setting number ("Ident"),
// with a short text ("stringItem"), a memo ("MemoItem") and a picture blob ("logo").

// Filter off, index "IDENT"; a failure is reported in the message box and gives false.
bool SelectSetupIndex(platform::DataSet &table);
// Makes the record of that setting number current; false when there is none.
bool FindSetupRecord(platform::DataSet &table, int ident);
// The "stringItem" of the setting and true, or `fallback` and false.
bool ReadSetupString(platform::DataSet &table,
                     int ident,
                     std::string &value,
                     std::string_view fallback);
// The lines of the "MemoItem" and true; without the record false (lines cleared when asked).
bool ReadSetupLines(platform::DataSet &table,
                    int ident,
                    std::vector<std::string> &lines,
                    bool clearIfMissing);
// The stored bytes of the "MemoItem" and true; without the record false and no bytes.
bool ReadSetupMemo(platform::DataSet &table, int ident, std::string &bytes);
// The "stringItem" of the current record as a number: trimmed, "." and "," taken as the
// decimal separator; 0 when it is none.
double ReadSetupNumber(platform::DataSet &table);
// The picture in the "logo" blob of the setting, inflated when compressed; true when the blob
// held data that loaded. Any failure gives false.
bool LoadLogo(platform::DataSet &table, int ident, QImage &picture);

} // namespace core
