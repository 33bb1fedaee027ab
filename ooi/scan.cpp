#include "ooi/scan.h"

#include <algorithm>

#include "clib/number.h"

std::optional<ScanRequest> MakeScanRequest(int numScans, double exposureTime,
                                           const ChannelEnables& channels) {
    const bool fits =
        numScans >= 1 && numScans <= UINT16_MAX && exposureTime >= 0 && exposureTime <= UINT16_MAX;
    if (!fits || channels == ChannelEnables{}) return std::nullopt;
    return ScanRequest{static_cast<uint16_t>(exposureTime), static_cast<uint16_t>(numScans),
                       channels};
}

std::unique_ptr<OOIScanRecord> MakeScanRecord(const ScanRequest& request) {
    auto record = std::make_unique<OOIScanRecord>();
    record->exposure = request.exposure;
    record->scanCount = request.scanCount;
    std::ranges::copy(request.channels, record->channelEnables.begin());
    return record;
}

ChannelBuffers SumsOf(const OOIScanRecord& record, size_t pixelCount, int scanCount) {
    ChannelBuffers buffers;
    for (size_t channel = 0; channel < kChannelCount; ++channel) {
        std::ranges::transform(std::span(record.samples[channel]).first(pixelCount),
                               buffers[channel].Alloc(pixelCount).begin(),
                               [scanCount](double sample) { return sample * scanCount; });
    }
    return buffers;
}

double MaximumOf(const ChannelBuffers& buffers, const ChannelEnables& channels) {
    std::optional<double> maximum;
    for (size_t channel = 0; channel < kChannelCount; ++channel) {
        if (!channels[channel]) continue;
        for (const double sample : buffers[channel].Values()) {
            if (!maximum || sample > *maximum) maximum = sample;
        }
    }
    return maximum.value_or(0.0);
}

int ExpectedDuration(const ScanRequest& request) {
    return number::ClampToInt(static_cast<double>(request.scanCount) * request.exposure);
}
