#include "tests/support/line_noise.h"

#include <algorithm>
#include <utility>

namespace test {
namespace {

constexpr char kServer[] = "KorvexController.dll";

struct Noise {
    enum Stage { kWaiting, kWritten, kListening, kStruck } stage = kWaiting;
    std::string after;
    std::string written;  // the last bytes written, as many as `after` has
    size_t atByte = 0;
    LineNoise::Moment moment = LineNoise::kWithTheByte;
    size_t heard = 0;            // bytes read since the write
    bool readSinceLook = false;  // tells the look after a read from the one before the next
};
Noise noise;

// A command may go out in one write or byte by byte.
BOOL WINAPI WriteAndListen(HANDLE device, const void* bytes, DWORD size, DWORD* written,
                           OVERLAPPED* transfer) {
    if (noise.stage == Noise::kWaiting) {
        noise.written.append(static_cast<const char*>(bytes), size);
        noise.written.erase(
            0, noise.written.size() - std::min(noise.written.size(), noise.after.size()));
        if (noise.written == noise.after) noise.stage = Noise::kWritten;
    }
    return WriteFile(device, bytes, size, written, transfer);
}

// Waits for the byte itself, so that it can be counted; the port then finds the read done.
BOOL WINAPI ReadOneByte(HANDLE device, void* bytes, DWORD size, DWORD* read, OVERLAPPED* transfer) {
    if (noise.stage != Noise::kListening) return ReadFile(device, bytes, size, read, transfer);
    if (!ReadFile(device, bytes, std::min<DWORD>(size, 1), nullptr, transfer) &&
        GetLastError() != ERROR_IO_PENDING) {
        return FALSE;
    }
    DWORD count = 0;
    const BOOL done = GetOverlappedResult(device, transfer, &count, TRUE);
    noise.heard += count;
    noise.readSinceLook = true;
    if (read != nullptr) *read = count;
    return done;
}

BOOL WINAPI LookAtNoisyLine(HANDLE device, DWORD* conditions, COMSTAT* status) {
    const BOOL result = ClearCommError(device, conditions, status);
    const bool afterRead = std::exchange(noise.readSinceLook, false);
    if (!result) return result;
    if (noise.stage == Noise::kWritten) {  // the write's own look
        noise.stage = Noise::kListening;
        return result;
    }
    if (noise.stage != Noise::kListening) return result;
    const bool strikes = noise.moment == LineNoise::kBeforeTheByte
                             ? !afterRead && noise.heard == noise.atByte
                             : afterRead && noise.heard == noise.atByte + 1;
    if (strikes) {
        *conditions |= CE_FRAME;
        noise.stage = Noise::kStruck;
    }
    return result;
}

}  // namespace

LineNoise::LineNoise(const std::string& after, size_t atByte, Moment moment)
    : writes_(kServer, "WriteFile", WriteAndListen),
      reads_(kServer, "ReadFile", ReadOneByte),
      looks_(kServer, "ClearCommError", LookAtNoisyLine) {
    noise = {.after = after, .atByte = atByte, .moment = moment};
}

bool LineNoise::HasStruck() const {
    return noise.stage == Noise::kStruck;
}

}  // namespace test
