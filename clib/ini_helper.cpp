#include "clib/ini_helper.h"

#include <algorithm>
#include <array>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/number.h"
#include "clib/text.h"

namespace {

constexpr int kTypedBufferSize = 128;

}  // namespace

CIniHelper::CIniHelper() : store_(com::Create<SettingsStore, ISettingsStore>()) {}

CIniHelper::CIniHelper(const std::string& section) : CIniHelper() {
    SetSection(section);
}

void CIniHelper::SetSection(const std::string& section) {
    com::Call(store_, &ISettingsStore::put_Section, section);
}

std::string CIniHelper::GetSection() {
    return com::Call(store_, &ISettingsStore::get_Section);
}

template <class Access>
auto CIniHelper::InSection(const std::string& section, Access access) {
    const std::string saved = GetSection();
    decltype(access()) result{};
    try {
        SetSection(section);
        result = access();
    } catch (...) {
        // Otherwise the caller's later writes would land in the wrong section.
        store_->put_Section(com::Bstr(saved).Get());
        throw;
    }
    SetSection(saved);
    return result;
}

int CIniHelper::GetString(const std::string& section, const std::string& key, char* buffer,
                          int size, const std::string& fallback) {
    const std::string value = GetText(section, key, fallback);
    if (buffer != nullptr && size > 0) {
        std::fill_n(buffer, size, '\0');
        value.copy(buffer, static_cast<size_t>(size - 1));
    }
    return static_cast<int>(value.size());
}

int CIniHelper::GetString(const std::string& section, const std::string& key, std::string& value,
                          const std::string& fallback) {
    value = GetText(section, key, fallback);
    return static_cast<int>(value.size());
}

int CIniHelper::GetString(const std::string& key, std::string& value, const std::string& fallback) {
    value = GetText(key, fallback);
    return static_cast<int>(value.size());
}

std::string CIniHelper::GetText(const std::string& section, const std::string& key,
                                const std::string& fallback) {
    return InSection(section,
                     [&] { return com::Call(store_, &ISettingsStore::ReadValue, key, fallback); });
}

std::string CIniHelper::GetText(const std::string& key, const std::string& fallback) {
    GetSection();  // Every read opens with this call, as the store sees it.
    return com::Call(store_, &ISettingsStore::ReadValue, key, fallback);
}

std::string CIniHelper::GetTypedText(const std::string& section, const std::string& key) {
    std::array<char, kTypedBufferSize> buffer{};
    GetString(section, key, buffer.data(), kTypedBufferSize, "");
    return buffer.data();
}

int CIniHelper::GetInt(const std::string& section, const std::string& key, int fallback) {
    const std::string value = GetTypedText(section, key);
    return value.empty() ? fallback : number::LeadingInt(value);
}

int CIniHelper::GetInt(const std::string& key, int fallback) {
    return GetInt(GetSection(), key, fallback);
}

bool CIniHelper::GetBool(const std::string& section, const std::string& key, bool fallback) {
    const std::string value = GetTypedText(section, key);
    if (value.empty()) return fallback;
    return text::EqualsNoCase(value, "True") || number::LeadingInt(value) != 0;
}

bool CIniHelper::GetBool(const std::string& key, bool fallback) {
    return GetBool(GetSection(), key, fallback);
}

double CIniHelper::GetDouble(const std::string& section, const std::string& key, double fallback) {
    const std::string value = GetTypedText(section, key);
    return value.empty() ? fallback : number::LeadingDouble(value);
}

double CIniHelper::GetDouble(const std::string& key, double fallback) {
    return GetDouble(GetSection(), key, fallback);
}

bool CIniHelper::WriteString(const std::string& section, const std::string& key,
                             const std::string& value) {
    return InSection(section, [&] { return WriteString(key, value); });
}

bool CIniHelper::WriteString(const std::string& key, const std::string& value) {
    return com::Call(store_, &ISettingsStore::WriteValue, key, value) != 0;
}

bool CIniHelper::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, text::Format("%d", value));
}

bool CIniHelper::WriteInt(const std::string& key, int value) {
    return WriteInt(GetSection(), key, value);
}

bool CIniHelper::WriteDouble(const std::string& section, const std::string& key, double value) {
    return WriteString(section, key, text::Format("%e", value));
}

bool CIniHelper::WriteDouble(const std::string& key, double value) {
    return WriteDouble(GetSection(), key, value);
}

bool CIniHelper::WriteBool(const std::string& key, bool value) {
    return WriteString(GetSection(), key, value ? "True" : "False");
}
