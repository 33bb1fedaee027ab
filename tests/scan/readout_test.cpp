// The block transfer, byte by byte.
#include "sim/indicators.h"
#include "tests/scan/detector_fixture.h"
#include "tests/support/intercept.h"

namespace {

using namespace std::string_literals;
using test::Values;

class ReadoutTest : public test::DetectorFixture {
protected:
    using DetectorFixture::DetectorFixture;

    void ExpectScanOf(int channels) {
        ExpectStart();
        ExpectEnd(channels);
    }

    void ExpectRecording(const Values& channels) {
        EXPECT_EQ(Scan(), 1);
        EXPECT_EQ(Recorded(), channels);
        box.Verify();
    }

    static std::string Frame(const Values& channels) { return sim::FrameOf(channels); }

    static std::string WithByte(std::string frame, size_t index, char byte) {
        frame.at(index) = byte;
        return frame;
    }
    static std::string WithWrongChecksum(const Values& channels) {
        std::string frame = Frame(channels);
        ++frame[frame.size() - 2];
        return frame;
    }
};

TEST_F(ReadoutTest, JoinsBlocksOfSignedBigEndianWords) {
    ExpectScanOf(5);
    // clang-format off
    ExpectRequest("XBIN", "\0\0\0\x08" "\x01\x02\x03\x04\xFF\xFF\xFF\xFE" "\0\0\x04\x05" "\r"s);
    ExpectRequest("XNXT", "\x80\0\0\x08" "\x80\0\0\0\x7F\xFF\xFF\xFF" "\x80\0\x03\xFC" "\xFF"s);
    ExpectRequest("XNXT", "\0\0\0\x04" "\x0D\x0A\x11\x13" "\0\0\0\x3B" "\0"s);
    // clang-format on
    ExpectRecording({0x01020304, -2, INT_MIN, INT_MAX, 0x0D0A1113});
}

TEST_F(ReadoutTest, AsksAgainForAFrameThatIsDamaged) {
    const std::string good = Frame({3, 4});
    const std::pair<const char*, std::string> cases[] = {
        {"missing", ""},
        {"too short a size", WithByte(good, 3, 4)},
        {"a size that is no whole word", WithByte(good, 3, 6)},
        {"no payload", good.substr(0, 4)},
        {"silence after the leading zeros", good.substr(0, 7)},
        {"a flipped bit", WithByte(good, 5, '\x80')},
        {"a byte lost", good.substr(0, 5) + good.substr(6)},
        {"a longer block whose next channel looks like the checksum", Frame({1, 1, 2})},
    };
    for (const auto& [fault, frame] : cases) {
        SCOPED_TRACE(fault);
        ExpectScanOf(4);
        ExpectBlock("XBIN", {1, 2});
        ExpectRequest("XNXT", frame);
        ExpectRequest("XREP", good);
        ExpectRecording({1, 2, 3, 4});
    }
}

TEST_F(ReadoutTest, TheFirstBlockIsRepeatedOnceTheBoxHasEchoedTheRequest) {
    const std::string good = Frame({1, 2});
    ExpectScanOf(2);
    ExpectRequest("XBIN", "");
    ExpectRequest("XREP", good);
    ExpectRecording({1, 2});

    ExpectScanOf(2);
    box.ExpectBytes({{"XBIN\r", "XBIO\r?CMD\r"}});
    ExpectRequest("XBIN", WithByte(good, 3, 6));
    ExpectRequest("XREP", good);
    ExpectRecording({1, 2});
}

TEST_F(ReadoutTest, AfterAWrongSizeTheRepeatMayEqualTheBlockBefore) {
    ExpectScanOf(4);
    ExpectBlock("XBIN", {1, 2});
    ExpectRequest("XNXT", WithByte(Frame({1, 2}), 3, 6));
    ExpectBlock("XREP", {1, 2});
    ExpectRecording({1, 2, 1, 2});
}

class FullBlockTest : public ReadoutTest {
protected:
    FullBlockTest() : ReadoutTest(64) {}
};

// The second block also shows that a repeat may equal the block before, once it was announced.
TEST_F(FullBlockTest, ZerosCountOnlyWithTheirChecksum) {
    const Values zeros(64, 0.0);
    ExpectScanOf(128);
    ExpectRequest("XBIN", Frame(zeros).substr(0, 4 + 256));
    ExpectBlock("XREP", zeros);
    ExpectRequest("XNXT", WithWrongChecksum(zeros));
    ExpectBlock("XREP", zeros);
    ExpectRecording(Values(128, 0.0));
}

TEST_F(ReadoutTest, ARepeatOfTheBlockBeforeIsNotTakenForTheNext) {
    for (const char* answer : {"", "XNXU\r?CMD\r", "XNXT\r?CMD\r"}) {
        ExpectScanOf(4);
        ExpectBlock("XBIN", {1, 2});
        box.ExpectBytes({{"XNXT\r", answer}});
        ExpectBlock("XREP", {1, 2});
        ExpectBlock("XBIN", {1, 2});
        ExpectBlock("XNXT", {3, 4});
        ExpectRecording({1, 2, 3, 4});
    }
}

TEST_F(ReadoutTest, StartsOverAfterThreeTriesAndGivesUpAfterFourAttempts) {
    const std::string bad = WithWrongChecksum({3, 4});
    ExpectScanOf(4);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const bool failsAtOnce = attempt % 2 == 0;
        if (!failsAtOnce) ExpectBlock("XBIN", {1, 2});
        ExpectRequest(failsAtOnce ? "XBIN" : "XNXT", bad);
        ExpectRequest("XREP", bad);
        ExpectRequest("XREP", bad);
    }
    EXPECT_EQ(Scan(), 0);
    EXPECT_THAT(sim::Calls("ProgressWindow.put_Position"),
                ElementsAre("(0)", "(1)", "(1)", "(1)", "(1)"));
    ExpectWindowClosedAndSpectrumUntouched();
    ExpectBothLocksFree();
}

TEST_F(ReadoutTest, ACancelEndsItBeforeTheNextRequest) {
    sim::Before("ProgressWindow.StepIt", sim::CancelProgress, {.after = 1});
    ExpectScanOf(6);
    ExpectBlock("XBIN", {1, 2});
    ExpectBlock("XNXT", {3, 4});
    EXPECT_EQ(Scan(), 0);
    ExpectWindowClosedAndSpectrumUntouched();
    ExpectBothLocksFree();
}

// Ends the read of a payload early, and sends more if the host then waits for a checksum. The
// payload's read may also be given bytes as it begins, and be ended by the driver well before its
// time-out, as a driver whose clock ticks coarsely may.
struct Interruption {
    static constexpr DWORD kPayloadTimeout = 80;
    static constexpr DWORD kWordTimeout = 500;
    static constexpr DWORD kEarlyEnd = 10;

    static BOOL WINAPI SetTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
        const DWORD timeout = timeouts->ReadTotalTimeoutConstant;
        if (inPayload) {
            const std::function<void()> send = std::exchange(sendRest, [] {});
            if (timeout == kWordTimeout) send();
        }
        inPayload = timeout == kPayloadTimeout;
        COMMTIMEOUTS set = *timeouts;
        if (inPayload) {
            std::exchange(sendFirst, [] {})();
            if (std::exchange(endEarly, false)) set.ReadTotalTimeoutConstant = kEarlyEnd;
        }
        return SetCommTimeouts(port, &set);
    }
    static BOOL WINAPI ClearError(HANDLE port, DWORD* errors, COMSTAT* status) {
        const BOOL cleared = ClearCommError(port, errors, status);
        if (inPayload) *errors |= std::exchange(lineError, 0);
        return cleared;
    }

    static inline bool inPayload = false;
    static inline DWORD lineError = 0;
    static inline std::function<void()> sendRest = [] {};
    static inline std::function<void()> sendFirst = [] {};
    static inline bool endEarly = false;
};

TEST_F(ReadoutTest, TheLateRestOfAPayloadIsNotTakenForItsChecksum) {
    const test::Intercept timeouts("KorvexController.dll", "SetCommTimeouts",
                                   Interruption::SetTimeouts);
    const test::Intercept errors("KorvexController.dll", "ClearCommError",
                                 Interruption::ClearError);
    const std::string flat = Frame({100, 100});
    for (const int lineError : {0, CE_FRAME}) {
        Interruption::lineError = static_cast<DWORD>(lineError);
        Interruption::sendRest = [&] { box.Say(flat.substr(8)); };
        ExpectScanOf(2);
        ExpectRequest("XBIN", flat.substr(0, 8));
        ExpectRequest("XREP", flat);
        ExpectRecording({100, 100});
    }
}

// Neither the bytes of a block nor the time that its read took tell that it came short: the
// missing bytes are left at 0, and a driver may end a read early. Here the second channel is the
// sum of the first, so once it is taken for the checksum, a cut block would pass it. A block that
// came whole with a line error is no good block either.
TEST_F(ReadoutTest, OnlyTheLinksStateTellsAWholeBlock) {
    const test::Intercept timeouts("KorvexController.dll", "SetCommTimeouts",
                                   Interruption::SetTimeouts);
    const test::Intercept errors("KorvexController.dll", "ClearCommError",
                                 Interruption::ClearError);
    const std::string flat = Frame({100, 100});
    const struct {
        const char* name;
        bool endsEarly;
        DWORD lineError;
    } cases[] = {{"a read ended early", true, 0}, {"a block with a line error", false, CE_FRAME}};
    for (const auto& [name, endsEarly, lineError] : cases) {
        SCOPED_TRACE(name);
        ExpectScanOf(2);
        if (endsEarly) {
            Interruption::endEarly = true;
            Interruption::sendFirst = [&] { box.Say(flat.substr(4, 4)); };
            Interruption::sendRest = [&] { box.Say(flat.substr(8)); };
            ExpectRequest("XBIN", flat.substr(0, 4));
        } else {
            Interruption::lineError = lineError;
            ExpectRequest("XBIN", flat);
        }
        ExpectRequest("XREP", flat);
        ExpectRecording({100, 100});
    }
}

}  // namespace
