#pragma once

#include "platform/ComponentStream.h"

#include <string>
#include <vector>

namespace widgets {

class TDBGridColumns;

// Carries a column collection through the component stream: a component of class
// "TColumnsWrapper_" with an empty name whose one property "Columns" holds one collection item
// per column, each with the column's published properties that its stored rules keep. The
// same bytes are a ".COL" layout file and a layout blob.
class TColumnsWrapper_ final
{
public:
    TColumnsWrapper_() = delete;

    static constexpr const char *ClassName = "TColumnsWrapper_";

    // The component of the columns (the collection is only read).
    static platform::Component Write(TDBGridColumns &columns);
    // Adds one column to `columns` per stored item, with every property it knows set; unknown
    // properties are skipped. `fieldNames` receives each item's field name as stored (a
    // column bound to a field takes the field's spelling). Raises
    // platform::ComponentStreamError for a component without a column collection or a known
    // property of the wrong kind.
    static void Read(const platform::Component &component,
                     TDBGridColumns &columns,
                     std::vector<std::string> *fieldNames = nullptr);
};

} // namespace widgets
