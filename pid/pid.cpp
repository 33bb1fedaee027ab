#include "pid/pid.h"

#include <array>
#include <cmath>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/text.h"
#include "pid/pid_control.h"

namespace {

constexpr char kSection[] = "PID CONTROLLER";
constexpr int kReplyTimeout = 1000;

struct RegulatorNames {
    const char* name;  // begins its keys, and stands in messages
    const char* loopNumberKey;
};

constexpr std::array<RegulatorNames, kRegulators> kNames{{
    {"Peltier1", "DACPelt1"},
    {"Peltier2", "DACPelt2"},
    {"Spectro", "DACSpec"},
}};

// The box ends its report with a line "OK". A report without it was broken off by a pause, and
// every figure after the break would read as 0, as if the regulator were switched off.
bool IsWhole(std::string_view report) {
    const size_t lastLine = report.rfind('\n');
    return text::EqualsNoCase(report.substr(lastLine == std::string_view::npos ? 0 : lastLine + 1),
                              "OK");
}

// The numbers by which the box knows the regulators.
std::array<int, kRegulators> PIDLoopNumbers{};
bool PIDSynced = false;

ui::SharedPanel<CPID> PIDControlDialog([] { PIDSynced = false; });

std::string Key(int index, const char* property) {
    return std::string(kNames[index].name) + property;
}

bool AreFinite(const RegulatorValues& values) {
    return std::isfinite(values.setTemperature) && std::isfinite(values.q0) &&
           std::isfinite(values.q1) && std::isfinite(values.q2);
}

}  // namespace

CPID::CPID() : settings_(kSection), panel_(PIDControlDialog, *this) {}

bool CPID::SyncFromIni() {
    controller_ = com::TryCreate<Controller, IController>();
    if (!controller_) return false;
    if (PIDSynced) return true;
    for (int index = 0; index < kRegulators; ++index) {
        PIDLoopNumbers[index] = settings_.GetInt(kNames[index].loopNumberKey, 0);
        const RegulatorValues stored = ReadValues(index);
        const std::optional<RegulatorState> state = QueryPID(index);
        if (!state || state->values != stored) SetPID(index, stored);
    }
    PIDSynced = true;
    return true;
}

void CPID::PIDOn(int index, bool on) {
    if (!IsRegulator(index)) return;
    settings_.WriteBool(Key(index, "On"), on);
    Exchange(text::Format("%s %d", on ? "spon" : "spof", PIDLoopNumbers[index]));
}

void CPID::SetPID(int index, const RegulatorValues& values) {
    if (!IsRegulator(index)) return;
    if (!values.on) return PIDOn(index, false);
    // The box may read "nan" or "inf" as any number, and the settings would bring it back as 0.
    if (!AreFinite(values)) return;
    StoreValues(index, values);
    if (SendValues(index, values)) PIDOn(index, true);
}

std::optional<RegulatorState> CPID::QueryPID(int index) {
    if (!IsRegulator(index)) return std::nullopt;
    const std::string command = text::Format("xpid %d", PIDLoopNumbers[index]);
    const std::string report =
        com::Call(controller_, &IController::SendWaitMultiline, command, kReplyTimeout);
    if (!IsWhole(report)) return std::nullopt;
    return ParseRegulatorState(report);
}

void CPID::ShowPIDControl() {
    panel_.Show<CPIDControl>();
}

RegulatorValues CPID::ReadValues(int index) {
    RegulatorValues values;
    values.q0 = settings_.GetDouble(Key(index, "P"), 0.0);
    values.q1 = settings_.GetDouble(Key(index, "I"), 0.0);
    values.q2 = settings_.GetDouble(Key(index, "D"), 0.0);
    values.setTemperature = settings_.GetDouble(Key(index, "Set"), 0.0);
    values.sampleTime = settings_.GetInt(Key(index, "Samp"), 0);
    values.on = settings_.GetBool(Key(index, "On"), false);
    return values;
}

void CPID::StoreValues(int index, const RegulatorValues& values) {
    settings_.WriteDouble(Key(index, "P"), values.q0);
    settings_.WriteDouble(Key(index, "I"), values.q1);
    settings_.WriteDouble(Key(index, "D"), values.q2);
    settings_.WriteDouble(Key(index, "Set"), values.setTemperature);
    settings_.WriteInt(Key(index, "Samp"), values.sampleTime);
}

bool CPID::SendValues(int index, const RegulatorValues& values) {
    const int loop = PIDLoopNumbers[index];
    const auto coefficients =
        text::Format("spic %d %g %g %g", loop, values.q0, values.q1, values.q2);
    const auto temperature = text::Format("strq %d %g", loop, values.setTemperature);
    const auto sampleTime = text::Format("spts %d %d", loop, values.sampleTime);
    return SendChecked(index, coefficients, "PID values") &&
           SendChecked(index, temperature, "Temperature value") &&
           SendChecked(index, sampleTime, "Sample Time value");
}

bool CPID::SendChecked(int index, const std::string& command, const char* subject) {
    if (text::Contains(Exchange(command), "OK")) return true;
    ui::ShowError(GetActiveWindow(),
                  text::Format("Error setting %s for %s.", subject, kNames[index].name));
    return false;
}

std::string CPID::Exchange(const std::string& command) {
    return com::Call(controller_, &IController::SendWaitReply, command, kReplyTimeout);
}
