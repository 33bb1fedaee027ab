// Recordings whose box goes away at each of their steps, for every control that records through
// the detector.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "sim/cable.h"
#include "sim/indicators.h"
#include "tests/scan/detector_fixture.h"
#include "tests/support/intercept.h"

namespace test {

struct LossTrigger {
    std::string bytes;
    int nth = 0;
};

// Pulls the controller's adapter as the host writes `bytes` for the `nth` time, so that this write
// and all after it meet a device that has gone.
class LineLoss {
public:
    LineLoss(std::string bytes, int nth) : seam_("KorvexController.dll", "WriteFile", Write) {
        trigger_ = {.bytes = std::move(bytes), .nth = nth};
    }
    LineLoss(const LineLoss&) = delete;
    LineLoss& operator=(const LineLoss&) = delete;
    ~LineLoss() { trigger_ = {}; }

private:
    static BOOL WINAPI Write(HANDLE device, const void* bytes, DWORD size, DWORD* written,
                             OVERLAPPED* transfer) {
        const std::string_view sent(static_cast<const char*>(bytes), size);
        if (trigger_.nth > 0 && sent == trigger_.bytes && --trigger_.nth == 0) {
            sim::Unplug(sim::Cable::kController);
        }
        return WriteFile(device, bytes, size, written, transfer);
    }

    static inline LossTrigger trigger_;
    Intercept seam_;
};

// A control that records into a host spectrum; each recording makes a new one.
struct RecordingWay {
    std::function<long(ISpectrum* spectrum)> record;
    // An integrating scan asks for the count twice: once below its target, then at it.
    bool integrates = false;
};

inline constexpr int kMinimalExposure = 60;

// Recordings of 4 channels in 2 blocks, at the shortest exposure, or integrating to 50 of 100.
class RecordingLossFixture : public SpectrumFixture {
protected:
    // How far the box goes along, each step with all before it.
    enum class Step {
        kExposureSet,
        kStarted,
        kExposed,
        kSeenRunning,
        kOver,
        kStatus,
        kFirstBlock,
        kAll
    };

    RecordingLossFixture() {
        WriteSettings("COMMUNICATION32", {{"BlockSize", "2"}});
        box->ExpectStartUp();
        box->Expect({{"smxp 1024", "OK"}});
        com::Create<ZephScan, IZephScan>();
        box->Verify();
        // One look for a cancel in the wait for the end of the exposure may bring the loss;
        // the operator's cancel comes only when the recording has waited far longer than it may.
        sim::Before("ProgressWindow.get_Cancelled", [this] {
            ++looks_;
            if (looks_ == lossAtLook_) sim::Unplug(sim::Cable::kController);
            if (looks_ == kBackstopLooks) {
                cancelled_ = true;
                sim::CancelProgress();
            }
        });
    }

    // The box's part from one step to another, both included.
    void Expect(const RecordingWay& way, Step upTo, Step from = Step::kExposureSet) {
        const auto includes = [&](Step step) { return from <= step && step <= upTo; };
        const auto expect = [&](Step step, const std::vector<Exchange>& lines) {
            if (includes(step)) box->Expect(lines);
        };
        if (way.integrates) {
            expect(Step::kExposureSet, {{"slev 100", "OK"}});
            expect(Step::kStarted, {{"intg 50 1", ""}, {"xstx", "Intgr=25"}});
            expect(Step::kExposed, {{"xstx", "Intgr=50"}});
        } else {
            expect(Step::kExposureSet, {{text::Format("sxpo %d", kMinimalExposure), "OK"}});
            expect(Step::kStarted, {{"scan 1", ""}});
        }
        expect(Step::kSeenRunning, {{"XSTX", "Status=Scan"}});
        expect(Step::kOver, {{"XSTX", "Status=Idle"}});
        expect(Step::kStatus, {{"xstx", "ActExpT=60;ValidSc=1;PDZch=4"}});
        if (includes(Step::kFirstBlock)) {
            box->Expect({{"SBBL 2", "OK"}});
            box->ExpectBytes({{"XBIN\r", "XBIN\r" + sim::FrameOf(Values{1, 2})}});
        }
        if (includes(Step::kAll)) {
            box->ExpectBytes({{"XNXT\r", "XNXT\r" + sim::FrameOf(Values{3, 4})}});
        }
    }

    // Fails the recording that the box leaves at each step, then records anew through a new
    // control once the adapter is back under its name.
    void ExpectEachLossToEndTheRecording(const RecordingWay& way) {
        struct Loss {
            const char* where;
            Step heard;         // what the box answered before
            std::string write;  // the line goes as this goes out, or else at the first look for a
            int nth = 1;        // cancel
        };
        const int statusQuery = way.integrates ? 3 : 1;
        const Loss losses[] = {
            {"before the exposure", Step::kExposureSet,
             way.integrates ? "intg 50 1\r" : "scan 1\r"},
            {"in the exposure", Step::kStarted, ""},
            {"after the exposure", Step::kSeenRunning, "XSTX\r", 2},
            {"in the status query", Step::kOver, "xstx\r", statusQuery},
            {"in the readout", Step::kFirstBlock, "XNXT\r"},
        };
        for (const Loss& loss : losses) {
            SCOPED_TRACE(loss.where);
            Expect(way, loss.heard);
            Begin();
            if (loss.write.empty()) lossAtLook_ = 1;
            {
                const LineLoss line(loss.write, loss.write.empty() ? 0 : loss.nth);
                EXPECT_EQ(way.record(spectrum.Get()), 0);
            }
            ExpectOnlyTheWindowClosed();
            PlugAgain();
            ExpectWholeRecording(way);
        }
    }

    void ExpectWholeRecording(const RecordingWay& way) {
        Expect(way, Step::kAll);
        Begin();
        EXPECT_EQ(way.record(spectrum.Get()), 1);
        EXPECT_EQ(Recorded(), Values({1, 2, 3, 4}));
        box->Verify();
    }

    // The journal and the looks for a cancel count from here.
    void Begin() {
        sim::StartJournal();
        looks_ = 0;
        lossAtLook_ = 0;
    }

    // The recording has ended on its own, before the backstop's cancel, and written nothing.
    void ExpectOnlyTheWindowClosed() {
        EXPECT_FALSE(cancelled_);
        cancelled_ = false;
        EXPECT_THAT(sim::Calls("ProgressWindow.Close"), ElementsAre("()"));
        EXPECT_THAT(sim::Calls("Spectrum."), IsEmpty());
        box->Verify();
    }

    // A new box on the cable laid anew; the next Controller object starts the link up again.
    void PlugAgain() {
        box.reset();
        sim::Plug(sim::Cable::kController);
        box.emplace();
        box->ExpectStartUp();
    }

    std::optional<ScriptedBox> box{std::in_place};

private:
    // Far more than a recording makes when it has to give up on its box.
    static constexpr int kBackstopLooks = 40;

    int looks_ = 0;
    int lossAtLook_ = 0;
    bool cancelled_ = false;
};

}  // namespace test
