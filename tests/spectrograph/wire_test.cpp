// The Jobin Yvon control on a real serial line, held to every byte.
#include <cmath>
#include <future>

#include "clib/com/apartment.h"
#include "tests/spectrograph/jobin_yvon_fixture.h"
#include "tests/support/line_noise.h"
#include "tests/support/scripted_device.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

class WireTest : public test::JobinYvonFixture {
protected:
    WireTest() { test::WriteSettings("JobinYvon", {{"Port", device.Port()}, {"PollDelay", "1"}}); }

    com::Ptr<I> CreateAwake() {
        device.ExpectBytes({{" ", "F"}, {"A", "o"}});
        return Create();
    }

    test::ScriptedDevice device{sim::Cable::kSpectrograph};
};

TEST_F(WireTest, WakesASpectrographThatHasJustBeenSwitchedOn) {
    device.ExpectBytes({{" ", "*Hello\r"}, {"\xF7", "="}, {"O2000\0"s, "*junk"}, {"A", "o"}});
    const auto control = Create();
    EXPECT_EQ(Call(control, &I::Init), 1);
    EXPECT_EQ(Call(control, &I::get_Grating), 1);

    device.ExpectBytes({{"H0\r", "o160\r"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
}

// The look of the write that asks for attention finds the line error of the answer that waits
// for it, and clears the driver's report: that answer is still no answer, and the attempt fails.
TEST_F(WireTest, TakesNoAnswerThatAnotherLookFoundDamaged) {
    device.ExpectBytes({{" ", "*Hello\r="}, {"\xF7", ""}, {" ", "F"}, {"A", "o"}});
    const test::LineNoise noise(" ", 7, test::LineNoise::kBeforeTheByte);
    const auto control = Create();
    EXPECT_TRUE(noise.HasStruck());
    EXPECT_EQ(Call(control, &I::Init), 1);
}

TEST_F(WireTest, SendsNoCommandToASilentSpectrographUntilItHasBeenWoken) {
    device.ExpectBytes({{"    ", ""}});
    const auto control = Create();
    Call(control, &I::put_Grating, 0);
    Call(control, &I::put_Wavelength, 500.0);
    EXPECT_EQ(Call(control, &I::SetSlit, 0, 100.0), 0);
    EXPECT_EQ(Call(control, &I::get_Grating), -1);
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(Call(control, &I::GetSlit, 0), -1.0);

    device.ExpectBytes({{" ", "B"}, {"O2000\0"s, "*"}, {"A", "o"}});
    EXPECT_EQ(Call(control, &I::Init), 1);
}

TEST_F(WireTest, MovesByTheDifferenceAndPollsUntilTheMotorStands) {
    const auto control = CreateAwake();
    const struct {
        double wavelength;
        std::string position;
        std::string move;
    } cases[] = {
        {1303.0, "1000", "F0,-840\r"},
        {1304.003, "0", "F0,0\r"},
        {1303.99, "-5", "F0,6\r"},
        {1304.01, "  +7 ", "F0,-8\r"},
        {1304.0, "-2147483647", "F0,2147483647\r"},
    };
    for (const auto& [wavelength, position, move] : cases) {
        device.ExpectBytes({{"H0\r", "o" + position + "\r"}, {move, "o"}, {"E", "oz"}});
        Call(control, &I::put_Wavelength, wavelength);
    }

    // Only 'z' ends the wait: a state that is neither, or a poll that something else answered,
    // tells nothing of the motor.
    device.ExpectBytes({{"j0,3\r", "o20\r"},
                        {"k0,3,-12\r", "o"},
                        {"E", "oq"},
                        {"E", "oZ"},
                        {"E", "b"},
                        {"E", "oz"}});
    EXPECT_EQ(Call(control, &I::SetSlit, 3, 110.0), 1);

    // A refused move may still have been taken, so the host waits for the motor all the same.
    device.ExpectBytes({{"j0,3\r", "o20\r"}, {"k0,3,-12\r", "b"}, {"E", "oq"}, {"E", "oz"}});
    EXPECT_EQ(Call(control, &I::SetSlit, 3, 110.0), 0);
}

TEST_F(WireTest, NeverMovesFromOrToAPositionThatIsNone) {
    const auto control = CreateAwake();
    for (const char* reply : {"b", "o", "o-\r", "oerror 5\r", "o2147483647\r", "o2147483648\r",
                              "o-99999999999\r", "o18x4\r"}) {
        SCOPED_TRACE(reply);
        device.ExpectBytes(
            {{"H0\r", reply}, {"H0\r", reply}, {"j0,1\r", reply}, {"j0,1\r", reply}});
        EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
        Call(control, &I::put_Wavelength, 500.0);
        EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0);
        EXPECT_EQ(Call(control, &I::SetSlit, 1, 100.0), 0);
    }

    for (const double target : {std::nan(""), HUGE_VAL, -1e12}) {
        Call(control, &I::put_Wavelength, target);
        EXPECT_EQ(Call(control, &I::SetSlit, 1, target), 0);
    }

    // Both ends fit 32 bits, but the way between them does not.
    device.ExpectBytes({{"j0,1\r", "o-2000000000\r"}});
    EXPECT_EQ(Call(control, &I::SetSlit, 1, 2e10), 0);
}

// The rest of an answer that the time-out cut comes only when the test sends it, surely too late.
TEST_F(WireTest, TakesNoLateAnswerForAPositionOrForTheNextAcknowledgement) {
    const auto control = CreateAwake();
    device.ExpectBytes({{"H0\r", "o1"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    device.Say("00\r");
    device.ExpectBytes({{"H0\r", "o160\r"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);

    // A state that comes too late neither ends the wait nor passes for the next acknowledgement.
    device.ExpectBytes({{"j0,2\r", "o0\r"},
                        {"k0,2,4\r", "o"},
                        {"E", "o", "q", 400ms},
                        {"E", "oz"},
                        {"j0,2\r", "o4\r"}});
    EXPECT_EQ(Call(control, &I::SetSlit, 2, 50.0), 1);
    EXPECT_EQ(Call(control, &I::GetSlit, 2), 50.0);
}

// The rest of a cut position comes late; the host queries again at its own pace meanwhile.
TEST_F(WireTest, TakesTheLateRestOfACutPositionBeforeItsNextCommand) {
    const auto control = CreateAwake();
    const struct {
        std::string cut;
        std::string rest;
        std::chrono::milliseconds lateBy;
    } cases[] = {
        {"o", "1000\r", 900ms}, {"o1", "000\r", 450ms},    {"o1", "000\r", 900ms},
        {"o100", "0\r", 900ms}, {"o100", "0\r\n", 1500ms},
    };
    for (const auto& [cut, rest, lateBy] : cases) {
        SCOPED_TRACE(cut + " then " + rest);
        device.ExpectBytes({{"H0\r", cut, rest, lateBy}});
        EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
        for (int after = 0; after < 3; after += device.IsLate() ? 0 : 1) {
            device.ExpectBytes({{"H0\r", "o1000\r"}});
            EXPECT_EQ(Call(control, &I::get_Wavelength), 1297.75);
            Sleep(50);
        }
    }
}

// Bytes out of place before, within and after a poll's answer, and an answer that comes late.
TEST_F(WireTest, EndsAMoveOnlyWhenThePollSaysThatTheMotorStands) {
    const auto control = CreateAwake();
    const std::vector<test::Exchange> disturbances[] = {
        {{"E", "0oq"}},
        {{"E", "o0q"}},
        {{"E", "oq\r"}, {"E", "oq"}},
        {{"E", "o", "q", 400ms}},
        {{"E", "b"}, {"E", "oq"}},
        {{"E", "\0"s}, {"E", "oq"}},
        {{"E", "o\0"s}, {"E", "oq"}},
        {{"E", "oq\0"s}, {"E", "oq"}},
    };
    for (const auto& polls : disturbances) {
        SCOPED_TRACE(polls.front().response);
        device.ExpectBytes({{"j0,1\r", "o0\r"}, {"k0,1,8\r", "o"}});
        device.ExpectBytes(polls);
        device.ExpectBytes({{"E", "oz"}, {"j0,1\r", "o8\r"}});
        EXPECT_EQ(Call(control, &I::SetSlit, 1, 100.0), 1);
        EXPECT_EQ(Call(control, &I::GetSlit, 1), 100.0);
    }
}

TEST_F(WireTest, TakesTheLineFeedAfterAPositionForNoAcknowledgement) {
    const auto control = CreateAwake();
    device.ExpectBytes({{"H0\r", "o160\r\n"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
    device.ExpectBytes({{"H0\r", "o160\r\n"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
}

TEST_F(WireTest, SelectsAGratingWithItsMotorValuesWhenAllThreeAreStored) {
    const auto control = CreateAwake();
    const auto select = [&](long grating, const std::vector<test::Exchange>& exchanges) {
        device.ExpectBytes(exchanges);
        Call(control, &I::put_Grating, grating);
        return Call(control, &I::get_Grating);
    };
    test::WriteSettings("JobinYvon", {{"a0_start_freq", "1"},
                                      {"a0_max_freq", "02"},
                                      {"a0_ramp", "3.5"},
                                      {"b0_start_freq", "100"},
                                      {"b0_max_freq", "999"},
                                      {"b0_ramp", "50"}});
    EXPECT_EQ(select(0, {{"a0,1,02,3.5\r", "o"}, {"l", "oq"}, {"l", "oz"}}), 0);
    // A refused command may have been taken, and a number that is no grating sends nothing.
    EXPECT_EQ(select(1, {{"b0\r", "b"}, {"l", "oz"}}), -1);
    EXPECT_EQ(select(2, {}), -1);
    EXPECT_EQ(select(-1, {}), -1);

    test::WriteSettings("JobinYvon", {{"b_max_freq", "2000"}});
    EXPECT_EQ(select(1, {{"b0,100,2000,50\r", "o"}, {"l", "oz"}}), 1);
}

TEST_F(WireTest, SharesAndStoresTheConversions) {
    const auto control = CreateAwake();
    const auto other = Create();
    const auto values = [&] {
        return std::vector{Call(other, &I::get_NM2Steps), Call(other, &I::get_WaveOrigin),
                           Call(other, &I::get_Slit2Steps), Call(other, &I::get_SlitOrigin)};
    };
    const auto expectReadings = [&](double wavelength, double slit) {
        device.ExpectBytes({{"H0\r", "o100\r"}, {"j0,0\r", "o100\r"}});
        EXPECT_EQ(Call(other, &I::get_Wavelength), wavelength);
        EXPECT_EQ(Call(other, &I::GetSlit, 0), slit);
    };
    EXPECT_THAT(values(), ElementsAre(-160.0, 1304.0, 0.08, 0.0));

    Call(control, &I::put_NM2Steps, 50.0);
    Call(control, &I::put_WaveOrigin, 200.0);
    Call(control, &I::put_Slit2Steps, 0.25);
    Call(control, &I::put_SlitOrigin, -10.0);
    expectReadings(202.0, 390.0);
    EXPECT_EQ(sim::ReadSetting("JobinYvon", "NM2Steps"), "5.000000e+01");

    test::WriteSettings("JobinYvon", {{"SlitOrigin", "7"}});
    Create();
    EXPECT_THAT(values(), ElementsAre(50.0, 200.0, 0.25, 7.0));

    Call(control, &I::put_NM2Steps, 0.0);
    Call(control, &I::put_Slit2Steps, 0.0);
    expectReadings(-1.0, -1.0);

    // Nor does such a scale give a target: the device gets no further byte.
    Call(other, &I::put_Wavelength, 500.0);
    EXPECT_EQ(Call(other, &I::SetSlit, 0, 100.0), 0);
}

TEST_F(WireTest, OpensTheLineAgainWithoutAHandshakeAfterAllObjectsHaveGone) {
    CreateAwake();
    auto control = Create();
    EXPECT_EQ(Call(control, &I::Init), 1);
    device.ExpectBytes({{"H0\r", "o0\r"}});
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1304.0);

    control.Reset();
    test::WriteSettings("JobinYvon", {{"Port", "COM77"}});
    EXPECT_EQ(Call(Create(), &I::Init), 0);
}

TEST_F(WireTest, KeepsTheExchangesOfTwoThreadsApart) {
    constexpr int kQueries = 50;
    const auto control = CreateAwake();
    for (int query = 0; query < 2 * kQueries; ++query) device.ExpectBytes({{"H0\r", "o160\r"}});
    const auto ask = [] {
        const com::Apartment apartment;
        const auto own = Create();
        for (int query = 0; query < kQueries; ++query) {
            ASSERT_EQ(Call(own, &I::get_Wavelength), 1303.0);
        }
    };
    auto first = std::async(std::launch::async, ask);
    ask();
    first.get();
}

// The driver reports a line error with the byte that follows the damage: here a position of 1303
// steps that lost a '3', and a state byte, each flagged as it came or just before, so that the
// port left it for the next read. Neither is an answer, and the line is out of step after it.
TEST_F(WireTest, TakesNoPositionThatCameWithALineError) {
    const auto control = CreateAwake();
    for (const auto moment : {test::LineNoise::kBeforeTheByte, test::LineNoise::kWithTheByte}) {
        SCOPED_TRACE(moment == test::LineNoise::kWithTheByte ? "with the byte" : "before it");
        device.ExpectBytes({{"H0\r", "o103\r"}});
        {
            const test::LineNoise noise("H0\r", 2, moment);
            EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
            EXPECT_TRUE(noise.HasStruck());
        }
        // No move from there.
        device.ExpectBytes({{"H0\r", "o103\r"}});
        {
            const test::LineNoise noise("H0\r", 2, moment);
            Call(control, &I::put_Wavelength, 1300.0);
            EXPECT_TRUE(noise.HasStruck());
        }
    }
    device.ExpectBytes({{"H0\r", "o1303\r"}, {"F0,-663\r", "o"}, {"E", "oz"}});
    Call(control, &I::put_Wavelength, 1300.0);
}

TEST_F(WireTest, TakesNoStateThatCameWithALineErrorForTheMotorsWord) {
    const auto control = CreateAwake();
    for (const auto moment : {test::LineNoise::kBeforeTheByte, test::LineNoise::kWithTheByte}) {
        SCOPED_TRACE(moment == test::LineNoise::kWithTheByte ? "with the byte" : "before it");
        device.ExpectBytes({{"j0,1\r", "o0\r"},
                            {"k0,1,8\r", "o"},
                            {"E", "oz"},
                            {"E", "oq"},
                            {"E", "oz"},
                            {"j0,1\r", "o8\r"}});
        const test::LineNoise noise("E", 1, moment);
        EXPECT_EQ(Call(control, &I::SetSlit, 1, 100.0), 1);
        EXPECT_TRUE(noise.HasStruck());
        EXPECT_EQ(Call(control, &I::GetSlit, 1), 100.0);
    }
}

}  // namespace
