#pragma once

#include "platform/tables/DbForward.h"
#include "platform/tables/SqliteConnection.h"
