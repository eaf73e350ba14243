#pragma once

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbForward.h"
#include "platform/tables/SqliteTable.h"
