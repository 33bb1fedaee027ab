// The members of CIlvonScan that fetch the channels, block by block.
//
// Frames carry no number, and a repeat brings whatever the box sent last. When the box has missed a
// request, that is an older block with a perfect checksum. So a repeat is believed only when the
// box had begun to answer the request, or when it differs from the block before.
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

// Gives the first good payload, and whether the box was seen to answer the request itself.
// Until it was, the further tries ask with `whenUnanswered`.
Frame RequestWithRepeats(const com::Ptr<IController>& link, const char* request,
                         const char* whenUnanswered, size_t length) {
    const LinkHold hold(link);
    Frame frame = Request(link, request, length);
    for (int tries = 1; !frame.payload && tries < kTriesPerBlock; ++tries) {
        com::Call(link, &IController::Clear);
        frame.payload =
            Request(link, frame.announced ? kRepeatBlock : whenUnanswered, length).payload;
    }
    return frame;
}

}  // namespace

// There is no block before this one to compare a repeat with, but asking anew does no harm.
std::optional<Bytes> CIlvonScan::ReadFirstBlock(size_t length) {
    return RequestWithRepeats(controller_, kFirstBlock, kFirstBlock, length).payload;
}

std::optional<Bytes> CIlvonScan::ReadNextBlock(size_t length, const Bytes& previous) {
    const Frame frame = RequestWithRepeats(controller_, kNextBlock, kRepeatBlock, length);
    if (!frame.announced && frame.payload == previous) return std::nullopt;
    return frame.payload;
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
