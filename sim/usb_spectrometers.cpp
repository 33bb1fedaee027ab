#include "sim/usb_spectrometers.h"

#include <algorithm>
#include <cmath>

#include "clib/module_dir.h"
#include "clib/text.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

constexpr double kDarkLevel = 100.0;
constexpr double kFullScale = 4095.0;
constexpr double kCountsPerMillisecond = 3.0;  // at the top of the line, in channel 0
constexpr double kLineWidth = 4.0;             // pixels

auto LineAt(int centre) {
    return [centre](int channel, int pixel, int exposure) {
        const double shape = std::exp(-std::pow((pixel - centre) / kLineWidth, 2));
        const double signal = kCountsPerMillisecond * exposure * shape / (channel + 1);
        return static_cast<float>(std::min(kDarkLevel + signal, kFullScale));
    };
}

std::vector<Spectrometer> attached{{"SIM-A", 2048, LineAt(700)}, {"SIM-B", 1024, LineAt(300)}};

}  // namespace

std::vector<Spectrometer> AttachedSpectrometers() {
    const std::lock_guard lock(StateMutex());
    return attached;
}

void AttachSpectrometers(const std::vector<Spectrometer>& spectrometers) {
    const std::lock_guard lock(StateMutex());
    attached = spectrometers;
}

void InstallUsbDriver() {
    const std::wstring name = L"OOIDrv32.dll";
    std::wstring folder = ThisModulePath();
    folder.erase(folder.rfind(L'\\') + 1);
    CopyFileW((folder + name).c_str(), (text::Widen(GetModuleDir()) + name).c_str(), TRUE);
}

}  // namespace sim
