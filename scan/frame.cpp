#include "scan/frame.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "clib/com/call.h"

namespace {

constexpr int kWordTimeout = 500;
constexpr int kTimeoutPerByte = 10;
constexpr int kTrailerTimeout = 1000;
constexpr uint32_t kWordMask = 0x7FFF'FFFF;     // the top bit of size and checksum carries nothing
constexpr uint32_t kLargestSize = 0x00FF'FFFF;  // four letters, as in "?CMD", make more
constexpr size_t kLongestRead = 4096;           // what the link delivers at once

uint32_t WordOf(std::span<const uint8_t> bytes) {
    uint32_t word = 0;
    for (const uint8_t byte : bytes.first(kWordSize)) word = word << 8 | byte;
    return word;
}

// Fills the buffer with one read of the link. False when no byte came; those that did not are 0.
bool ReceiveBytes(const com::Ptr<IController>& link, std::span<uint8_t> bytes, int timeout) {
    std::vector<int> received(bytes.size());
    const long any = com::Call(link, &IController::ReceiveBlock, static_cast<int>(received.size()),
                               received.data(), timeout);
    std::ranges::transform(received, bytes.begin(),
                           [](int value) { return static_cast<uint8_t>(value); });
    return any != 0;
}

std::optional<uint32_t> ReceiveWord(const com::Ptr<IController>& link) {
    std::array<uint8_t, kWordSize> bytes{};
    if (!ReceiveBytes(link, bytes, kWordTimeout)) return std::nullopt;
    return WordOf(bytes) & kWordMask;
}

// The checksum alone cannot expose a short read. When the rest of the payload still follows, its
// next channel is taken for the checksum, and on a flat dark level that equals the sum of the one
// before. The bytes do not show it either, as those that did not come are left at 0; but a block
// read that ended before all its bytes had come, by its time-out or a line error, leaves a failed
// read in the link's state. How long the read took tells nothing: a driver may end it early.
bool ReceiveWhole(const com::Ptr<IController>& link, std::span<uint8_t> bytes) {
    const int timeout = static_cast<int>(bytes.size()) * kTimeoutPerByte;
    return ReceiveBytes(link, bytes, timeout) && com::Call(link, &IController::State) == 0;
}

std::optional<Bytes> ReceivePayload(const com::Ptr<IController>& link, size_t length) {
    Bytes payload(length);
    for (std::span<uint8_t> rest = payload; !rest.empty();) {
        const size_t count = std::min(rest.size(), kLongestRead);
        if (!ReceiveWhole(link, rest.first(count))) return std::nullopt;
        rest = rest.subspan(count);
    }
    return payload;
}

uint32_t ChecksumOf(const Bytes& payload) {
    return std::accumulate(payload.begin(), payload.end(), uint32_t{0}) & kWordMask;
}

}  // namespace

Frame ReceiveFrame(const com::Ptr<IController>& link, size_t length) {
    const uint32_t size = ReceiveWord(link).value_or(0);
    // A longer frame is no better than a shorter one: it holds channels that would get lost.
    if (size != length) return {.announced = size != 0 && size <= kLargestSize};

    std::optional<Bytes> payload = ReceivePayload(link, length);
    if (!payload) return {.announced = true};
    const std::optional<uint32_t> checksum = ReceiveWord(link);
    com::Call(link, &IController::ReceiveChar, kTrailerTimeout);
    if (checksum != ChecksumOf(*payload)) return {.announced = true};
    return {.announced = true, .payload = std::move(payload)};
}

void DecodeChannels(std::span<const uint8_t> payload, std::span<double> values) {
    for (double& value : values) {
        value = static_cast<int32_t>(WordOf(payload));
        payload = payload.subspan(kWordSize);
    }
}
