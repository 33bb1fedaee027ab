// A busy box may answer a command seconds after the link has given up on it. That answer must not
// pass for the answer to a later command, also when the later one is the same command.
#include "tests/controller/controller_fixture.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct LateAnswer {
    const char* name;
    bool multiline;
    int lateExchange;  // of the two, counted from 1
    bool echoOnTime;   // only what follows the echo is late
    milliseconds lateBy;
};

class LateAnswerTest : public test::ControllerTable<LateAnswer> {
protected:
    // The answer to exchange n as the box sends it, and as the link gives it.
    std::string Answer(int n) const {
        const std::string number = std::to_string(n);
        return GetParam().multiline ? "STATE\rRUN " + number + "\rOK" : "Port=000" + number;
    }
    std::string Given(int n) const {
        std::string answer = Answer(n);
        std::ranges::replace(answer, '\r', '\n');
        return answer;
    }
    std::string Exchange() { return GetParam().multiline ? AskLines("XSTA") : Ask("XOPR"); }
};

// The command goes out three times in a row and one of the first two exchanges is answered late,
// by a box that answers in order, as one busy with an earlier command does. Each exchange gives
// its own answer or none, and so does one after the late answer has come.
TEST_P(LateAnswerTest, NoExchangeTakesTheAnswerOfAnother) {
    const LateAnswer& late = GetParam();
    const std::string command = std::string(late.multiline ? "XSTA" : "XOPR") + '\r';
    box.AnswerInOrder();
    for (int n = 1; n <= 3; ++n) {
        const std::string answer = Answer(n) + '\r';
        if (n == late.lateExchange) {
            const std::string now = late.echoOnTime ? command : "";
            box.ExpectBytes(
                {{command, now, (late.echoOnTime ? "" : command) + answer, late.lateBy}});
        } else {
            box.ExpectBytes({{command, command + answer}});
        }
        EXPECT_EQ(Exchange(), n == late.lateExchange ? "" : Given(n)) << "exchange " << n;
    }
    box.Verify();  // once the late answer has been sent
    box.ExpectBytes({{command, command + Answer(4) + '\r'}});
    EXPECT_EQ(Exchange(), Given(4));
    EXPECT_EQ(State(), 0);
}

const LateAnswer kLateAnswers[] = {
    {"FirstReplyWholeLateBy1100ms", false, 1, false, 1100ms},
    {"FirstReplyWholeLateBy3s", false, 1, false, 3s},
    {"FirstReplyWholeLateBy8s", false, 1, false, 8s},
    {"SecondReplyWholeLateBy1100ms", false, 2, false, 1100ms},
    {"SecondReplyWholeLateBy8s", false, 2, false, 8s},
    {"FirstReplyAfterItsEchoLateBy1100ms", false, 1, true, 1100ms},
    {"FirstReplyAfterItsEchoLateBy8s", false, 1, true, 8s},
    {"FirstAnswerWholeLateBy1100ms", true, 1, false, 1100ms},
    {"FirstAnswerWholeLateBy8s", true, 1, false, 8s},
    {"SecondAnswerWholeLateBy3s", true, 2, false, 3s},
    {"FirstAnswerAfterItsEchoLateBy3s", true, 1, true, 3s},
};

INSTANTIATE_TEST_SUITE_P(Each, LateAnswerTest, testing::ValuesIn(kLateAnswers),
                         test::NameOf<LateAnswer>);

struct PollCase {
    std::string name;
    std::vector<test::Exchange> conversation;
    long ready = 1;
};

class WaitReadyLateTest : public test::ControllerTable<PollCase> {};

// Whichever of its polls is answered late, or cut with its rest coming late, by a box that answers
// in order, the wait ends on the box's own word about the scan, and no answer is taken for
// another's. The motors' reply that came late tells nothing: they may still be moving.
TEST_P(WaitReadyLateTest, EndsOnTheAnswerOfItsOwnPoll) {
    box.AnswerInOrder();
    box.ExpectBytes(GetParam().conversation);
    EXPECT_EQ(Call(link, &IController::WaitReady), GetParam().ready);
    ExpectWorkingLink();  // at once, so that a late answer may still be under way
    box.Verify();         // which also sees that no poll was left out
}

const test::Exchange kScanning{"XSTX\r", "XSTX\rStatus=Scan\r"};
const test::Exchange kIdle{"XSTX\r", "XSTX\rStatus=Idle\r"};
const test::Exchange kStopped{"XSTP 1\r", "XSTP 1\rStopped\r"};
const std::string kCut = "XSTX\rStatus=Scan;Act";
const std::string kRest = "ExpT=60\rXSTX\rStatus=Scan;ActExpT=60\r";

std::vector<PollCase> LatePolls() {
    std::vector<PollCase> cases = {
        // The box sends the rest of a cut poll only with the next poll, or after its echo wait.
        {"CutPollWithItsRestAtTheNextWrite",
         {{"XSTX\r", kCut}, {"XSTX\r", kRest}, kIdle, kStopped}},
        {"CutPollWithItsRestInTheNextEchoWait",
         {{"XSTX\r", kCut}, {"XSTX\r", "", kRest, 300ms}, kIdle, kStopped}},
        {"CutPollWithItsRestAfterTheNextEchoWait",
         {{"XSTX\r", kCut}, {"XSTX\r", "", kRest, 1500ms}, {"XSTX\r", ""}, kIdle, kStopped}},
        {"ScanSeenAfterACutPoll", {{"XSTX\r", kCut}, {"XSTX\r", kRest}, kScanning, kIdle}},
    };
    const auto late = [](const std::string& bytes, milliseconds by) {
        return test::Exchange{bytes.substr(0, bytes.find('\r') + 1), "", bytes, by};
    };
    // A late first poll was heard, though not in time: the wait asks again.
    const auto lateReply = [](const std::string& bytes, milliseconds by) {
        return test::Exchange{"XSTX\r", "XSTX\r", bytes, by};
    };
    for (const milliseconds by : {1100ms, 4000ms, 8000ms}) {
        const std::string after = std::to_string(by.count()) + "ms";
        cases.push_back({"FirstPollOfARunningScanLateBy" + after,
                         {late(kScanning.response, by), kScanning, kIdle}});
        cases.push_back({"FirstReplyOfARunningScanLateBy" + after,
                         {lateReply("Status=Scan\r", by), kScanning, kIdle}});
    }
    for (const milliseconds by : {1100ms, 8000ms}) {
        const std::string after = std::to_string(by.count()) + "ms";
        cases.push_back({"FirstPollLateBy" + after, {late(kIdle.response, by), kIdle, kStopped}});
        cases.push_back({"CutPollWithItsRestLateBy" + after,
                         {{"XSTX\r", kCut, "ExpT=60\r", by}, kIdle, kStopped}});
        cases.push_back({"MotorsLateBy" + after, {kIdle, late(kStopped.response, by)}, 0});
    }
    for (const milliseconds by : {1400ms, 7900ms}) {
        const std::string after = std::to_string(by.count()) + "ms";
        cases.push_back(
            {"MovingLateBy" + after, {kIdle, {"XSTP 1\r", "XSTP 1\r", "Moving\rOK\r", by}}, 0});
        cases.push_back(
            {"MovingWithItsEchoLateBy" + after, {kIdle, late("XSTP 1\rMoving\rOK\r", by)}, 0});
    }
    // Motors that say nothing within the window stand, as the box has it.
    cases.push_back({"MotorsSilent", {kIdle, {"XSTP 1\r", "XSTP 1\r"}}});
    // Silence after a poll that saw the scan running is no end of the scan.
    for (const milliseconds by : {1100ms, 4000ms, 8000ms}) {
        cases.push_back({"PollAfterTheScanWasSeenLateBy" + std::to_string(by.count()) + "ms",
                         {kScanning, late(kScanning.response, by), kIdle}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Each, WaitReadyLateTest, testing::ValuesIn(LatePolls()),
                         test::NameOf<PollCase>);

}  // namespace
