#include "sim/station.h"

#include <sstream>

#include "clib/module_dir.h"
#include "sim/classes.h"
#include "sim/front_end.h"
#include "sim/settings.h"
#include "sim/stand_in.h"
#include "sim/steppers.h"
#include "sim/usb_spectrometers.h"

namespace sim {
namespace {

constexpr long kFocusMotor = 4;

void WriteIfAbsent(const std::string& section, const std::string& key, const std::string& value) {
    if (!ReadSetting(section, key)) WriteSetting(section, key, value);
}

std::string BuiltInSettings() {
    const HRSRC resource = FindResourceA(ThisModule(), "STATION_SETTINGS", RT_RCDATA);
    return {static_cast<const char*>(LockResource(LoadResource(ThisModule(), resource))),
            SizeofResource(ThisModule(), resource)};
}

void FillInSettings() {
    std::istringstream lines(BuiltInSettings());
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (line.starts_with('[')) {
            section = line.substr(1, line.find(']') - 1);
        } else if (equals != std::string::npos && !line.starts_with(';')) {
            WriteIfAbsent(section, line.substr(0, equals), line.substr(equals + 1));
        }
    }
}

// Otherwise the telescope's home check would wait for an operator, which a script does not have.
void KeepTelescopeHome() {
    for (const long number : {kAzimuthMotor, kElevationMotor, kFocusMotor}) {
        Motor motor = GetMotor(number);
        motor.checkValueA = motor.checkValueB = 1;
        SetMotor(number, motor);
    }
}

class CStation : public com::Object<IStation> {
public:
    STDMETHODIMP WriteSetting(BSTR section, BSTR key, BSTR value) override {
        return com::Guard([&] {
            if (!sim::WriteSetting(text::Narrow(section), text::Narrow(key), text::Narrow(value))) {
                com::Raise(E_FAIL);
            }
        });
    }
    STDMETHODIMP TakeCommands(BSTR* lines) override {
        return com::Return(lines, [&] {
            std::string joined;
            for (const std::string& line : station_.box.TakeCommands()) joined += '\n' + line;
            return joined.erase(0, 1);
        });
    }
    STDMETHODIMP TakeSpectrographInput(BSTR* bytes) override {
        return com::Return(bytes, [&] { return station_.jobinYvon.TakeInput(); });
    }

private:
    SimulatedStation station_;
};

}  // namespace

SimulatedStation::SimulatedStation() {
    FillInSettings();
    KeepTelescopeHome();
    InstallUsbDriver();
    WriteIfAbsent("COMMUNICATION32", "Com", HostEnd(Cable::kController));
    WriteIfAbsent("JobinYvon", "Port", HostEnd(Cable::kSpectrograph));
}

com::ClassEntry StationClass() {
    return StandInRow<CStation, Station>("Station");
}

}  // namespace sim
