// The stand-in for the driver library of the USB spectrometers. Each loaded copy has its own choice
// of spectrometer and its own cooler; scans take no time.
//
// It addresses the records by their offsets and shares no declaration with the server, so that a
// wrong layout on either side shows in the tests.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "clib/module_dir.h"
#include "clib/text.h"
#include "sim/journal.h"
#include "sim/usb_spectrometers.h"

namespace {

constexpr size_t kRecordSize = 65624;
constexpr size_t kExposureOffset = 4;
constexpr size_t kScanCountOffset = 8;
constexpr size_t kEnablesOffset = 10;
constexpr size_t kSamplesOffset = 28;
constexpr int kChannels = 4;
constexpr int kSamplesPerChannel = 2048;

constexpr size_t kTableEntries = 128;
constexpr size_t kEntrySize = 36;
constexpr size_t kEntrySerialOffset = 4;
constexpr size_t kSerialBufferSize = 260;

constexpr double kRoomTemperature = 22.0;

std::string selectedSerial;
bool coolerEnabled = false;
double coolerSetPoint = 0.0;

// False when a test wants the call to do nothing.
bool Enter(const char* function, const std::string& arguments = "") {
    std::string file = text::Narrow(ThisModulePath().c_str());
    file.erase(0, file.rfind('\\') + 1);
    return sim::Note(file.substr(0, file.rfind('.')) + "." + function, arguments);
}

// The selected spectrometer while it is attached, or else the first one.
sim::Spectrometer Current() {
    const std::vector<sim::Spectrometer> attached = sim::AttachedSpectrometers();
    const auto found = std::ranges::find(attached, selectedSerial, &sim::Spectrometer::serial);
    if (found != attached.end()) return *found;
    return attached.empty() ? sim::Spectrometer() : attached.front();
}

// A serial that fills its buffer goes without a terminator, which the caller has to survive.
void WriteSerial(const std::string& serial, char* buffer, size_t size) {
    std::copy_n(serial.c_str(), std::min(serial.size() + 1, size), buffer);
}

int WordAt(const char* record, size_t offset) {
    uint16_t word = 0;
    std::memcpy(&word, record + offset, sizeof word);
    return word;
}

bool IsEnabled(const char* record, int channel) {
    return WordAt(record, kEnablesOffset + sizeof(uint16_t) * channel) != 0;
}

// The exposure, the scan count and the four enables, and a remark if any other byte is set.
std::string Describe(const char* record) {
    std::string rest(record, kRecordSize);
    const auto take = [&](size_t offset) {
        rest.replace(offset, sizeof(uint16_t), sizeof(uint16_t), '\0');
        return text::Format("%d", WordAt(record, offset));
    };
    std::string fields = take(kExposureOffset) + ", " + take(kScanCountOffset) + ", ";
    for (int channel = 0; channel < kChannels; ++channel) {
        fields += take(kEnablesOffset + sizeof(uint16_t) * channel);
    }
    return rest.find_first_not_of('\0') == std::string::npos ? fields : fields + ", not cleared";
}

}  // namespace

extern "C" {

void WINAPI OOI_DoScan(char* record) {
    if (!Enter("DoScan", Describe(record))) return;
    const sim::Spectrometer spectrometer = Current();
    const int pixels = std::min<int>(spectrometer.pixelCount, kSamplesPerChannel);
    for (int channel = 0; channel < kChannels; ++channel) {
        if (!IsEnabled(record, channel)) continue;
        char* samples = record + kSamplesOffset + sizeof(float) * kSamplesPerChannel * channel;
        for (int pixel = 0; pixel < pixels; ++pixel) {
            const float value =
                spectrometer.sample(channel, pixel, WordAt(record, kExposureOffset));
            std::memcpy(samples + sizeof value * pixel, &value, sizeof value);
        }
    }
}

void WINAPI OOI_Config(int first, int second, int third, int fourth) {
    Enter("Config", text::Format("%d, %d, %d, %d", first, second, third, fourth));
}

void WINAPI OOI_GetCurrentUSBSerialNumber(char* buffer) {
    if (Enter("GetSerial")) WriteSerial(Current().serial, buffer, kSerialBufferSize);
}

int WINAPI OOI_SetCurrentUSBSerialNumber(const char* serial) {
    if (!Enter("SetSerial", serial)) return 0;
    const std::vector<sim::Spectrometer> attached = sim::AttachedSpectrometers();
    if (std::ranges::count(attached, serial, &sim::Spectrometer::serial) == 0) return 0;
    selectedSerial = serial;
    return 1;
}

void WINAPI OOI_StrobeEnable(int on) {
    Enter("StrobeEnable", text::Format("%d", on));
}

void WINAPI OOI_IdentifyAllUSB2000(char* table) {
    if (!Enter("IdentifyAll")) return;
    const std::vector<sim::Spectrometer> attached = sim::AttachedSpectrometers();
    for (size_t index = 0; index < std::min(attached.size(), kTableEntries); ++index) {
        char* entry = table + kEntrySize * index;
        const int32_t inUse = 1;
        std::memcpy(entry, &inUse, sizeof inUse);
        WriteSerial(attached[index].serial, entry + kEntrySerialOffset,
                    kEntrySize - kEntrySerialOffset);
    }
}

// These two only have to exist.
void WINAPI OOI_IdentifyAllUSB2000Plus() {}
void WINAPI OOI_IdentifyAllHR2000() {}

short WINAPI OOI_GetNumberOfPixels() {
    return Enter("GetNumberOfPixels") ? Current().pixelCount : short{0};
}

double WINAPI QE65000_GetTECTemperature() {
    Enter("GetTECTemperature");
    return coolerEnabled ? coolerSetPoint : kRoomTemperature;
}

void WINAPI QE65000_SetTECEnable(int on) {
    if (Enter("SetTECEnable", text::Format("%d", on))) coolerEnabled = on != 0;
}

void WINAPI QE65000_SetTECSetPoint(double temperature) {
    if (Enter("SetTECSetPoint", text::Format("%g", temperature))) coolerSetPoint = temperature;
}

}  // extern "C"
