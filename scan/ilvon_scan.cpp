#include "scan/ilvon_scan.h"

#include <algorithm>
#include <cmath>

#include "clib/host_spectrum.h"
#include "clib/number.h"
#include "scan/auto_scan.h"
#include "scan/detector_state.h"
#include "scan/link_hold.h"

namespace {

constexpr int kReplyTimeout = 1000;
constexpr int kEchoTimeout = 1000;
constexpr int kShortestTimeout = 1;
constexpr int kStatusQueries = 5;
constexpr DWORD kStatusPause = 100;
constexpr double kMinExposure = 60.0;
constexpr char kOk[] = "OK";
constexpr char kStatusCommand[] = "xstx";

ui::SharedPanel<CIlvonScan> AutoScanDialog([] { ScanInitialized = false; });

// An offline link makes up an "OK" for every command, and a zero byte on a silent line.
bool IsMadeUp(const std::string& reply, const com::Ptr<IController>& link) {
    return reply == kOk && com::Call(link, &IController::ReceiveChar, kShortestTimeout) == 0;
}

}  // namespace

std::optional<int> CIlvonScan::ExposureArgument(double exposureTime) {
    if (!std::isfinite(exposureTime)) return std::nullopt;
    return number::ToInt(std::max(exposureTime, kMinExposure));
}

CIlvonScan::CIlvonScan()
    : controller_(com::TryCreate<Controller, IController>()),
      auxReadings_(com::TryCreate<AuxReadings, IAuxReadings>()),
      panel_(AutoScanDialog, *this) {
    if (ScanInitialized) return;
    SetMaxOverrangeChannels(kDefaultMaxOverrangeChannels);
    BlockSize = CIniHelper().GetInt("Communication32", "BlockSize", kDefaultBlockSize);
    ScanInitialized = true;
}

bool CIlvonScan::AutoScanWithLastParameters() {
    CIniHelper settings(AutoScanSettings::kSection);
    const AutoScanSettings last = AutoScanSettings::Read(settings);
    return AutoScan(ActiveSpectrum().Get(), last.maxIntegratorCount, last.saturationLevel,
                    last.numScans);
}

void CIlvonScan::ShowAutoScan() {
    if (const HWND window = panel_.Show<CAutoScan>()) SetForegroundWindow(window);
}

void CIlvonScan::SetNumChannels(long count) {
    if (!controller_) return;
    Ask(text::Format("SNCH %ld", count));
    NumChannels = count;
}

void CIlvonScan::SetMaxOverrangeChannels(long count) {
    if (!controller_) return;
    Ask(text::Format("smxp %ld", count));
    MaxOverrangeChannels = count;
}

void CIlvonScan::SetGain(long gain) {
    if (!controller_) return;
    const std::lock_guard lock(ScanLock);
    Ask(text::Format("sgai %ld", gain));
    Gain = gain;
}

// Empty when no reply came.
std::string CIlvonScan::Ask(const std::string& command) {
    if (!controller_) return {};
    return com::Call(controller_, &IController::SendWaitReply, command, kReplyTimeout);
}

// Whether the box has echoed the whole command. The link keeps the outcome of its own check to
// itself. The caller holds the link.
bool CIlvonScan::SendEchoed(const std::string& command) {
    com::Call(controller_, &IController::Send, command, false);
    const std::string echo = com::Call(controller_, &IController::Receive, kEchoTimeout);
    return echo == text::Trim(command) && com::Call(controller_, &IController::State) == 0;
}

// A start has no reply, and a detector that missed it is ready at once, with the channels of the
// scan before. Only the echo tells.
bool CIlvonScan::Start(const std::string& command) {
    if (!controller_) return false;
    const LinkHold hold(controller_);
    if (SendEchoed(command)) return true;
    com::Call(controller_, &IController::Clear);
    return false;
}

void CIlvonScan::SetBlockLength(int channels) {
    Ask(text::Format("SBBL %d", channels));
}

bool CIlvonScan::SetExposure(int exposureTime) {
    return text::Contains(Ask(text::Format("sxpo %d", exposureTime)), kOk);
}

bool CIlvonScan::SetIntegratorLimit(int count) {
    return Ask(text::Format("slev %d", count)) == kOk;
}

bool CIlvonScan::StartScan(int numScans) {
    return Start(text::Format("scan %d\r", numScans));
}

bool CIlvonScan::StartIntegration(int saturationLevel, int numScans) {
    return Start(text::Format("intg %d %d\r", saturationLevel, numScans));
}

// A reply that did not come whole, or whose count came damaged, leaves the count unknown; the
// link's state tells an empty reply that it did not hear from one that it did.
CIlvonScan::IntegratorCount CIlvonScan::GetIntegratorCount() {
    if (!controller_) return {};
    const LinkHold hold(controller_);
    const std::string reply = Ask(kStatusCommand);
    if (reply.empty()) return {.unknown = com::Call(controller_, &IController::State) != 0};
    const TagValue count = ParseTagInt(reply, "Intgr=");
    return {.value = count.value, .unknown = count.damaged};
}

// The first status that tells the exposure and the scans, or else the last whole one. A reply that
// did not come is no status, and when none came at all the recording goes on without the
// detector's figures. A reply with a damaged field is no status either, but when that is all that
// came, the figures that the detector told could not be read, and none may stand in for them.
// Nothing as well when the link is offline: its port may still be open and carry blocks, but the
// detector was then neither told the exposure nor waited for.
std::optional<DetectorStatus> CIlvonScan::QueryStatus() {
    std::optional<DetectorStatus> last;
    bool damaged = false;
    for (int query = 1;; ++query) {
        const std::string reply = Ask(kStatusCommand);
        if (IsMadeUp(reply, controller_)) return std::nullopt;
        if (!reply.empty()) {
            const std::optional<DetectorStatus> status = ParseStatus(reply);
            if (status && status->exposureTime && status->validScans) return status;
            if (status) last = status;
            damaged = damaged || !status;
        }
        if (query == kStatusQueries) break;
        Sleep(kStatusPause);
    }
    if (last || damaged) return last;
    return DetectorStatus{};
}
