#include "controller/lock_handles.h"

#include <climits>
#include <set>

#include "controller/link.h"

namespace {

// Guarded by LinkLock, so they are always those of the one thread that holds it.
std::set<int> liveHandles;
int lastHandle = 0;

}  // namespace

int RequestLinkLock() {
    std::unique_lock hold(LinkLock);
    do {
        lastHandle = lastHandle % INT_MAX + 1;
    } while (!liveHandles.insert(lastHandle).second);
    hold.release();
    return lastHandle;
}

void ReleaseLinkLock(int handle) {
    const std::unique_lock lock(LinkLock, std::try_to_lock);
    if (lock && liveHandles.erase(handle) > 0) LinkLock.unlock();
}
