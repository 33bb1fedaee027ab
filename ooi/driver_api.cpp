#include "ooi/driver_api.h"

#include <algorithm>

std::string SerialIn(std::span<const char> buffer) {
    return {buffer.begin(), std::ranges::find(buffer, '\0')};
}

std::optional<EntryPoints> FindEntryPoints(HMODULE library) {
    const auto find = [library]<class Pointer>(const char* name, Pointer& entry) {
        entry = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(library, name)));
        return entry != nullptr;
    };
    EntryPoints found{};
    const bool complete =
        find("OOI_DoScan", found.OOI_DoScan) && find("OOI_Config", found.OOI_Config) &&
        find("OOI_GetCurrentUSBSerialNumber", found.OOI_GetCurrentUSBSerialNumber) &&
        find("OOI_SetCurrentUSBSerialNumber", found.OOI_SetCurrentUSBSerialNumber) &&
        find("OOI_StrobeEnable", found.OOI_StrobeEnable) &&
        find("OOI_IdentifyAllUSB2000", found.OOI_IdentifyAllUSB2000) &&
        find("OOI_GetNumberOfPixels", found.OOI_GetNumberOfPixels) &&
        find("QE65000_GetTECTemperature", found.QE65000_GetTECTemperature) &&
        find("QE65000_SetTECEnable", found.QE65000_SetTECEnable) &&
        find("QE65000_SetTECSetPoint", found.QE65000_SetTECSetPoint) &&
        find("OOI_IdentifyAllUSB2000Plus", found.OOI_IdentifyAllUSB2000Plus) &&
        find("OOI_IdentifyAllHR2000", found.OOI_IdentifyAllHR2000);
    return complete ? std::optional(found) : std::nullopt;
}

std::optional<Configuration> ConfigurationOf(int deviceType) {
    static constexpr Configuration kByType[] = {
        {512, 4}, {0, 7}, {1792, 14}, {1536, 12}, {1536, 16}};
    if (deviceType < 0 || deviceType >= std::ssize(kByType)) return std::nullopt;
    return kByType[deviceType];
}
