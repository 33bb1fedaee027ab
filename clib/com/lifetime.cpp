#include "clib/com/lifetime.h"

#include <windows.h>

#include <atomic>

#include "clib/com/boundary.h"

namespace com {
namespace {

std::atomic<long> moduleLocks = 0;

// The outermost delay of each thread, in a thread-storage slot that the server holds until the end.
class ThreadSlot {
public:
    ThreadSlot() noexcept : index_(TlsAlloc()) {}
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;
    ~ThreadSlot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }

    // Without an index, which a process has over a thousand of, objects go at once.
    DestructionDelay* Get() const noexcept {
        if (index_ == TLS_OUT_OF_INDEXES) return nullptr;
        return static_cast<DestructionDelay*>(TlsGetValue(index_));
    }
    void Set(DestructionDelay* delay) const noexcept {
        if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, delay);
    }

private:
    DWORD index_;
};

// Made before the other objects of the server, so that it outlasts their destructors.
__attribute__((init_priority(102))) const ThreadSlot outermostDelay;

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
    if (outermostDelay.Get() == nullptr) outermostDelay.Set(this);
}

DestructionDelay::~DestructionDelay() {
    if (outermostDelay.Get() == this) outermostDelay.Set(nullptr);
    for (Destructible* object : released_) delete object;
}

void DestructionDelay::Destroy(Destructible* object) noexcept {
    DestructionDelay* const delay = outermostDelay.Get();
    if (delay == nullptr) {
        delete object;
    } else {
        // Out of memory leaks the object, which is the lesser harm.
        Guard([&] { delay->released_.push_back(object); });
    }
}

}  // namespace com
