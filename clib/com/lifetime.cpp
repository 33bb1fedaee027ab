#include "clib/com/lifetime.h"

#include <atomic>

#include "clib/com/boundary.h"

namespace com {
namespace {

std::atomic<long> moduleLocks = 0;
thread_local DestructionDelay* outermostDelay = nullptr;

}  // namespace

void LockModule() noexcept {
    ++moduleLocks;
}

void UnlockModule() noexcept {
    --moduleLocks;
}

bool IsModuleInUse() noexcept {
    return moduleLocks > 0;
}

DestructionDelay::DestructionDelay() noexcept {
    if (outermostDelay == nullptr) outermostDelay = this;
}

DestructionDelay::~DestructionDelay() {
    if (outermostDelay == this) outermostDelay = nullptr;
    for (Destructible* object : released_) delete object;
}

void DestructionDelay::Destroy(Destructible* object) noexcept {
    if (outermostDelay == nullptr) {
        delete object;
    } else {
        // Out of memory leaks the object, which is the lesser harm.
        Guard([&] { outermostDelay->released_.push_back(object); });
    }
}

}  // namespace com
