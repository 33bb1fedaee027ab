// The members of CControllerCom that open the link and greet the box.
#include "clib/com/boundary.h"
#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/ini_helper.h"
#include "clib/module_dir.h"
#include "controller/controller_com.h"
#include "controller/link.h"

namespace {

constexpr char kSection[] = "COMMUNICATION32";
constexpr int kFactoryBaud = 57600;  // the box listens at this rate until it is told another
constexpr int kGreetingTimeout = 1000;
constexpr int kBlankLineTimeout = 500;
constexpr int kBaudUnit = 100;        // the box is told its rate in hundreds
constexpr int kFastestBaud = 921600;  // the fastest rate that serial adapters offer

struct LineSettings {
    std::string device;
    int baud;
    bool handshake;
};

LineSettings ReadLineSettings(CIniHelper& settings) {
    return {text::Upper(text::Trim(settings.GetText("Com", ""))),
            settings.GetInt("Baud", kFactoryBaud), settings.GetBool("UseCTSRTS", false)};
}

// Whether the line went during one start-up, which opens the port more than once on its way. The
// port forgets a loss at its next Open, but not its count of losses. A device that was open a
// moment ago and cannot be opened now has gone as well.
class StartUpPort {
public:
    explicit StartUpPort(const LineSettings& line) : settings(line) {}

    bool Reopen(int baud, bool handshake) {
        if (LinkPort.Open(settings.device, baud, handshake)) return true;
        // A device that stays open has refused the settings, as some refuse the handshake, or
        // has gone while taking them, which the port counts.
        if (!LinkPort.IsOpen()) missing_ = true;
        return false;
    }

    bool HasGone() const { return missing_ || LinkPort.Losses() != losses_; }

    const LineSettings& settings;

private:
    const unsigned losses_ = LinkPort.Losses();
    bool missing_ = false;
};

void GoOffline() {
    LinkOffline = true;
    LinkInitialized = true;
}

void StartErrorLog(CIniHelper& settings) {
    SetLogFile(GetModuleDir() + "comerror.log", true);
    LogOutput = kLogToFile;
    LogLevel = settings.GetBool("EnableLogging", false) ? kLogInformation : kLogOff;
}

// The box changes its rate as soon as it has echoed this, so the port must follow afterwards.
void SendBaudRate(CControllerCom& link, int baud) {
    link.Send(text::Format("sbau %d\r", baud / kBaudUnit), true);
}

// Any other rate would leave the box listening at a rate that no port here can follow.
bool IsRateForTheBox(int baud) {
    return baud > 0 && baud <= kFastestBaud && baud % kBaudUnit == 0;
}

// The first greeting may only finish a line that the box had half received.
bool Greet(CControllerCom& link) {
    link.SendWaitReply("z", kGreetingTimeout);
    const std::string reply = link.SendWaitReply("z", kGreetingTimeout);
    return text::Contains(reply, "Entering") || text::Contains(reply, "?CMD");
}

void TeachBaudRate(CControllerCom& link, StartUpPort& port) {
    if (port.Reopen(kFactoryBaud, false)) {
        Greet(link);
        SendBaudRate(link, port.settings.baud);
    }
    if (!port.HasGone()) port.Reopen(port.settings.baud, false);
}

bool StartBox(CControllerCom& link, StartUpPort& port, const com::Ptr<IStatusWindow>& status) {
    com::Call(status, &IStatusWindow::ShowText, "Initializing Ilvon controller...");
    if (!Greet(link)) {
        // An open of a device that has gone would find it in working order again, so the rate
        // is taught only over a line that is still there.
        if (port.HasGone()) return false;
        TeachBaudRate(link, port);
        if (port.HasGone()) return false;
        if (!Greet(link)) {
            com::Call(status, &IStatusWindow::ShowText,
                      "Ilvon controller initialization faild! Please check cabels.");
            return false;
        }
    }
    if (port.settings.handshake) {
        link.Send("SCTS\r", true);
        if (port.HasGone() || !port.Reopen(port.settings.baud, true)) return false;
    }
    link.SendWaitReply("", kBlankLineTimeout);
    link.SendWaitReply("", kBlankLineTimeout);
    return true;
}

}  // namespace

bool CControllerCom::Init() {
    const std::lock_guard lock(LinkLock);
    CIniHelper settings(kSection);
    const LineSettings line = ReadLineSettings(settings);
    if (line.device.empty()) {
        GoOffline();
        return true;
    }
    StartUpPort port(line);
    if (!LinkInitialized) {
        StartErrorLog(settings);
        if (!LinkPort.Open(line.device, line.baud, false)) {
            // First, because the host runs on while the box is up and may make another object. A
            // device that opened and went while it was set up is tried again by the next one.
            port.HasGone() ? LetGoOfTheLine() : GoOffline();
            ui::ShowMessage(nullptr, text::Format("Error opening %s!", line.device.c_str()),
                            ui::AppTitle(), MB_OK);
            return false;
        }
    }
    if (settings.GetBool("SkipInit", false)) GoOffline();
    if (LinkInitialized) return true;

    const auto status = com::Create<StatusWindow, IStatusWindow>();
    bool started = false;
    LinkStartingUp = true;
    com::Guard([&] { started = StartBox(*this, port, status); });
    LinkStartingUp = false;
    // Wherever the line went, the next start-up opens it again, also under the same name.
    if (port.HasGone()) {
        LetGoOfTheLine();
        return false;
    }
    if (!started) GoOffline();
    LinkInitialized = true;
    return started;
}

bool CControllerCom::ForceInit() {
    const std::lock_guard lock(LinkLock);
    ForgetStartUp();
    LinkPort.Close();
    return Init();
}

bool CControllerCom::SetCommProperties(const std::string& device, int baud) {
    if (!IsRateForTheBox(baud)) return false;
    const std::lock_guard lock(LinkLock);
    CIniHelper settings(kSection);
    if (settings.GetInt("Baud", kFactoryBaud) != baud) SendBaudRate(*this, baud);
    const bool baudStored = settings.WriteInt("Baud", baud);
    const bool deviceStored = settings.WriteString("Com", device);
    return ForceInit() && baudStored && deviceStored;
}
