#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace records {

// An HTML text with its display options (two scales, three flags and a mode), kept in two
// settings records or in two fields of a spool job.
class THTML final
{
public:
    double Scale1 = 0;
    double Scale2 = 0;
    bool Flag1 = false;
    bool Flag2 = false;
    bool Flag3 = false;
    int Mode = 2;
    std::string Text;

    // Ident > 0: the settings record of that number; 0: the fields "HTML_TextPart" and
    // "HTML_OtherPart" of the current record. Failures are ignored.
    void LoadFromTable(platform::DataSet &table, int textIdent, int partsIdent);
    void SaveToTable(platform::DataSet &table, int textIdent, int partsIdent) const;

    // The six option lines: the scales (0 or no number gives 1.0), the flags ("1" is set) and
    // the mode (2 when no number); missing lines count as empty.
    void LoadOptions(const std::vector<std::string> &lines);
    std::vector<std::string> OptionLines() const;
    // Both scales 0, flags off, mode 0: the state before the options are read.
    void ResetOptions();
};

enum class TAutoActionMode { aa_none, aa_manual, aa_auto };
enum class TAutoActionMailType { aa_html, aa_pdf, aa_text };

// "Nein", "Vorschlag", "Auto".
std::string AutoActionModeCaption(TAutoActionMode mode);
// "HTML", "PDF", "TEXT".
std::string AutoActionMailTypeCaption(TAutoActionMailType type);
// "html", "pdf", "txt".
std::string AutoActionMailTypeExtension(TAutoActionMailType type);

// What happens automatically after a document of one type is saved, printed or sent.
struct TAutoActionItem
{
    TAutoActionMode PDFFileAfterClose = TAutoActionMode::aa_none;
    TAutoActionMode PDFFileAfterSave = TAutoActionMode::aa_none;
    TAutoActionMode WVLAfterSave = TAutoActionMode::aa_none;
    TAutoActionMode WVLAfterClose = TAutoActionMode::aa_none;
    TAutoActionMode PrintAfterSendClose = TAutoActionMode::aa_none;
    bool SendAfterPrintClose = false;
    TAutoActionMailType DefaultMailType = TAutoActionMailType::aa_html;
    std::string BCC; // blind-copy addresses, one per line
    bool SLayout = false;
    bool NextDocByClose = false;

    bool operator==(const TAutoActionItem &) const = default;
};

// The automatic actions, item i for document type index i, streamed as a component.
class TAutoActionItems final
{
public:
    TAutoActionItem &Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TAutoActionItem &GetItem(int index) { return m_items.at(static_cast<std::size_t>(index)); }
    const TAutoActionItem &GetItem(int index) const
    {
        return m_items.at(static_cast<std::size_t>(index));
    }
    void Clear() { m_items.clear(); }

    // Reads the stored collection; an empty or damaged stream leaves no items.
    void LoadFromStream(std::string_view stream);

private:
    std::vector<TAutoActionItem> m_items;
};

} // namespace records
