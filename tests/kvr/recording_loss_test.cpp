// KVR recordings that lose the detector's box.
#include "tests/scan/recording_loss.h"
#include "idl/KorvexKVR.h"

namespace {

class RecordingLossTest : public test::RecordingLossFixture {};

TEST_F(RecordingLossTest, AScanEndsOnceTheBoxIsGone) {
    ExpectEachLossToEndTheRecording({[](ISpectrum* spectrum) {
        return Call(com::Create<ZephKVR, IZephKVR>(), &IZephKVR::Scan, spectrum, 1,
                    double{test::kMinimalExposure});
    }});
}

}  // namespace
