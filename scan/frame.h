// The frame in which the detector sends a block of channels: a size word, the payload, a checksum
// word and a trailer byte. Words have four bytes, the most significant first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clib/com/ptr.h"
#include "idl/KorvexController.h"

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kWordSize = 4;

struct Frame {
    bool announced = false;        // a size word came, if perhaps a wrong one
    std::optional<Bytes> payload;  // only when all of it came, and it matches its checksum
};

Frame ReceiveFrame(const com::Ptr<IController>& link, size_t length);

// The payload holds one word for each value.
void DecodeChannels(std::span<const uint8_t> payload, std::span<double> values);
