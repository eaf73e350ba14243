#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class DataSet;
}

namespace records {

// The 21 free extra values of an address (telephone numbers, e-mail addresses and the like),
// kept in the address memo behind a marker line, with the address's time stamp.
class TAdressExObject
{
public:
    static constexpr int kValueCount = 21;
    static constexpr std::string_view kMarker = "@@@TAdressExObject@@@##||//$75176";

    TAdressExObject() = default;
    virtual ~TAdressExObject() = default;

    // Reads "MEMO" (inflated when compressed) and the time stamp "adr_47_" of the current
    // record; a memo that cannot be read gives 21 empty values, a bad stamp the time 0.
    virtual void LoadFromDataSet(platform::DataSet &dataSet);
    // The values alone, as LoadFromDataSet reads them; the time stamp stays as it is.
    void LoadFromMemoField(platform::DataSet &dataSet);
    // The whole memo of the current record without its CR LF pairs; empty on failure.
    virtual std::string GetMemoText(platform::DataSet &dataSet);

    // Line 0 the marker, lines 1..20 values 0..19, the rest value 20 (each line followed by
    // CR LF). Without the marker all values are empty.
    void LoadFromMemo(std::string_view memo);
    // Value `index` of the memo as LoadFromMemo and GetValue give it, read in place: for
    // readers that want one or two values of many addresses.
    static std::string ValueFromMemo(std::string_view memo, int index);
    // The memo of the "MEMO" bytes as LoadFromMemoField unpacks them: inflated when they
    // inflate, else as stored.
    static std::string UnpackMemo(std::string_view stored);

    // Value 0..20; empty for any other index.
    std::string GetValue(int index) const;
    // In memory only; other indexes are ignored.
    void SetValue(int index, std::string text);

    double TimeStamp = 0;

private:
    std::array<std::string, kValueCount> m_values;
};

// The extra value that address lists show: set by the settings load (21 shows none).
void SetAdressExObjectIndex(int index);
int AdressExObjectIndex();
// The extra value at the display index of the data set's current address; empty when the
// index is above 9.
std::string GetAdressExObjectText(platform::DataSet &dataSet);

} // namespace records
