#pragma once

#include "platform/tables/ComponentStream.h"

#include <string>
#include <vector>

namespace widgets {

class TDBGridColumns;

// What a layout may hold: widths beyond this range are clamped to it, so no stored width can
// make the grid ask for a giant paint area, and columns beyond the count are not read (no grid
// shows that many; a damaged file may claim millions).
inline constexpr int kMaxLayoutColumnWidth = 10000;
inline constexpr int kMaxLayoutColumns = 1024;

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
    // column bound to a field takes the field's spelling). Widths are clamped to
    // 0..kMaxLayoutColumnWidth and items past kMaxLayoutColumns are left out; an item with a
    // known property of the wrong kind is left out too. Each of these is logged. Raises
    // platform::ComponentStreamError for a component without a column collection, or when
    // every item was damaged.
    static void Read(const platform::Component &component,
                     TDBGridColumns &columns,
                     std::vector<std::string> *fieldNames = nullptr);
};

} // namespace widgets
