// What all objects of a process know of their one detector.
#pragma once

#include <atomic>
#include <mutex>

inline constexpr int kDefaultMaxOverrangeChannels = 1024;
inline constexpr int kDefaultBlockSize = 64;

// Keeps recordings and changes of the gain apart. Always taken before the link's lock.
inline std::recursive_mutex ScanLock;

// The detector is never asked for these; they are what it was last told.
inline std::atomic<long> NumChannels = 1024;
inline std::atomic<long> MaxOverrangeChannels = kDefaultMaxOverrangeChannels;
inline std::atomic<long> Gain = 5;

// The channels in one block of a transfer.
inline std::atomic<int> BlockSize = kDefaultBlockSize;

inline std::atomic<bool> ScanInitialized = false;
