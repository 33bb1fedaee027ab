#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/cable.h"

namespace test {

struct Exchange {
    std::string request;
    std::string response;
    // Follows the response after a pause, whatever the other end does meanwhile.
    std::string late = {};
    std::chrono::milliseconds lateBy{};
};

// A device at the far end of a real serial line, which expects exactly the listed bytes in their
// order. Any other byte fails the test, and so does an exchange that is left over.
class ScriptedDevice {
public:
    explicit ScriptedDevice(sim::Cable cable);
    ~ScriptedDevice() { Verify(); }

    std::string Port() const { return sim::HostEnd(cable_); }

    // Bytes as they are on the wire.
    void ExpectBytes(const std::vector<Exchange>& exchanges);

    // Sends without being asked.
    void Say(std::string_view bytes) { end_.Write(bytes); }

    // Returns when the last expected exchange has been answered.
    void AwaitExpected();

    // True while a late part of a response has still to go out.
    bool IsLate() const { return pendingLate_ > 0; }

    // From now on as a device that handles one command at a time: while the late part of a
    // response has still to go out, the responses to later requests wait behind it.
    void AnswerInOrder() { inOrder_ = true; }

    // Checks that all that was expected has come, and nothing else. Runs at the end anyway.
    void Verify();

private:
    void OnBytes(std::string_view bytes);
    // Bytes that go out after a pause, with whatever was put behind them meanwhile.
    struct Delayed {
        std::mutex mutex;
        std::string bytes;
        bool sent = false;
    };

    void SayLater(const std::string& bytes, std::chrono::milliseconds pause);
    // False when nothing is waiting to go out.
    bool PutBehindTheLate(const std::string& bytes);

    sim::Cable cable_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Exchange> expected_;
    std::string unmatched_;
    std::atomic<int> pendingLate_ = 0;
    std::atomic<bool> inOrder_ = false;
    std::shared_ptr<Delayed> lastDelayed_;
    std::vector<std::jthread> lateWriters_;
    sim::DeviceEnd end_;
};

// The controller box, scripted. It stores its port in the settings, so that the link finds it.
class ScriptedBox : public ScriptedDevice {
public:
    ScriptedBox();

    // Command lines and their replies, without the closing CR and the echo. An empty reply is
    // silence after the echo; the lines of a longer one are separated by CR.
    void Expect(const std::vector<Exchange>& lines);

    // What the first Controller object of a process exchanges with a healthy box.
    void ExpectStartUp();
};

// The box says each of these after its pause, counted from the one before, whatever the link does
// meanwhile: a link that still waits out an answer drops them, one that has given up on it hands
// them to the caller's next read.
class Remarks {
public:
    using Remark = std::pair<std::chrono::milliseconds, std::string>;

    Remarks(ScriptedDevice& box, std::vector<Remark> remarks)
        : thread_([&box, remarks = std::move(remarks)](const std::stop_token& stop) {
              for (const auto& [pause, bytes] : remarks) {
                  std::this_thread::sleep_for(pause);
                  if (stop.stop_requested()) return;
                  box.Say(bytes);
              }
          }) {}

private:
    std::jthread thread_;
};

}  // namespace test
