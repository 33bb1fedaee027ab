// The members of CIlvonScan that fetch the channels, block by block.
//
// Frames carry no number, and a repeat brings whatever the box sent last. When the box has missed a
// request, that is an older block with a perfect checksum. So a repeat is believed only when the
// box was seen to take the request, or when it differs from the block before.
#include <algorithm>

#include "scan/detector_state.h"
#include "scan/ilvon_scan.h"
#include "scan/link_hold.h"

namespace {

constexpr int kTriesPerBlock = 3;
constexpr int kAttemptsPerReadout = 4;
constexpr char kFirstBlock[] = "XBIN\r";
constexpr char kNextBlock[] = "XNXT\r";
constexpr char kRepeatBlock[] = "XREP\r";

Frame Request(const com::Ptr<IController>& link, const char* command, size_t length) {
    com::Call(link, &IController::Send, command, true);
    return ReceiveFrame(link, length);
}

// Gives the first good payload. The link is held from the first try to the last.
template <class Try>
std::optional<Bytes> WithTries(const com::Ptr<IController>& link, Try tryOnce) {
    const LinkHold hold(link);
    for (int tries = 0; tries < kTriesPerBlock; ++tries) {
        if (tries > 0) com::Call(link, &IController::Clear);
        if (std::optional<Bytes> payload = tryOnce()) return payload;
    }
    return std::nullopt;
}

}  // namespace

// There is no block before this one to compare a repeat with, so the echo has to show that the box
// got the request. Until it has, asking anew does no harm.
std::optional<Bytes> CIlvonScan::ReadFirstBlock(size_t length) {
    bool heard = false;
    return WithTries(controller_, [&]() -> std::optional<Bytes> {
        if (heard) return Request(controller_, kRepeatBlock, length).payload;
        heard = SendEchoed(kFirstBlock);
        if (!heard) return std::nullopt;
        return ReceiveFrame(controller_, length).payload;
    });
}

std::optional<Bytes> CIlvonScan::ReadNextBlock(size_t length, const Bytes& previous) {
    std::optional<Frame> first;
    const std::optional<Bytes> payload = WithTries(controller_, [&] {
        const Frame frame = Request(controller_, first ? kRepeatBlock : kNextBlock, length);
        if (!first) first = frame;
        return frame.payload;
    });
    if (!first->announced && payload == previous) return std::nullopt;
    return payload;
}

CIlvonScan::Transfer CIlvonScan::ReadBlocks(std::span<double> values, size_t blockSize,
                                            const Progress& progress) {
    progress.SetPosition(1);
    std::optional<Bytes> block;
    while (!values.empty()) {
        if (block && progress.IsCancelled()) return Transfer::kCancelled;
        const size_t count = std::min(values.size(), blockSize);
        const size_t length = count * kWordSize;
        block = block ? ReadNextBlock(length, *block) : ReadFirstBlock(length);
        if (!block) return Transfer::kBroken;
        DecodeChannels(*block, values.first(count));
        values = values.subspan(count);
        progress.Step();
    }
    return Transfer::kComplete;
}

bool CIlvonScan::ReadChannels(std::span<double> values, const Progress& progress) {
    const int blockSize = BlockSize;
    if (blockSize < 1) return false;
    SetBlockLength(blockSize);
    progress.SetRange(static_cast<long>(values.size()) / blockSize + 1);
    progress.SetStep(1);
    for (int attempt = 0; attempt < kAttemptsPerReadout; ++attempt) {
        const Transfer transfer = ReadBlocks(values, static_cast<size_t>(blockSize), progress);
        if (transfer != Transfer::kBroken) return transfer == Transfer::kComplete;
        com::Call(controller_, &IController::Clear);
    }
    return false;
}
