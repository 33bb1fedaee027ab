#include "tests/support/fixture.h"

#include <fstream>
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
