// What crosses the border to the spectrometers' driver library.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr size_t kChannelCount = 4;
inline constexpr int kMaxPixels = 2048;

struct OOIScanRecord {
    std::array<uint16_t, 2> reserved0;
    uint16_t exposure;  // ms
    uint16_t reserved1;
    uint16_t scanCount;
    std::array<uint16_t, kChannelCount> channelEnables;
    std::array<uint16_t, 5> reserved2;
    std::array<std::array<float, kMaxPixels>, kChannelCount> samples;  // the driver writes these
    std::array<std::byte, 32828> reserved3;
};
static_assert(offsetof(OOIScanRecord, exposure) == 4);
static_assert(offsetof(OOIScanRecord, scanCount) == 8);
static_assert(offsetof(OOIScanRecord, channelEnables) == 10);
static_assert(offsetof(OOIScanRecord, samples) == 28);
static_assert(offsetof(OOIScanRecord, reserved3) == 32796);
static_assert(sizeof(OOIScanRecord) == 65624);

struct OOIDeviceEntry {
    int32_t inUse;
    std::array<char, 32> serial;
};
static_assert(offsetof(OOIDeviceEntry, serial) == 4);
static_assert(sizeof(OOIDeviceEntry) == 36);

using DeviceTable = std::array<OOIDeviceEntry, 128>;
static_assert(sizeof(DeviceTable) == 4608);

using SerialBuffer = std::array<char, 260>;

// The serial in a buffer that the driver has written, whether or not it is terminated.
std::string SerialIn(std::span<const char> buffer);

struct EntryPoints {
    void(WINAPI* OOI_DoScan)(OOIScanRecord* record);
    void(WINAPI* OOI_GetCurrentUSBSerialNumber)(char* buffer);
    int(WINAPI* OOI_SetCurrentUSBSerialNumber)(const char* serial);
    void(WINAPI* OOI_StrobeEnable)(int on);
    void(WINAPI* OOI_IdentifyAllUSB2000)(OOIDeviceEntry* table);
    FARPROC OOI_IdentifyAllUSB2000Plus;  // never called, but a library without it is refused
    FARPROC OOI_IdentifyAllHR2000;       // likewise
    int16_t(WINAPI* OOI_GetNumberOfPixels)();
    double(WINAPI* QE65000_GetTECTemperature)();
    void(WINAPI* QE65000_SetTECEnable)(int on);
    void(WINAPI* QE65000_SetTECSetPoint)(double temperature);
    void(WINAPI* OOI_Config)(int, int, int, int);
};

// Nothing when the library lacks one of them.
std::optional<EntryPoints> FindEntryPoints(HMODULE library);

// The first two arguments of OOI_Config.
struct Configuration {
    int first;
    int second;
};

// Nothing for a number that is no device type.
std::optional<Configuration> ConfigurationOf(int deviceType);
