// What keeps a server loaded, and what keeps its objects alive while they are at work.
#pragma once

#include <vector>

namespace com {

void LockModule() noexcept;
void UnlockModule() noexcept;
bool IsModuleInUse() noexcept;

class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ~ModuleLock() { UnlockModule(); }
};

// The part of an object that is destroyed last, so that the server outlasts the other destructors.
class Destructible {
public:
    virtual ~Destructible() = default;

private:
    ModuleLock lock_;
};

// A dialog handler that shows a message box lets the host run, and the host may then release the
// very object that the handler works on. While a delay exists on a thread, the objects of this
// server that lose their last reference there are kept, and go when the outermost delay ends.
class DestructionDelay {
public:
    DestructionDelay() noexcept;
    DestructionDelay(const DestructionDelay&) = delete;
    DestructionDelay& operator=(const DestructionDelay&) = delete;
    ~DestructionDelay();

    static void Destroy(Destructible* object) noexcept;

private:
    std::vector<Destructible*> released_;
};

}  // namespace com
