#include "sim/demo/report.h"

#include <cstdio>
#include <fstream>

#include "clib/com/call.h"
#include "clib/double_array.h"

namespace demo {
namespace {

std::string DateText(DATE date) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(date, &time);
    return text::Format("%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                        time.wHour, time.wMinute, time.wSecond);
}

void Print(const char* label, const std::string& value) {
    std::printf("  %-16s %s\n", label, value.c_str());
}

void Print(const char* label, double value) {
    Print(label, text::Format("%g", value));
}

}  // namespace

void PrintMetadata(const com::Ptr<ISpectrum>& spectrum) {
    const auto get = [&](auto property) { return com::Call(spectrum, property); };
    Print("Channels", get(&ISpectrum::get_NumChannels));
    Print("Detector", get(&ISpectrum::get_Detector));
    Print("Light source", get(&ISpectrum::get_LightSource));
    Print("Light path", get(&ISpectrum::get_LightPath));
    Print("Site", get(&ISpectrum::get_Site));
    Print("Latitude", get(&ISpectrum::get_Latitude));
    Print("Longitude", get(&ISpectrum::get_Longitude));
    Print("Start", DateText(get(&ISpectrum::get_StartTime)));
    Print("End", DateText(get(&ISpectrum::get_EndTime)));
    Print("Aux. reading A", get(&ISpectrum::get_AuxReadingA));
    Print("Aux. reading B", get(&ISpectrum::get_AuxReadingB));
    Print("Scans", get(&ISpectrum::get_NumScans));
    Print("Exposure (ms)", get(&ISpectrum::get_ExposureTime));
    Print("Largest value", get(&ISpectrum::get_MaxValue));
}

bool WriteCsv(const com::Ptr<ISpectrum>& spectrum, const std::string& path) {
    CDoubleArray channels;
    channels.FromNumberList(com::Call(spectrum, &ISpectrum::get_Data));

    std::ofstream file(path, std::ios::binary);
    file << "channel,counts\n";
    int channel = 0;
    for (const double value : channels.Values())
        file << text::Format("%d,%.0f\n", channel++, value);
    file.close();
    return !file.fail();
}

}  // namespace demo
