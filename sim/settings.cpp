#include "sim/settings.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "clib/text.h"
#include "sim/classes.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

using Lines = std::vector<std::string>;

std::string FilePath() {
    std::array<char, 1024> path{};
    GetEnvironmentVariableA("KORVEX_SETTINGS", path.data(), static_cast<DWORD>(path.size()));
    return path.data();
}

Lines Load() {
    Lines lines;
    std::ifstream file(FilePath());
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

bool Save(const Lines& lines) {
    std::ofstream file(FilePath());
    for (const std::string& line : lines) file << line << '\n';
    return static_cast<bool>(file.flush());
}

Lines::iterator FindSection(Lines& lines, const std::string& section) {
    return std::ranges::find_if(lines, [&](const std::string& line) {
        return line.starts_with('[') && text::EqualsNoCase(text::Trim(line), "[" + section + "]");
    });
}

// The key's line, or else the line after the section's last.
Lines::iterator FindKey(Lines& lines, Lines::iterator section, const std::string& key) {
    return std::find_if(section + 1, lines.end(), [&](const std::string& line) {
        const size_t equals = line.find('=');
        return line.starts_with('[') ||
               (equals != std::string::npos &&
                text::EqualsNoCase(text::Trim(line.substr(0, equals)), key));
    });
}

bool IsKeyLine(const Lines& lines, Lines::const_iterator line) {
    return line != lines.end() && !line->starts_with('[');
}

class CSettingsStore : public StandIn<ISettingsStore> {
public:
    CSettingsStore() : StandIn("SettingsStore") {}

    STDMETHODIMP get_Section(BSTR* value) override {
        return Answer("get_Section", value, [&] { return section_; });
    }
    STDMETHODIMP put_Section(BSTR value) override {
        return Serve(
            "put_Section", [&] { section_ = text::Narrow(value); }, value);
    }
    STDMETHODIMP ReadValue(BSTR key, BSTR fallback, BSTR* value) override {
        const auto read = [&] {
            return ReadSetting(section_, text::Narrow(key)).value_or(text::Narrow(fallback));
        };
        return Answer("ReadValue", value, read, key);
    }
    STDMETHODIMP WriteValue(BSTR key, BSTR value, VARIANT_BOOL* written) override {
        const auto write = [&] {
            return AsVariantBool(WriteSetting(section_, text::Narrow(key), text::Narrow(value)));
        };
        return Answer("WriteValue", written, write, key, value);
    }

private:
    std::string section_;
};

}  // namespace

std::optional<std::string> ReadSetting(const std::string& section, const std::string& key) {
    const std::lock_guard lock(StateMutex());
    Lines lines = Load();
    const auto heading = FindSection(lines, section);
    if (heading == lines.end()) return std::nullopt;
    const auto line = FindKey(lines, heading, key);
    if (!IsKeyLine(lines, line)) return std::nullopt;
    return line->substr(line->find('=') + 1);
}

bool WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
    if ((section + key + value).find_first_of("\r\n") != std::string::npos) return false;
    const std::lock_guard lock(StateMutex());
    Lines lines = Load();
    auto heading = FindSection(lines, section);
    if (heading == lines.end()) heading = lines.insert(heading, "[" + section + "]");
    auto line = FindKey(lines, heading, key);
    if (!IsKeyLine(lines, line)) line = lines.emplace(line);
    *line = key + "=" + value;
    return Save(lines);
}

com::ClassEntry SettingsStoreClass() {
    return StandInRow<CSettingsStore, SettingsStore>("SettingsStore");
}

}  // namespace sim
