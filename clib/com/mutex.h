// A recursive mutex for objects that come and go. This toolchain's standard recursive mutex has the
// thread library make a record at its first lock and never free it, a few dozen bytes each time
// that an object with one goes. This one gives it back as it goes.
#pragma once

#include <pthread.h>

#include <mutex>

namespace com {

class RecursiveMutex : public std::recursive_mutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;
    ~RecursiveMutex() { pthread_mutex_destroy(native_handle()); }
};

}  // namespace com
