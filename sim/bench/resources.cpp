#include "sim/bench/resources.h"

#include <windows.h>

#include <tlhelp32.h>

#include <array>
#include <vector>

#include "clib/com/handle.h"

namespace bench {
namespace {

// Wine does not implement GetProcessHandleCount, so every likely value is tried.
int CountHandles() {
    constexpr ULONG_PTR kHandleStep = 4;
    constexpr ULONG_PTR kHighestTried = 0x10000;
    int count = 0;
    for (ULONG_PTR value = kHandleStep; value <= kHighestTried; value += kHandleStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

int CountThreads() {
    const com::Handle snapshot = com::AdoptFile(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{.dwSize = sizeof thread};
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more;
         more = Thread32Next(snapshot.get(), &thread)) {
        if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    return count;
}

int CountWindows(HWND parent) {
    int count = 0;
    for (HWND window = nullptr;
         (window = FindWindowExA(parent, window, nullptr, nullptr)) != nullptr;) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

// What a process may hand out in all: the slots in its threads' own blocks and those of the block
// that it adds later.
constexpr int kThreadSlots = TLS_MINIMUM_AVAILABLE + 1024;

void AddHeap(HANDLE heap, Resources& total) {
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
        if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
        ++total.heapBlocks;
        total.heapBytes += entry.cbData;
    }
    HeapUnlock(heap);
}

}  // namespace

int CountTakenThreadSlots() {
    std::vector<DWORD> free;
    free.reserve(kThreadSlots);
    for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) free.push_back(index);
    for (const DWORD index : free) TlsFree(index);
    return kThreadSlots - static_cast<int>(free.size());
}

Resources CountResources() {
    Resources total{CountHandles(), CountThreads(),
                    CountWindows(nullptr) + CountWindows(HWND_MESSAGE), CountTakenThreadSlots()};
    std::array<HANDLE, 64> heaps{};
    GetProcessHeaps(heaps.size(), heaps.data());
    for (const HANDLE heap : heaps) {
        if (heap != nullptr) AddHeap(heap, total);
    }
    return total;
}

}  // namespace bench
