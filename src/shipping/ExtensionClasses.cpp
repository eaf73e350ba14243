/*
 * Gathers the separate registration functions behind one call; of the four, the part-list step
 * alone has a counterpart at release.
 */
#include "shipping/ExtensionClasses.h"

#include "shipping/ExtensionBases.h"
#include "shipping/GridDataSource.h"
#include "shipping/PartListService.h"
#include "shipping/RootClass.h"

namespace shipping {

void RegisterExtensionClasses()
{
    RegisterGridDataSource();
    RegisterExtensionBases();
    RegisterPartListClasses();
    RegisterRootClass();
}

void ReleaseExtensionClasses()
{
    UnregisterPartListClasses();
}

} // namespace shipping
