#include "port/controler_port.h"

#include <array>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "port/port_control.h"
#include "port/settings.h"

namespace {

constexpr int kReplyTimeout = 1000;
constexpr int kDefaultShutterBit = 1;
constexpr int kDefaultHGLampBit = 2;
constexpr PortWord kAllLinesSet = ~PortWord{0};

int ShutterBit = kDefaultShutterBit;
int HGLampBit = kDefaultHGLampBit;
std::array<bool, kPortBits> InvertTable{};

// Outlasts the objects, because the telescope and the drives make one for a single call and must
// not bring the start-up states back each time.
bool OutPortLoaded = false;

ui::SharedPanel<CControlerPort> PortControlDialog([] { OutPortLoaded = false; });

constexpr PortWord MaskOf(int bit) {
    return PortWord{1} << bit;
}

}  // namespace

CControlerPort::CControlerPort() : dialog_(PortControlDialog, *this) {}

bool CControlerPort::Init() {
    controller_ = com::TryCreate<Controller, IController>();
    if (!controller_) return false;
    if (!OutPortLoaded) {
        ApplySettings();
        OutPortLoaded = true;
    }
    return true;
}

void CControlerPort::ApplySettings() {
    CIniHelper settings(kOutPortSection);
    ShutterBit = settings.GetInt("Shutter", kDefaultShutterBit);
    HGLampBit = settings.GetInt("HGLamp", kDefaultHGLampBit);
    for (int bit = 0; bit < kPortBits && !BitName(settings, bit).empty(); ++bit) {
        InvertTable[bit] = settings.GetBool(BitKey(bit, "Invert"), false);
        if (settings.GetBool(BitKey(bit, "Ini"), false)) {
            SwitchBit(bit, settings.GetBool(BitKey(bit, "ON"), false));
        }
    }
}

bool CControlerPort::SwitchBit(int bit, bool on) {
    if (!IsPortBit(bit)) return false;
    return on != InvertTable[bit] ? SetPortBit(bit) : ClearPortBit(bit);
}

bool CControlerPort::GetBit(int bit) {
    if (!IsPortBit(bit)) return false;
    const bool lineIsSet = (ReadPort().value_or(kAllLinesSet) & MaskOf(bit)) != 0;
    return lineIsSet != InvertTable[bit];
}

bool CControlerPort::GetShutter() {
    return GetBit(ShutterBit);
}

void CControlerPort::SetShutter(bool on) {
    SwitchBit(ShutterBit, on);
}

bool CControlerPort::GetHGLamp() {
    return GetBit(HGLampBit);
}

void CControlerPort::SetHGLamp(bool on) {
    SwitchBit(HGLampBit, on);
}

void CControlerPort::ShutterOnOff() {
    const char* state = Toggle(ShutterBit) ? "closed" : "open";
    ui::ShowMessage(nullptr, text::Format("The shutter is now %s.", state), "Shutter Control",
                    MB_OK);
}

void CControlerPort::HGLampOnOff() {
    const char* state = Toggle(HGLampBit) ? "on" : "off";
    ui::ShowMessage(nullptr, text::Format("The HG lamp is now %s.", state), "HG Control", MB_OK);
}

bool CControlerPort::Toggle(int bit) {
    SwitchBit(bit, !GetBit(bit));
    return GetBit(bit);
}

void CControlerPort::ShowPortControl() {
    // Made first, so that the last object's clean-up finds it and the next one reads the
    // settings anew, whether or not a window follows.
    dialog_.Make<CPortControl>();
    // The window reads the port in its messages, from which no error would reach the caller.
    if (!controller_) com::Raise(E_POINTER);
    dialog_.Show<CPortControl>();
}

bool CControlerPort::SetPortBit(int bit) {
    const std::optional<PortWord> word = ReadPort();
    return word && WritePort(*word | MaskOf(bit));
}

bool CControlerPort::ClearPortBit(int bit) {
    const std::optional<PortWord> word = ReadPort();
    return word && WritePort(*word & ~MaskOf(bit));
}

std::optional<PortWord> CControlerPort::ReadPort() {
    return ParsePortWord(Exchange("XOPR"));
}

bool CControlerPort::WritePort(PortWord word) {
    return Exchange(text::Format("SPRT %04X", word)) == "OK";
}

std::string CControlerPort::Exchange(const std::string& command) {
    return com::Call(controller_, &IController::SendWaitReply, command, kReplyTimeout);
}
