#pragma once

#include "editor/commands/RVActionColor.h"
#include "editor/commands/RVActions.h"
#include "platform/richtext/StyleSheet.h"

#include <memory>

namespace office {

// The document's background colour.
class TrvActionColor final : public TrvActionCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionColor(QObject *owner = nullptr);
    void ApplyColor(platform::RichEditor &editor, int userData) override;
    platform::TColor GetCurrentColor(platform::RichEditor &editor) override;
};

enum TRVAFillColorApplyToElement : unsigned {
    rvafcaText = 0x1,
    rvafcaParagraph = 0x2,
    rvafcaCell = 0x4,
    rvafcaTable = 0x8,
};

// Asks where a background colour goes (selected text, paragraph, table cells or the whole
// table) and which, then hands it to the command for that target.
class TrvActionFillColor final : public TrvAction
{
    Q_OBJECT
public:
    explicit TrvActionFillColor(QObject *owner = nullptr);

    unsigned AllowApplyingTo = rvafcaText | rvafcaParagraph | rvafcaCell | rvafcaTable;

    void ExecuteTarget(QObject *target) override;
    void ProcessItem(const platform::DocumentPart &part,
                     int itemNo,
                     platform::RichEditor &editor,
                     TrvIterationData &data) override;

private:
    // The working fields of one execution.
    platform::TColor m_textColor = platform::clNone;
    platform::TColor m_paraColor = platform::clNone;
    std::unique_ptr<platform::RVRect> m_padding;
    std::unique_ptr<platform::RVBooleanRect> m_sides;
    bool m_textColorFound = false;
    bool m_paraColorFound = false;
    bool m_textColorMixed = false;
    bool m_paraColorMixed = false;
};

} // namespace office
