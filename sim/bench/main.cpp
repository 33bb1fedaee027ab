// Measures speed, what faults cost and memory on the simulated station, each figure beside its
// floor from the same run.
//
//   bench [speed | memory | faults]      speed includes the faults
#include <algorithm>
#include <cstdio>

#include "clib/com/apartment.h"
#include "clib/com/call.h"
#include "clib/com/create.h"
#include "idl/KorvexController.h"
#include "idl/KorvexIlvon.h"
#include "idl/KorvexOOI.h"
#include "idl/KorvexTriax.h"
#include "idl/Outside.h"
#include "sim/bench/faults.h"
#include "sim/bench/figure.h"
#include "sim/bench/reloads.h"
#include "sim/bench/resources.h"
#include "sim/journal.h"
#include "sim/station.h"
#include "sim/usb_spectrometers.h"

namespace bench {
namespace {

constexpr int kBaud = 57600;
constexpr double kByteTime = 10 * 1000.0 / kBaud;  // ms, with the start and the stop bit
constexpr double kShortestExposure = 60.0;
constexpr long kUsualChannels = 1024;
constexpr int kRepeats = 9;

class Bench {
public:
    bool Speed() {
        const bool reached[] = {PacedScan(), Exchange(), LongReadout(), Faults()};
        return std::ranges::all_of(reached, std::identity());
    }

    bool Faults() { return LineFaults(station_, link_); }

    bool Memory() {
        constexpr int kWarmUpCycles = 10;
        constexpr int kCycles = 500;
        std::puts("500 cycles of create, scan and release take about three minutes");
        const Resources floor = AfterCycles(kWarmUpCycles);
        const Resources end = AfterCycles(kCycles - kWarmUpCycles);
        const bool reached[] = {
            Report("Handles after 500 cycles and after 10", end.handles, floor.handles, "", 1.0),
            Report("Threads", end.threads, floor.threads, "", 1.0),
            Report("Windows", end.windows, floor.windows, "", 1.0),
            Report("Heap blocks", end.heapBlocks, floor.heapBlocks, "", 1.0),
            Report("Heap", end.heapBytes, floor.heapBytes, "bytes", 1.0),
            SpectrometerCycles(),
            Reloads(),
        };
        return std::ranges::all_of(reached, std::identity());
    }

    // Each new object loads a copy of the driver library, and the last one unloads it.
    bool SpectrometerCycles() {
        constexpr int kWarmUpCycles = 10;
        constexpr int kCycles = 300;
        sim::InstallUsbDriver();
        const auto cycles = [this](int count) {
            for (int i = 0; i < count; ++i) {
                const auto spectrometer = com::Create<OOISpec, IOOISpec>();
                if (!com::Call(spectrometer, &IOOISpec::Scan, spectrum_, 1, kShortestExposure))
                    com::Raise(E_FAIL);
            }
            return CountResources();
        };
        const Resources floor = cycles(kWarmUpCycles);
        const Resources end = cycles(kCycles - kWarmUpCycles);
        // A scan runs its progress window on a thread of its own. A lock of the thread library
        // makes its event when two threads first contend for it, at whichever cycle that
        // happens, and keeps it: a few handles that come once, where a leak would come with
        // every cycle.
        constexpr double kLazyEvents = 3;
        const bool handles =
            Report("OOISpec: handles after 300 cycles and after 10", end.handles, floor.handles, "",
                   (floor.handles + kLazyEvents) / floor.handles);
        return Report("Heap", end.heapBytes, floor.heapBytes, "bytes", 1.0) && handles;
    }

    // A host may free every server that it no longer uses and load it again later. Comes last,
    // because it lets go of the bench's own link.
    bool Reloads() {
        constexpr int kWarmUpRounds = 10;
        constexpr int kRounds = 1200;
        std::puts("1200 rounds of creating, releasing and freeing every server take minutes");
        link_.Reset();
        if (!TakeLinesOut()) com::Raise(E_FAIL);
        const auto rounds = [](int count) {
            for (int i = 0; i < count; ++i) {
                for (const Server& server : Servers()) {
                    if (!Reload(server)) com::Raise(E_FAIL);
                }
            }
            return CountResources();
        };
        const Resources floor = rounds(kWarmUpRounds);
        const Resources end = rounds(kRounds - kWarmUpRounds);
        const bool reached[] = {
            Report("Thread slots after 1200 rounds of every server, after 10", end.threadSlots,
                   floor.threadSlots, "", 1.0),
            Report("Threads", end.threads, floor.threads, "", 1.0),
            Report("Handles", end.handles, floor.handles, "", 1.0),
            Report("Heap blocks", end.heapBlocks, floor.heapBlocks, "", 1.0),
            Report("Heap", end.heapBytes, floor.heapBytes, "bytes", 1.0),
        };
        return std::ranges::all_of(reached, std::identity());
    }

private:
    struct Mark {
        Clock::time_point time;
        size_t bytesSent;
    };

    Mark Now() const { return {Clock::now(), station_.box.BytesSent()}; }

    // The echo runs alongside the command, so only the box's own bytes count.
    double WireTimeSince(const Mark& mark) const {
        return static_cast<double>(station_.box.BytesSent() - mark.bytesSent) * kByteTime;
    }

    // Notes when the readout begins, which is when the progress window gets its second text.
    void Scan(const com::Ptr<IZephTriax>& triax, double exposureTime) {
        sim::Before("ProgressWindow.put_Text", [this] { readoutStart_ = Now(); }, {.after = 1});
        if (!com::Call(triax, &IZephTriax::Scan, spectrum_, 1, exposureTime)) com::Raise(E_FAIL);
        station_.box.TakeCommands();
    }

    bool PacedScan() {
        constexpr double kExposure = 1000.0;
        const auto triax = com::Create<ZephTriax, IZephTriax>();
        Scan(triax, kShortestExposure);
        station_.box.Pace(kBaud);
        std::vector<double> scans, readouts;
        double scanFloor = 0.0, readoutFloor = 0.0;
        for (int i = 0; i < kRepeats; ++i) {
            const Mark start = Now();
            Scan(triax, kExposure);
            scans.push_back(MillisecondsSince(start.time));
            readouts.push_back(MillisecondsSince(readoutStart_.time) - kPartingWait);
            scanFloor = kExposure + kPartingWait + WireTimeSince(start);
            readoutFloor = WireTimeSince(readoutStart_);
        }
        station_.box.Pace(0);
        const bool scanReached =
            Report("ZephTriax.Scan of 1000 ms at 57600 baud", Median(scans), scanFloor, "ms", 1.05);
        return Report("Its readout of 1024 channels", Median(readouts), readoutFloor, "ms", 1.10) &&
               scanReached;
    }

    bool Exchange() {
        constexpr int kExchanges = 2000;
        constexpr std::string_view kCommand = "halt\r";
        constexpr std::string_view kAnswer = "halt\rOK\r";
        // The cable lets a second handle open the link's own end.
        const com::Handle line = com::AdoptFile(
            CreateFileA(sim::HostEnd(sim::Cable::kController).c_str(), GENERIC_READ | GENERIC_WRITE,
                        0, nullptr, OPEN_EXISTING, 0, nullptr));
        COMMTIMEOUTS timeouts{.ReadTotalTimeoutConstant = 1000};
        SetCommTimeouts(line.get(), &timeouts);

        std::vector<double> linked, bare;
        for (int i = 0; i < kExchanges; ++i) {
            Clock::time_point start = Clock::now();
            if (com::Call(link_, &IController::SendWaitReply, kCommand, 1000) != "OK")
                com::Raise(E_FAIL);
            linked.push_back(MillisecondsSince(start));

            std::string answer(kAnswer.size(), '\0');
            DWORD count = 0;
            start = Clock::now();
            WriteFile(line.get(), kCommand.data(), kCommand.size(), &count, nullptr);
            ReadFile(line.get(), answer.data(), kAnswer.size(), &count, nullptr);
            bare.push_back(MillisecondsSince(start));
            if (answer != kAnswer) com::Raise(E_FAIL);
        }
        return Report("SendWaitReply and a bare write and read", Median(linked), Median(bare), "ms",
                      5.0);
    }

    double ReadoutPerChannel(long channels) {
        com::Call(com::Create<ZephScan, IZephScan>(), &IZephScan::put_NumChannels, channels);
        const auto triax = com::Create<ZephTriax, IZephTriax>();
        std::vector<double> times;
        for (int i = 0; i < kRepeats; ++i) {
            Scan(triax, kShortestExposure);
            times.push_back(MillisecondsSince(readoutStart_.time) - kPartingWait);
        }
        if (com::Call(spectrum_, &ISpectrum::get_NumChannels) != channels) com::Raise(E_FAIL);
        return 1000.0 * Median(times) / channels;
    }

    bool LongReadout() {
        const double many = ReadoutPerChannel(16 * kUsualChannels);
        return Report("Readout per channel, of 16384 and of 1024", many,
                      ReadoutPerChannel(kUsualChannels), "us", 1.1);
    }

    Resources AfterCycles(int cycles) {
        for (int i = 0; i < cycles; ++i)
            Scan(com::Create<ZephTriax, IZephTriax>(), kShortestExposure);
        return CountResources();
    }

    // Every scan of a drive releases a Controller object at its end, which waits this long, in ms.
    static constexpr double kPartingWait = 100.0;

    com::Apartment apartment_;
    sim::SimulatedStation station_;
    com::Ptr<IController> link_ = com::Create<Controller, IController>();
    com::Ptr<ISpectrum> spectrum_ = com::Call(com::Create<SpectraWorkspace, ISpectraWorkspace>(),
                                              &ISpectraWorkspace::CreateSpectrum, "Bench");
    Mark readoutStart_{};
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string_view only = argc > 1 ? argv[1] : "";
    try {
        bench::Bench bench;
        if (only == "faults") return bench.Faults() ? 0 : 1;
        const bool fast = only == "memory" || bench.Speed();
        const bool lean = only == "speed" || bench.Memory();
        return fast && lean ? 0 : 1;
    } catch (...) {
        std::printf("Failed: %s\n", com::Describe(com::CurrentErrorCode()).c_str());
        return 1;
    }
}
