// Triax recordings that lose the detector's box.
#include "tests/scan/recording_loss.h"
#include "idl/KorvexTriax.h"

namespace {

class RecordingLossTest : public test::RecordingLossFixture {};

TEST_F(RecordingLossTest, AScanEndsOnceTheBoxIsGone) {
    ExpectEachLossToEndTheRecording({[](ISpectrum* spectrum) {
        return Call(com::Create<ZephTriax, IZephTriax>(), &IZephTriax::Scan, spectrum, 1,
                    double{test::kMinimalExposure});
    }});
}

}  // namespace
