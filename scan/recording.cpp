// The members of CIlvonScan that expose the detector and fill a spectrum.
#include <cmath>
#include <new>

#include "clib/double_array.h"
#include "clib/host_spectrum.h"
#include "clib/ini_helper.h"
#include "clib/number.h"
#include "scan/detector_state.h"
#include "scan/ilvon_scan.h"
#include "scan/link_hold.h"

struct CIlvonScan::Recording {
    DATE startTime = 0.0;
    DATE endTime = 0.0;
    DetectorStatus status;
    CDoubleArray channels;
};

namespace {

constexpr DWORD kTick = 250;
constexpr int kIntegrationRange = 65535;
// As many as the link's own wait for a scan's end allows; a poll with its echo, its reply and a
// clearing after a broken one takes up to a few seconds.
constexpr int kMostUnheardPolls = 5;

// False when the user has cancelled.
bool Tick(const Progress& progress, std::optional<long> position = std::nullopt) {
    Sleep(kTick);
    if (position) progress.SetPosition(*position);
    return !progress.IsCancelled();
}

bool AwaitTicks(const Progress& progress, int ticks) {
    for (int done = 0; done < ticks; ++done) {
        if (!Tick(progress, done + 1)) return false;
    }
    return true;
}

double ShareOf(int count, double percent) {
    return std::trunc(count * percent / 100.0);
}

// Where a count stands on the progress bar of an integration toward its target.
long PositionOf(int count, double target) {
    if (target <= 0.0) return kIntegrationRange;
    return number::ClampToInt(static_cast<double>(count) * kIntegrationRange / target);
}

}  // namespace

bool CIlvonScan::Scan(IDispatch* spectrum, int numScans, double exposureTime) {
    if (spectrum == nullptr) return false;
    const com::Ptr<ISpectrum> target = AsSpectrum(spectrum);
    const std::optional<int> exposure = ExposureArgument(exposureTime);
    if (!exposure || exposureTime <= 0.0 || numScans < 1) return false;

    const std::lock_guard lock(ScanLock);
    if (!SetExposure(*exposure)) return false;
    const int ticks = number::ClampToInt((numScans * exposureTime + kTick - 1) / kTick);
    const std::optional<Recording> recording = Record(ticks, [&](const Progress& progress) {
        return StartScan(numScans) && AwaitTicks(progress, ticks);
    });
    if (!recording) return false;

    const DetectorStatus& status = recording->status;
    Fill(target, *recording, status.validScans.value_or(numScans),
         status.exposureTime ? *status.exposureTime : exposureTime);
    return true;
}

bool CIlvonScan::AutoScan(IDispatch* spectrum, int maxIntegratorCount, double saturationLevel,
                          int numScans) {
    if (spectrum == nullptr) return false;
    const com::Ptr<ISpectrum> target = AsSpectrum(spectrum);
    const std::optional<int> level = number::ToInt(saturationLevel);
    if (!level || saturationLevel <= 0.0 || numScans < 1 || maxIntegratorCount < 1) return false;

    const std::lock_guard lock(ScanLock);
    if (!SetIntegratorLimit(maxIntegratorCount)) return false;
    const std::optional<Recording> recording =
        Record(kIntegrationRange, [&](const Progress& progress) {
            return StartIntegration(*level, numScans) &&
                   AwaitIntegrator(progress, maxIntegratorCount, saturationLevel);
        });
    if (!recording) return false;

    const int scans = recording->status.validScans.value_or(numScans);
    const double total = recording->status.exposureTime.value_or(0);
    Fill(target, *recording, scans, scans != 0 ? total / scans : 0.0);
    return true;
}

double CIlvonScan::GetSignalLevel(double exposureTime) {
    const std::optional<int> exposure = ExposureArgument(exposureTime);
    if (!exposure) return 0.0;

    const std::lock_guard lock(ScanLock);
    SetExposure(*exposure);
    if (!StartScan(1)) return 0.0;
    // A box that could not tell whether the scan is over may still be scanning, and its level
    // would then be that of part of the exposure.
    if (com::Call(controller_, &IController::WaitReady) == 0) return 0.0;
    const std::string reply = Ask("XMAX");
    return ParseTagDouble(reply, CIniHelper().GetText("Scan", "SignalLevelTag", "Mean="))
        .value_or(0.0);
}

// `expose` starts the detector and follows it; it gives false when that fails or is cancelled.
std::optional<CIlvonScan::Recording> CIlvonScan::Record(long progressRange,
                                                        const Exposure& expose) {
    const Progress progress;
    progress.SetRange(progressRange);
    progress.SetPosition(0);
    progress.SetText("Scanning...");

    Recording recording{.startTime = LocalTimeNow()};
    const bool complete =
        expose(progress) && AwaitEnd(progress, recording) && ReadOut(progress, recording);
    progress.Close();
    if (!complete) return std::nullopt;
    return recording;
}

// A count that cannot be read is an unknown poll, and is asked for again within the same bound
// as a poll for the end of a scan.
bool CIlvonScan::AwaitIntegrator(const Progress& progress, int maxCount, double saturationLevel) {
    const double target = ShareOf(maxCount, saturationLevel);
    // The detector is told whole percent, so it may come to rest short of a target with a fraction.
    const double sufficient = ShareOf(maxCount, std::trunc(saturationLevel));
    std::optional<int> previous;
    int unheard = 0;
    for (;;) {
        const IntegratorCount count = GetIntegratorCount();
        if (count.unknown) {
            if (++unheard == kMostUnheardPolls || !Tick(progress)) return false;
            continue;
        }
        if (!count.value) return false;
        unheard = 0;
        if (!Tick(progress, PositionOf(*count.value, target))) return false;
        if (*count.value >= target || target == 0.0) return true;
        if (*count.value >= sufficient && count.value == previous) return true;
        previous = count.value;
    }
}

// The link takes a box that stays silent for "ready", so the status has to agree before the wait
// is over. A box that says that its scan runs is waited for; one that cannot be heard for a
// stretch of polls in a row is given up on.
bool CIlvonScan::AwaitEnd(const Progress& progress, Recording& recording) {
    int unheard = 0;
    do {
        const std::optional<bool> ready = PollReady();
        if (!ready) {
            if (++unheard == kMostUnheardPolls) return false;
            continue;
        }
        unheard = 0;
        if (!*ready) continue;
        recording.endTime = LocalTimeNow();
        const std::optional<DetectorStatus> status = QueryStatus();
        if (!status) return false;
        recording.status = *status;
        if (!status->scanning) return true;
    } while (Tick(progress));
    return false;
}

// Nothing when the poll could not hear the box. The link's state tells that from a box that said
// that its scan runs; the link is held so that no other exchange comes between the two.
std::optional<bool> CIlvonScan::PollReady() {
    const LinkHold hold(controller_);
    if (com::Call(controller_, &IController::IsScanReady) != 0) return true;
    if (com::Call(controller_, &IController::State) != 0) return std::nullopt;
    return false;
}

bool CIlvonScan::ReadOut(const Progress& progress, Recording& recording) {
    progress.SetText("Receiving data...");
    const int reported = recording.status.channels.value_or(0);
    const long count = reported >= 1 ? reported : NumChannels.load();
    if (count < 1) return false;
    try {
        return ReadChannels(recording.channels.Alloc(static_cast<size_t>(count)), progress);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CIlvonScan::Fill(const com::Ptr<ISpectrum>& spectrum, const Recording& recording, int numScans,
                      double exposureTime) {
    // First, so that a list that cannot be made leaves the old data with their own channel count.
    const com::Ptr<INumberList> data = recording.channels.ToNumberList();
    com::Call(spectrum, &ISpectrum::put_NumChannels,
              static_cast<long>(recording.channels.Values().size()));
    com::Call(spectrum, &ISpectrum::put_Data, data);
    WriteStationMetadata(spectrum);
    com::Call(spectrum, &ISpectrum::put_StartTime, recording.startTime);
    com::Call(spectrum, &ISpectrum::put_EndTime, recording.endTime);
    com::Call(spectrum, &ISpectrum::put_AuxReadingA,
              com::Call(auxReadings_, &IAuxReadings::get_ReadingA));
    com::Call(spectrum, &ISpectrum::put_AuxReadingB,
              com::Call(auxReadings_, &IAuxReadings::get_ReadingB));
    com::Call(spectrum, &ISpectrum::put_NumScans, numScans);
    com::Call(spectrum, &ISpectrum::put_ExposureTime, exposureTime);
    com::Call(spectrum, &ISpectrum::put_MaxValue, com::Call(spectrum, &ISpectrum::get_DataMax));
}
