#pragma once

#include <thread>

#include "clib/com/apartment.h"
#include "clib/text.h"
#include "idl/KorvexIlvon.h"
#include "idl/Outside.h"
#include "sim/detector.h"
#include "sim/spectra.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_device.h"

namespace test {

using Values = std::vector<double>;

// An exposure for which the host waits no tick.
inline constexpr double kInstant = 0.5;

// An empty spectrum to record into.
class SpectrumFixture : public Fixture {
protected:
    static Values Recorded() {
        const std::vector<Values> series = sim::SeriesOf("Record");
        return series.empty() ? Values() : series.front();
    }

    void ActivateSpectrum() { Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, spectrum); }

    // Needs the detector's lock and the link's, on a thread that holds neither.
    static std::jthread SetGainOnAnotherThread(long gain) {
        return std::jthread([gain] {
            const com::Apartment apartment;
            Call(com::Create<ZephScan, IZephScan>(), &IZephScan::put_Gain, gain);
        });
    }

    com::Ptr<ISpectraWorkspace> workspace = com::Create<SpectraWorkspace, ISpectraWorkspace>();
    com::Ptr<ISpectrum> spectrum = Call(workspace, &ISpectraWorkspace::CreateSpectrum, "Record");
};

// A ZephScan on a scripted box.
class DetectorFixture : public SpectrumFixture {
protected:
    explicit DetectorFixture(int channelsInBlock = 2) : blockSize(std::to_string(channelsInBlock)) {
        WriteSettings("COMMUNICATION32", {{"BlockSize", blockSize}});
        box.ExpectStartUp();
        box.Expect({{"smxp 1024", "OK"}});
        detector = com::Create<ZephScan, IZephScan>();
        sim::StartJournal();
    }

    long Scan(int numScans = 1, double exposureTime = kInstant) {
        return Call(detector, &IZephScan::Scan, spectrum, numScans, exposureTime);
    }

    void ExpectStart(int exposureTime = 60, int numScans = 1) {
        box.Expect({{text::Format("sxpo %d", exposureTime), "OK"},
                    {text::Format("scan %d", numScans), ""}});
    }

    // From the end of the exposure up to the first request for a block.
    void ExpectEnd(int channels) {
        box.Expect({{"XSTX", "Status=Idle"},
                    {"xstx", text::Format("ActExpT=5000;ValidSc=4;PDZch=%d", channels)},
                    {"SBBL " + blockSize, "OK"}});
    }

    void ExpectRequest(const std::string& request, const std::string& frame) {
        box.ExpectBytes({{request + '\r', request + '\r' + frame}});
    }
    void ExpectBlock(const std::string& request, const Values& channels) {
        ExpectRequest(request, sim::FrameOf(channels));
    }

    void ExpectEndAndOnlyBlock(const Values& channels) {
        ExpectEnd(static_cast<int>(channels.size()));
        ExpectBlock("XBIN", channels);
    }

    // The shortest scan, up to the reply that holds its level.
    void ExpectSignalLevel(const std::string& reply) {
        ExpectStart();
        box.Expect({{"XSTX", "Status=Idle"}, {"XSTP 1", "Stopped"}, {"XMAX", reply}});
    }

    // Since the journal was last started; starts it anew.
    static void ExpectWindowClosedAndSpectrumUntouched() {
        EXPECT_THAT(sim::Calls("ProgressWindow.Close"), ElementsAre("()"));
        EXPECT_THAT(sim::Calls("Spectrum."), IsEmpty());
        sim::StartJournal();
    }

    void ExpectBothLocksFree() {
        box.Expect({{"sgai 1", "OK"}});
        SetGainOnAnotherThread(1);
    }

    const std::string blockSize;
    ScriptedBox box;
    com::Ptr<IZephScan> detector;
};

}  // namespace test
