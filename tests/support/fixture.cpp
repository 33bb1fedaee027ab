#include "tests/support/fixture.h"

#include <array>
#include <fstream>
#include <span>
#include <sstream>

#include "clib/module_dir.h"

namespace test {

void WriteSettings(const std::string& section,
                   std::initializer_list<std::pair<std::string, std::string>> values) {
    for (const auto& [key, value] : values) EXPECT_TRUE(sim::WriteSetting(section, key, value));
}

std::optional<std::string> ReadHostFile(const std::string& name) {
    std::ifstream file(GetModuleDir() + name);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

size_t HeapInUse() {
    std::array<HANDLE, 64> heaps{};
    const DWORD count = GetProcessHeaps(heaps.size(), heaps.data());
    size_t total = 0;
    for (const HANDLE heap : std::span(heaps).first(std::min<size_t>(count, heaps.size()))) {
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return total;
}

bool WaitUntil(const std::function<bool()>& condition) {
    constexpr ULONGLONG kPatience = 20'000;
    const ULONGLONG deadline = GetTickCount64() + kPatience;
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        Pump();
        Sleep(2);
    }
    return true;
}

}  // namespace test
