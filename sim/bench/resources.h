#pragma once

namespace bench {

// What the process holds.
struct Resources {
    int handles = 0;
    int threads = 0;
    int windows = 0;
    int threadSlots = 0;  // thread-storage indexes in use
    int heapBlocks = 0;
    double heapBytes = 0.0;
};

Resources CountResources();

// The thread-storage indexes that the process has handed out, of the fixed number that it has.
int CountTakenThreadSlots();

}  // namespace bench
