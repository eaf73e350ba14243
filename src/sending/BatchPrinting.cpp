/*
 * Keeps one process-wide pointer to the registered batch printer in an atomic, so registering and
 * asking need no lock.
 */
#include "sending/BatchPrinting.h"

#include <atomic>

namespace office {

namespace {

std::atomic<BatchPrinting *> g_batchPrinting{nullptr};

} // namespace

BatchPrinting *batchPrinting()
{
    return g_batchPrinting.load();
}

void registerBatchPrinting(BatchPrinting *implementation)
{
    g_batchPrinting.store(implementation);
}

} // namespace office
