#include "sim/cable.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "clib/module_dir.h"
#include "clib/text.h"

namespace sim {
namespace {

constexpr DWORD kListenSlice = 50;  // ms between two looks at the stop flag
constexpr int kBitsPerByte = 10;    // with the start and the stop bit

std::string PathOf(Cable cable, const char* part) {
    return text::Format("%scable%d.%s", GetModuleDir().c_str(), static_cast<int>(cable), part);
}

com::Handle Open(const std::string& path, DWORD access, DWORD flags) {
    com::Handle file =
        com::AdoptFile(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, flags, nullptr));
    if (file) return file;
    std::fprintf(stderr, "KorvexSim: no %s; start the program through sim/sandbox\n", path.c_str());
    std::abort();
}

bool IsLaid(Cable cable) {
    return GetFileAttributesA(PathOf(cable, "laid").c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Order(Cable cable, std::string_view order, bool laid) {
    DWORD written = 0;
    WriteFile(Open(PathOf(cable, "orders"), GENERIC_WRITE, 0).get(), order.data(),
              static_cast<DWORD>(order.size()), &written, nullptr);
    while (IsLaid(cable) != laid) Sleep(1);
}

// Runs one overlapped transfer to its end and gives the number of bytes moved.
template <class Start>
size_t Transfer(HANDLE line, Start start) {
    const com::Handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED transfer{.hEvent = done.get()};
    DWORD moved = 0;
    if (start(&transfer) || GetLastError() == ERROR_IO_PENDING) {
        GetOverlappedResult(line, &transfer, &moved, TRUE);
    } else {
        Sleep(kListenSlice);  // the cable is gone
    }
    return moved;
}

}  // namespace

std::string HostEnd(Cable cable) {
    return PathOf(cable, "host");
}

void Unplug(Cable cable) {
    Order(cable, "unplug\n", false);
}

void Plug(Cable cable) {
    Order(cable, "plug\n", true);
}

DeviceEnd::DeviceEnd(Cable cable, std::function<void(std::string_view bytes)> onBytes)
    : onBytes_(std::move(onBytes)),
      line_(Open(PathOf(cable, "device"), GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED)) {
    COMMTIMEOUTS timeouts{.ReadTotalTimeoutConstant = kListenSlice};
    SetCommTimeouts(line_.get(), &timeouts);
    listener_ = std::thread([this] { Listen(); });
}

DeviceEnd::~DeviceEnd() {
    stopping_ = true;
    CancelIoEx(line_.get(), nullptr);
    listener_.join();
}

bool DeviceEnd::IsCutOff() const {
    DCB settings{.DCBlength = sizeof settings};
    return !GetCommState(line_.get(), &settings);
}

void DeviceEnd::Listen() {
    std::array<char, 4096> buffer;
    while (!stopping_) {
        DWORD errors = 0;
        COMSTAT status{};
        ClearCommError(line_.get(), &errors, &status);
        const DWORD size = std::clamp<DWORD>(status.cbInQue, 1, buffer.size());
        const size_t count = Transfer(line_.get(), [&](OVERLAPPED* transfer) {
            return ReadFile(line_.get(), buffer.data(), size, nullptr, transfer);
        });
        if (count > 0) onBytes_({buffer.data(), count});
    }
}

void DeviceEnd::Write(std::string_view bytes) {
    {
        const std::lock_guard lock(lateMutex_);
        if (latePending_) return void(late_.append(bytes));
    }
    Send(bytes);
}

void DeviceEnd::Send(std::string_view bytes) {
    const int baud = baud_;
    if (baud <= 0) return WriteNow(bytes);

    using Clock = std::chrono::steady_clock;
    const std::chrono::duration<double> byteTime(static_cast<double>(kBitsPerByte) / baud);
    const Clock::time_point start = Clock::now();
    for (size_t sent = 0; sent < bytes.size() && !stopping_;) {
        const auto due =
            std::min(static_cast<size_t>((Clock::now() - start) / byteTime), bytes.size());
        WriteNow(bytes.substr(sent, due - sent));
        sent = due;
        // A sleep is too coarse for the last bytes, whose arrival is what a receiver waits for.
        Sleep(byteTime * (bytes.size() - sent) > std::chrono::milliseconds(2) ? 1 : 0);
    }
}

void DeviceEnd::WriteLater(const LateBytes& late) {
    const std::lock_guard lock(lateMutex_);
    late_ += late.bytes;
    if (std::exchange(latePending_, true)) return;
    lateDue_ = std::chrono::steady_clock::now() + late.pause;
    lateWriter_ = std::jthread([this, pause = late.pause](std::stop_token stop) {
        std::unique_lock waiting(lateMutex_);
        lateWake_.wait_for(waiting, stop, pause, [] { return false; });
        // Under the lock, so that what was written meanwhile goes out behind it.
        if (!stop.stop_requested()) Send(late_);
        late_.clear();
        latePending_ = false;
    });
}

void DeviceEnd::WriteNow(std::string_view bytes) {
    if (bytes.empty() || stopping_) return;
    Transfer(line_.get(), [&](OVERLAPPED* transfer) {
        return WriteFile(line_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                         transfer);
    });
}

}  // namespace sim
