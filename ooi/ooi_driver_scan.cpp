// COOIDriver: recording into the host's spectra.
#include "clib/com/call.h"
#include "clib/com/variant.h"
#include "clib/host_spectrum.h"
#include "ooi/ooi_driver.h"

namespace {

constexpr double kNoSignalLevel = -1.0;

void WriteSeries(const com::Ptr<ISpectrum>& spectrum, const ChannelBuffers& buffers,
                 const ChannelEnables& channels) {
    com::Call(spectrum, &ISpectrum::put_NumChannels, static_cast<long>(buffers[0].Values().size()));
    const com::Ptr<ISeriesList> series = com::Call(spectrum, &ISpectrum::get_Series);
    com::Call(com::Query<IItemList>(series), &IItemList::Clear);
    for (size_t channel = 0; channel < kChannelCount; ++channel) {
        if (!channels[channel]) continue;
        const com::Variant list(buffers[channel].ToNumberList());
        com::Call(series, &ISeriesList::Add, list.Get());
    }
    const long selected = com::Call(spectrum, &ISpectrum::get_SelectedIndex);
    if (selected >= com::Call(spectrum, &ISpectrum::get_IndexBound)) {
        com::Call(spectrum, &ISpectrum::put_SelectedIndex, 0);
    }
}

// Closes the batch after a failure too, or the host would go on holding back its display.
template <class Writes>
void InOneUpdate(const com::Ptr<ISpectrum>& spectrum, Writes writes) {
    com::Call(spectrum, &ISpectrum::BeginUpdate);
    try {
        writes();
    } catch (...) {
        spectrum->EndUpdate();
        throw;
    }
    com::Call(spectrum, &ISpectrum::EndUpdate);
}

}  // namespace

bool COOIDriver::DoScan(OOIScanRecord& record) {
    if (!IsLoaded()) return false;
    const auto lock = binding_.Lock();
    SendStrobe();

    // A serial check that does not simply agree may move this object to another slot.
    const SlotKey before = key_;
    const bool agreed = EnsureSerial() && key_ == before;
    if (!IsLoaded()) return false;
    const auto currentLock = binding_.Lock();
    if (!agreed) SendStrobe();

    Driver().OOI_DoScan(&record);
    return true;
}

std::optional<ChannelBuffers> COOIDriver::ScanWithProgress(const ScanRequest& request) {
    const int pixelCount = Driver().OOI_GetNumberOfPixels();
    if (pixelCount < 0 || pixelCount > kMaxPixels) return std::nullopt;
    const std::unique_ptr<OOIScanRecord> record = MakeScanRecord(request);

    auto progress = std::make_unique<ScanProgress>(ExpectedDuration(request));
    const bool scanned = DoScan(*record);
    progress->Finish();
    progress_ = std::move(progress);

    if (!scanned) return std::nullopt;
    return SumsOf(*record, static_cast<size_t>(pixelCount), request.scanCount);
}

bool COOIDriver::ScanToSpectrum(IDispatch* target, int numScans, double exposureTime,
                                double* signalLevel) {
    progress_.reset();
    if (!IsLoaded()) return false;
    const com::Ptr<ISpectrum> spectrum = AsSpectrum(target);
    const std::optional<ScanRequest> request = MakeScanRequest(numScans, exposureTime, channels_);
    if (!request) return false;

    const DATE startTime = LocalTimeNow();
    const std::optional<ChannelBuffers> buffers = ScanWithProgress(*request);
    if (!buffers) return false;
    const DATE endTime = LocalTimeNow();

    InOneUpdate(spectrum, [&] {
        WriteSeries(spectrum, *buffers, channels_);
        com::Call(spectrum, &ISpectrum::put_NumScans, numScans);
        com::Call(spectrum, &ISpectrum::put_ExposureTime, exposureTime);
        WriteStationMetadata(spectrum);
        com::Call(spectrum, &ISpectrum::put_StartTime, startTime);
        com::Call(spectrum, &ISpectrum::put_EndTime, endTime);
        com::Call(spectrum, &ISpectrum::put_MaxValue, MaximumOf(*buffers, channels_));
        if (signalLevel != nullptr) *signalLevel = com::Call(spectrum, &ISpectrum::get_SignalLevel);
    });
    return true;
}

bool COOIDriver::ScanWithLastParameters() {
    const last_scan::Parameters last = last_scan::Read(settings_);
    const com::Ptr<ISpectrum> spectrum = ActiveSpectrum();
    return spectrum && ScanToSpectrum(spectrum.Get(), last.numScans, last.exposureTime);
}

double COOIDriver::ScanSignalLevel(double exposureTime) {
    double level = kNoSignalLevel;
    if (const com::Ptr<ISpectrum> spectrum = ActiveSpectrum()) {
        ScanToSpectrum(spectrum.Get(), 1, exposureTime, &level);
    }
    return level;
}

bool COOIDriver::DummyReadout() {
    if (!IsLoaded()) return false;
    ScanSignalLevel(kDummyReadoutExposure);
    return true;
}
