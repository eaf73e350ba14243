/*
 * Forwards trimming to core::Trim, so both follow the same rule.
 */
#include "records/TrimText.h"

#include "core/TextUtils.h"

namespace records {

std::string TrimText(std::string_view text)
{
    return core::Trim(text);
}

} // namespace records
