#include "tests/support/scripted_device.h"

#include <gtest/gtest.h>

#include "sim/settings.h"

namespace test {
namespace {

constexpr std::string_view kMarker = "<all sent>";
constexpr std::chrono::seconds kPatience(20);

}  // namespace

ScriptedDevice::ScriptedDevice(sim::Cable cable)
    : cable_(cable), end_(cable, [this](std::string_view bytes) { OnBytes(bytes); }) {}

void ScriptedDevice::ExpectBytes(const std::vector<Exchange>& exchanges) {
    const std::lock_guard lock(mutex_);
    expected_.insert(expected_.end(), exchanges.begin(), exchanges.end());
}

void ScriptedDevice::OnBytes(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    unmatched_ += bytes;
    while (!expected_.empty() && unmatched_.starts_with(expected_.front().request)) {
        unmatched_.erase(0, expected_.front().request.size());
        const Exchange& answered = expected_.front();
        if (!inOrder_ || !PutBehindTheLate(answered.response)) end_.Write(answered.response);
        if (!answered.late.empty()) SayLater(answered.late, answered.lateBy);
        expected_.pop_front();
    }
    arrived_.notify_all();
}

void ScriptedDevice::SayLater(const std::string& bytes, std::chrono::milliseconds pause) {
    ++pendingLate_;
    auto delayed = std::make_shared<Delayed>();
    delayed->bytes = bytes;
    lastDelayed_ = delayed;
    lateWriters_.emplace_back([this, delayed, pause] {
        std::this_thread::sleep_for(pause);
        const std::lock_guard lock(delayed->mutex);
        end_.Write(delayed->bytes);
        delayed->sent = true;
        --pendingLate_;
    });
}

bool ScriptedDevice::PutBehindTheLate(const std::string& bytes) {
    if (!lastDelayed_) return false;
    const std::lock_guard lock(lastDelayed_->mutex);
    if (lastDelayed_->sent) return false;
    lastDelayed_->bytes += bytes;
    return true;
}

void ScriptedDevice::AwaitExpected() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kPatience, [&] { return expected_.empty(); });
}

// A marker sent down the same line arrives after every byte that the station has sent.
void ScriptedDevice::Verify() {
    std::vector<std::jthread> lateWriters;
    {
        const std::lock_guard lock(mutex_);
        lateWriters.swap(lateWriters_);
    }
    lateWriters.clear();  // joins them

    const com::Handle hostEnd = com::AdoptFile(CreateFileA(Port().c_str(), GENERIC_WRITE,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    const bool marked = hostEnd && !end_.IsCutOff() &&
                        WriteFile(hostEnd.get(), kMarker.data(), kMarker.size(), &written, nullptr);

    std::unique_lock lock(mutex_);
    if (marked &&
        arrived_.wait_for(lock, kPatience, [&] { return unmatched_.ends_with(kMarker); })) {
        unmatched_.resize(unmatched_.size() - kMarker.size());
    }
    EXPECT_EQ(unmatched_, "") << "these bytes were not expected";
    for (const Exchange& exchange : expected_) {
        ADD_FAILURE() << "never received " << testing::PrintToString(exchange.request);
    }
    unmatched_.clear();
    expected_.clear();
}

ScriptedBox::ScriptedBox() : ScriptedDevice(sim::Cable::kController) {
    sim::WriteSetting("COMMUNICATION32", "Com", Port());
}

void ScriptedBox::Expect(const std::vector<Exchange>& lines) {
    for (const Exchange& line : lines) {
        const std::string command = line.request + '\r';
        const std::string& reply = line.response;
        ExpectBytes({{command, command + (reply.empty() ? "" : reply + '\r')}});
    }
}

void ScriptedBox::ExpectStartUp() {
    Expect({{"z", "?CMD"}, {"z", "?CMD"}, {"", ""}, {"", ""}});
}

}  // namespace test
