// The parameters and the arithmetic of one scan.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "clib/double_array.h"
#include "ooi/driver_api.h"

using ChannelEnables = std::array<bool, kChannelCount>;
using ChannelBuffers = std::array<CDoubleArray, kChannelCount>;

struct ScanRequest {
    uint16_t exposure;  // ms
    uint16_t scanCount;
    ChannelEnables channels;
};

// Nothing when no channel is enabled, or when the record's 16-bit fields cannot hold a value: the
// driver would record something other than what the spectrum says.
std::optional<ScanRequest> MakeScanRequest(int numScans, double exposureTime,
                                           const ChannelEnables& channels);

std::unique_ptr<OOIScanRecord> MakeScanRecord(const ScanRequest& request);

// The first samples of every channel, multiplied by the scan count; at most kMaxPixels of them.
ChannelBuffers SumsOf(const OOIScanRecord& record, size_t pixelCount, int scanCount);

// The largest sample of the enabled channels; 0 when there is none.
double MaximumOf(const ChannelBuffers& buffers, const ChannelEnables& channels);

// In ms, held to the range of int.
int ExpectedDuration(const ScanRequest& request);
