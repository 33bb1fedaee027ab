#pragma once

#include <string>

#include "clib/com/ptr.h"
#include "idl/Outside.h"

// Typed access by section and key to the outside settings store. The members without a section
// work on the current one. To the typed reads an empty value is an absent one. A failure of the
// store raises com::Error; the writes give false when the store declines them.
class CIniHelper {
public:
    CIniHelper();
    explicit CIniHelper(const std::string& section);

    void SetSection(const std::string& section);
    std::string GetSection();

    // These give the length of the stored value, also when the buffer holds only its beginning.
    int GetString(const std::string& section, const std::string& key, char* buffer, int size,
                  const std::string& fallback);
    int GetString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& fallback);
    int GetString(const std::string& key, std::string& value, const std::string& fallback);

    std::string GetText(const std::string& section, const std::string& key,
                        const std::string& fallback);
    std::string GetText(const std::string& key, const std::string& fallback);

    int GetInt(const std::string& section, const std::string& key, int fallback);
    int GetInt(const std::string& key, int fallback);
    bool GetBool(const std::string& section, const std::string& key, bool fallback);
    bool GetBool(const std::string& key, bool fallback);
    double GetDouble(const std::string& section, const std::string& key, double fallback);
    double GetDouble(const std::string& key, double fallback);

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteString(const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteInt(const std::string& key, int value);
    bool WriteDouble(const std::string& section, const std::string& key, double value);
    bool WriteDouble(const std::string& key, double value);
    bool WriteBool(const std::string& key, bool value);

private:
    template <class Access>
    auto InSection(const std::string& section, Access access);
    std::string GetTypedText(const std::string& section, const std::string& key);

    com::Ptr<ISettingsStore> store_;
};
