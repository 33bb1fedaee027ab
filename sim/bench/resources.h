#pragma once

namespace bench {

// What the process holds.
struct Resources {
    int handles = 0;
    int threads = 0;
    int windows = 0;
    int heapBlocks = 0;
    double heapBytes = 0.0;
};

Resources CountResources();

}  // namespace bench
