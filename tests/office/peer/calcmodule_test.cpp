// A calculation module as a shared library: the suite calls its "CalcModuleRun" with the
// mapping's name.

#include "CalcPeer.h"

extern "C" __attribute__((visibility("default"))) void CalcModuleRun(const char *mapName)
{
    calcpeer::AnswerMappedTable(mapName != nullptr ? mapName : "", "library");
}
