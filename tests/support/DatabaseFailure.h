#pragma once

#include "platform/tables/DataSet.h"

#include <functional>
#include <string>

namespace testsupport {

// The message a request to a table or the database server gives, empty when it succeeds.
inline std::string databaseFailure(const std::function<void()> &request)
{
    try {
        request();
    } catch (const platform::DatabaseError &e) {
        return e.what();
    }
    return {};
}

} // namespace testsupport
