// The Jobin Yvon control against a spectrograph that answers at its own pace, on a clock of the
// test's own, so that bytes can come as late as any case needs without the test waiting for them.
#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "clib/com/object.h"
#include "clib/text.h"
#include "idl/KorvexController.h"
#include "tests/spectrograph/jobin_yvon_fixture.h"
#include "tests/spectrograph/stand_in_port.h"
#include "tests/support/intercept.h"
#include "tests/support/substitute_class.h"

namespace {

using namespace std::string_literals;

constexpr ULONGLONG kPace = 3;         // ms from a command to its answer
constexpr ULONGLONG kMoveTime = 1000;  // ms that every move takes
constexpr ULONGLONG kGratingTime = 30'000;
constexpr ULONGLONG kNever = 1'000'000'000;
constexpr int kStart = 1000;  // steps: 1297.75 nm
constexpr double kStartNm = 1297.75;
constexpr double kOriginNm = 1304.0;  // the default conversion
constexpr double kStepsPerNm = -160.0;
constexpr int kSlit = 20;  // steps: 250 with the default scale
constexpr double kSlitWidth = 250.0;

ULONGLONG now = 0;
// How much earlier than `now` the clock reads just after a silent read, in µs.
ULONGLONG lag = 0;

// Bytes as a trace shows them.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char byte : bytes) {
        if (byte == '\0')
            shown += "\\0";
        else if (byte == '\r')
            shown += "\\r";
        else
            shown += byte;
    }
    return shown;
}

void WINAPI Pass(DWORD milliseconds) {
    now += milliseconds;
}

BOOL WINAPI ReadClock(LARGE_INTEGER* count) {
    count->QuadPart = static_cast<LONGLONG>(now * 1000 - lag);
    return TRUE;
}

BOOL WINAPI ReadFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1'000'000;  // the clock counts µs
    return TRUE;
}

// Bytes that arrive, unasked, a time after the host has sent something for the nth time. In place
// of an answer, they are the nth answer to that command (without its carriage return) instead.
struct Stray {
    std::string after;
    int nth;
    ULONGLONG delay = 0;
    std::string bytes = {};
};

// The next answer to the command is cut after so many bytes; the first byte of the rest comes
// late, and the others later still by the gap.
struct Cut {
    std::string command;
    size_t at = 0;
    ULONGLONG late = 0;
    ULONGLONG gap = 0;
};

// A line error that the port reports at a byte of what comes after the nth sending of a command,
// counted from 0: with the byte, which the read then drops, or just before it, so that the next
// read takes that byte as if it were whole.
struct Noise {
    std::string after;
    int nth;
    size_t at;
    bool withTheByte;
    bool armed = false;
    size_t heard = 0;  // bytes read since then
};

struct Spectrograph {
    std::vector<std::pair<ULONGLONG, char>> coming;  // in the order of arrival
    std::string command;
    std::string sent;
    std::vector<Stray> strays;
    std::optional<Stray> instead;
    // In place of the acknowledgement of the nth answer, whose rest still comes.
    std::optional<Stray> acknowledgement;
    ULONGLONG pace = kPace;  // ms from a command to its answer
    ULONGLONG spacing = 1;   // ms between the bytes of an answer
    // Each answer comes only after the one before it, however late that one is.
    bool inOrder = false;
    ULONGLONG deafUntil = 0;  // until which the spectrograph takes no byte
    std::optional<Cut> cut;
    // The write of the nth byte that ends so delivers it, but the port reports it failed.
    std::optional<Stray> failing;
    std::optional<std::string> pollAnswer;  // in place of the true one, after so many true ones
    std::optional<Noise> noise;
    int struck = 0;                // line errors reported
    ULONGLONG silenceEarlyBy = 0;  // µs by which a driver's wait for a byte ends before its time
    int truePolls = 0;
    ULONGLONG moveTime = kMoveTime;
    ULONGLONG gratingTime = kGratingTime;
    int position = kStart;
    int target = kStart;
    ULONGLONG stillAt = 0;
    ULONGLONG gratingStillAt = 0;

    void Arrive(ULONGLONG at, char byte) {
        const auto later =
            std::ranges::upper_bound(coming, at, {}, [](auto& c) { return c.first; });
        coming.insert(later, {at, byte});
    }
    void Answer(const std::string& to, std::string bytes) {
        ULONGLONG pace = this->pace;
        if (acknowledgement && acknowledgement->after == to && --acknowledgement->nth == 0) {
            bytes[0] = acknowledgement->bytes[0];
            acknowledgement.reset();
        }
        if (instead && instead->after == to && --instead->nth == 0) {
            bytes = instead->bytes;
            pace = instead->delay;
            instead.reset();
        }
        std::optional<Cut> cutAt;
        if (cut && cut->command == to) cutAt = std::exchange(cut, {});
        ULONGLONG start = now + pace;
        if (inOrder && !coming.empty()) start = std::max(start, coming.back().first + spacing);
        for (size_t index = 0; index < bytes.size(); ++index) {
            ULONGLONG at = start + index * spacing;
            if (cutAt && index >= cutAt->at) {
                at += cutAt->late + (index > cutAt->at ? cutAt->gap : 0);
            }
            Arrive(at, bytes[index]);
        }
    }
    int Position() const { return now < stillAt ? position : target; }

    void Arm() {
        if (noise && !noise->armed && sent.ends_with(noise->after))
            noise->armed = --noise->nth == 0;
    }
    // True when the read of the next byte reports a line error instead; it takes the byte with it.
    bool LineErrorAt(bool& takesTheByte) {
        if (!noise || !noise->armed) return false;
        if (noise->heard++ != noise->at) return false;
        takesTheByte = noise->withTheByte;
        noise.reset();
        ++struck;
        return true;
    }

    void Receive(char byte) {
        sent += byte;
        if (now < deafUntil) return;
        Arm();
        for (Stray& stray : strays) {
            if (sent.ends_with(stray.after) && --stray.nth == 0) {
                for (const char strayByte : stray.bytes) Arrive(now + stray.delay, strayByte);
            }
        }
        if (command.empty() && byte == 'A') return Answer("A", "o");
        if (command.empty() && (byte == 'E' || byte == 'l')) {
            const bool moving = now < (byte == 'E' ? stillAt : gratingStillAt);
            const bool wrong = pollAnswer && truePolls-- <= 0;
            return Answer({byte}, wrong ? *pollAnswer : moving ? "oq" : "oz");
        }
        if (byte != '\r') {
            command += byte;
            return;
        }
        const std::string line = std::exchange(command, {});
        if (line == "H0") return Answer(line, text::Format("o%d\r", Position()));
        if (line == "j0,1") return Answer(line, text::Format("o%d\r", kSlit));
        if (line == "a0" || line == "b0") {
            gratingStillAt = now + gratingTime;
            return Answer(line, "o");
        }
        int steps = 0;
        const char* end = line.data() + line.size();
        if (line.starts_with("F0,") && std::from_chars(line.data() + 3, end, steps).ptr == end) {
            position = Position();
            target = position + steps;
            stillAt = now + moveTime;
            return Answer(line, "o");
        }
        Answer(line, "b");
    }
    bool WriteFails() { return failing && sent.ends_with(failing->after) && --failing->nth == 0; }
} device;

class PacedPort : public test::StandInPort {
public:
    STDMETHODIMP get_Baud(int* value) override { return com::ReturnValue(value, 19200); }
    STDMETHODIMP put_Baud(int) override { return S_OK; }
    STDMETHODIMP get_Port(BSTR* value) override { return com::ReturnValue(value, "COM1"); }
    STDMETHODIMP put_Port(BSTR) override { return S_OK; }
    STDMETHODIMP Open(VARIANT_BOOL* result) override {
        return com::ReturnValue(result, VARIANT_TRUE);
    }
    STDMETHODIMP Close() override { return S_OK; }
    // As the controller's port does, it waits a second before it drops what has come.
    STDMETHODIMP ClearBuffers() override {
        now += 1000;
        std::erase_if(device.coming, [](auto& c) { return c.first <= now; });
        return S_OK;
    }
    STDMETHODIMP Send(BSTR bytes, VARIANT_BOOL, VARIANT_BOOL* result) override {
        device.sent += text::Narrow(bytes);
        device.Arm();
        if (text::Narrow(bytes) == " ") device.Answer(" ", "F");
        return com::ReturnValue(result, VARIANT_TRUE);
    }
    STDMETHODIMP SendChar(char byte, VARIANT_BOOL, VARIANT_BOOL* result) override {
        device.Receive(byte);
        return com::ReturnValue(result, device.WriteFails() ? VARIANT_FALSE : VARIANT_TRUE);
    }
    STDMETHODIMP ReadHeard(long timeout, char* byte) override {
        lag = 0;
        if (device.coming.empty() || device.coming.front().first > now + timeout) {
            now += static_cast<ULONGLONG>(timeout);
            lag = std::min<ULONGLONG>(device.silenceEarlyBy, timeout * 1000ULL);
            return S_FALSE;
        }
        now = std::max(now, device.coming.front().first);
        bool takesTheByte = true;
        const bool lineError = device.LineErrorAt(takesTheByte);
        if (!lineError) *byte = device.coming.front().second;
        if (takesTheByte) device.coming.erase(device.coming.begin());
        return lineError ? ZEPHCOM_E_LINEERROR : S_OK;
    }
    STDMETHODIMP Read(int, BSTR* line) override { return com::ReturnValue(line, ""); }
    STDMETHODIMP get_CTSRTS(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CTSRTS(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SendWaitReply(BSTR, int, BSTR*) override { return E_NOTIMPL; }
};

class PaceTest : public test::JobinYvonFixture {
protected:
    PaceTest() {
        test::WriteSettings("JobinYvon", {{"PollDelay", "100"}});
        control = Create();
        device.sent.clear();
    }

    // The spectrograph back at its start, with nothing under way.
    void Reset() {
        device.strays.clear();
        device.instead.reset();
        device.failing.reset();
        device.acknowledgement.reset();
        device.noise.reset();
        device.pace = kPace;
        device.spacing = 1;
        device.inOrder = false;
        device.cut.reset();
        device.pollAnswer.reset();
        now = std::max({now + 10'000, device.stillAt, device.gratingStillAt});
        Call(control, &I::get_Wavelength);
        device.position = device.target = kStart;
        device.sent.clear();
    }

    // Moves, sees that the host went on only once the motor stood, and reads three times: no
    // reading may be a wrong one, and the last must be right. Whether the move was sent at all
    // depends on the query, which the case may have disturbed.
    void MoveAndRead(double nanometres, std::optional<bool> sent) {
        Call(control, &I::put_Wavelength, nanometres);
        const int steps = static_cast<int>((nanometres - kOriginNm) * kStepsPerNm) - kStart;
        const size_t moves = Count(text::Format("F0,%d\r", steps));
        EXPECT_LE(moves, 1);
        EXPECT_EQ(MovesSent(), moves) << "a move from a wrong position";
        if (sent) {
            EXPECT_EQ(moves, *sent ? 1 : 0);
        }
        EXPECT_GE(now, device.stillAt) << "the host went on while the motor moved";

        ExpectReadings(moves == 1 ? nanometres : kStartNm);
        Reset();
    }

    // Three readings of the wavelength: none may be a wrong one, and the last must be right.
    void ExpectReadings(double right) {
        std::vector<double> readings;
        for (int read = 0; read < 3; ++read) readings.push_back(Call(control, &I::get_Wavelength));
        for (const double reading : readings) {
            EXPECT_TRUE(reading == right || reading == -1.0) << reading;
        }
        EXPECT_EQ(readings.back(), right);
    }

    // Whole move commands, whatever their step counts.
    size_t MovesSent() const {
        size_t moves = 0;
        for (size_t at = device.sent.find("F0,"); at != std::string::npos;
             at = device.sent.find("F0,", at + 1)) {
            const size_t end = device.sent.find_first_not_of("-0123456789", at + 3);
            if (end != std::string::npos && end > at + 3 && device.sent[end] == '\r') ++moves;
        }
        return moves;
    }

    size_t Count(const std::string& bytes) const {
        size_t count = 0;
        for (size_t at = device.sent.find(bytes); at != std::string::npos;
             at = device.sent.find(bytes, at + 1)) {
            ++count;
        }
        return count;
    }

    test::Intercept pauses{"KorvexSpectrograph.dll", "Sleep", Pass};
    test::Intercept ticks{"KorvexSpectrograph.dll", "QueryPerformanceCounter", ReadClock};
    test::Intercept rate{"KorvexSpectrograph.dll", "QueryPerformanceFrequency", ReadFrequency};
    test::SubstituteClass port{__uuidof(ZephCom),
                               [] { return com::Ptr<IZephCom>(com::Make<PacedPort>()); }};
    com::Ptr<I> control;
};

// The host asks every 100 ms, before, while and after the rest of a cut position comes. The
// spectrograph has as long for the rest as for any answer; a piece that comes later still may
// cost one more query, but never gives a wrong position.
TEST_F(PaceTest, GivesNoWrongPositionWhileTheRestOfACutOneComesLate) {
    constexpr ULONGLONG kPatience = 9000;
    for (const size_t at : {1U, 2U, 4U}) {  // after "o", "o1", "o100"
        for (const ULONGLONG late : {250ULL, 450ULL, 900ULL, 2500ULL, 4500ULL, 5500ULL, 6000ULL,
                                     7800ULL, 8500ULL, 20'000ULL, kNever}) {
            for (const ULONGLONG gap : {0ULL, 600ULL}) {
                SCOPED_TRACE(text::Format("cut at %zu, late by %llu and %llu", at, late, gap));
                device.cut = Cut{"H0", at, late, gap};
                const ULONGLONG until = now + (late == kNever ? 2 * kPatience : late + gap + 1000);
                std::vector<double> readings;
                while (now < until) {
                    readings.push_back(Call(control, &I::get_Wavelength));
                    now += 100;
                }
                const bool whole = late + gap < 290;
                const bool beyond = late + gap > kPatience && late != kNever;
                const std::ptrdiff_t pieces = gap > 0 ? 2 : 1;
                EXPECT_EQ(readings.front(), whole ? kStartNm : -1.0);
                const auto failed = std::ranges::count(readings.begin() + 1, readings.end(), -1.0);
                EXPECT_LE(failed, beyond ? pieces : 0);
                EXPECT_EQ(std::ranges::count(readings, kStartNm) + failed + (whole ? 0 : 1),
                          std::ssize(readings));
                EXPECT_EQ(readings.back(), kStartNm);
            }
        }
    }
}

// A position line that begins just within its time and whose bytes follow a while apart, so that
// it ends after that time: no byte of it is late, and it is read whole. One whose bytes are more
// than that time apart is cut, and its rest is taken for no later answer.
TEST_F(PaceTest, ReadsAPositionLineThatBeginsWithinItsTimeWhereverItEnds) {
    for (const ULONGLONG begins : {100ULL, 250ULL, 299ULL}) {
        for (const ULONGLONG spacing : {1ULL, 50ULL, 100ULL}) {
            SCOPED_TRACE(text::Format("begins at %llu, %llu apart", begins, spacing));
            device.spacing = spacing;
            device.cut = Cut{"H0", 1, begins - spacing};
            EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm);
            device.cut = Cut{"j0,1", 1, begins - spacing};
            EXPECT_EQ(Call(control, &I::GetSlit, 1), kSlitWidth);
            Reset();
        }
    }
    device.spacing = 350;
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    device.spacing = 1;
    ExpectReadings(kStartNm);
}

// The rest of a cut position line, late before and after a wait of 5 s, while the host asks for
// a slit whose answer comes byte by byte: the rest would make a wrong width of the slit's own
// line if it came within it. It ends the position's answer, so the next query waits only for it.
TEST_F(PaceTest, TakesTheLateRestOfACutPositionForNoLaterAnswer) {
    device.spacing = 50;
    for (const size_t at : {1U, 3U}) {  // after "o", "o10"
        for (const ULONGLONG late :
             {1000ULL, 4000ULL, 5200ULL, 5500ULL, 6000ULL, 6500ULL, 7000ULL, 7800ULL, 8500ULL}) {
            SCOPED_TRACE(text::Format("cut at %zu, late by %llu", at, late));
            device.cut = Cut{"H0", at, late};
            EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
            const ULONGLONG until = now + late + 1000;
            std::vector<double> widths;
            while (now < until) {
                widths.push_back(Call(control, &I::GetSlit, 1));
                now += 100;
            }
            EXPECT_THAT(widths, testing::Each(kSlitWidth));
            Reset();
            device.spacing = 50;
        }
    }
}

// A byte out of place before, within and after each answer of a move, and in place of it, before
// and after its wait: the query's, the move's own acknowledgement, the first poll's and a later
// one's. A NUL, which a break on the line makes, is a byte like any other.
TEST_F(PaceTest, LeavesAMoveOnlyWhenTheMotorStandsAndNeverSendsItTwice) {
    const struct {
        std::string after;
        int nth;
        std::string answering;
    } steps[] = {{"H0\r", 1, "H0"}, {"F0,160\r", 1, "F0,160"}, {"E", 1, "E"}, {"E", 4, "E"}};
    // 1000 as "10" and a NUL for the third digit: no position, not 10.
    const std::string kNulForADigit = "o10"s + '\0' + "0\r";
    for (const auto& [after, nth, answering] : steps) {
        for (const ULONGLONG delay : {0ULL, 3ULL, 4ULL, 400ULL}) {
            for (const std::string& bytes : {"0"s, "o"s, "q"s, "z"s, "\r"s, "00\r"s, "\0"s}) {
                SCOPED_TRACE(Shown(after) + Shown(text::Format(" %d +%llu: ", nth, delay)) +
                             Shown(bytes));
                device.strays = {{after, nth, delay, bytes}};
                MoveAndRead(kStartNm - 1.0, std::nullopt);
            }
        }
        for (const ULONGLONG delay : {3ULL, 299ULL, 301ULL, 4990ULL, 5010ULL}) {
            for (const std::string& bytes : {"\0"s, "o\0"s, "\0\0"s, "x"s, kNulForADigit}) {
                SCOPED_TRACE(answering + text::Format(" %d, +%llu instead: ", nth, delay) +
                             Shown(bytes));
                device.instead = {answering, nth, delay, bytes};
                MoveAndRead(kStartNm - 1.0, std::nullopt);
            }
        }
    }
}

// The port reports a write failed, but the byte went out: at each byte of a query, of a move and
// of a grating command, and of a first and a later poll. What was sent may have been taken, so
// nothing of it is sent again, and nothing that the spectrograph then says is taken for an answer
// to anything else.
TEST_F(PaceTest, TakesAFailedWriteForOneThatMayHaveGoneOut) {
    const std::string query = "j0,1\r";
    for (size_t length = 1; length <= query.size(); ++length) {
        SCOPED_TRACE(Shown(query.substr(0, length)));
        device.failing = {query.substr(0, length), 1};
        EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0);
        EXPECT_EQ(Count(query), length == query.size() ? 1 : 0);
        ExpectReadings(kStartNm);
        Reset();
    }

    const std::string move = "F0,160\r";
    for (size_t length = 1; length <= move.size(); ++length) {
        SCOPED_TRACE(Shown(move.substr(0, length)));
        device.failing = {move.substr(0, length), 1};
        MoveAndRead(kStartNm - 1.0, length == move.size());
    }
    for (const int nth : {1, 4}) {
        SCOPED_TRACE(text::Format("poll %d", nth));
        device.failing = {"E", nth};
        MoveAndRead(kStartNm - 1.0, true);
    }

    // A grating command so treated waits for its motor and then fails, and the grating is then
    // unknown; a poll so treated is only one that told nothing.
    const struct {
        long grating;
        std::string failing;
        int nth;
    } gratingCases[] = {{0, "a", 1},  {0, "a0", 1},   {0, "a0\r", 1}, {1, "b", 1},
                        {1, "b0", 1}, {1, "b0\r", 1}, {0, "l", 1},    {1, "l", 4}};
    for (const auto& [grating, failing, nth] : gratingCases) {
        SCOPED_TRACE(Shown(failing) + text::Format(" %d", nth));
        const std::string command = grating == 0 ? "a0\r" : "b0\r";
        const bool poll = failing == "l";
        device.failing = {failing, nth};
        Call(control, &I::put_Grating, grating);
        EXPECT_EQ(Call(control, &I::get_Grating), poll ? grating : -1);
        EXPECT_EQ(Count(command), poll || failing == command ? 1 : 0);
        EXPECT_GE(now, device.gratingStillAt) << "the host went on while the grating moved";
        Reset();
    }
}

// A command that its acknowledgement time-out left unanswered is answered whole later, at once
// after the time-out or up to the line's patience after it, or later still, or never: a query, a
// move, a poll and the initialising command. The spectrograph answers in order, so the next
// command's answer follows that late one. The late answer is no answer to any later command; one
// that came within the patience costs the next command only the wait for it.
TEST_F(PaceTest, TakesNoWholeAnswerThatCameLateForThatOfALaterCommand) {
    const struct {
        const char* name;
        std::string answering;
        ULONGLONG timeout;
        std::function<void()> send;
        double right;  // the wavelength after it
    } commands[] = {
        {"query", "j0,1", 5000, [&] { EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0); }, kStartNm},
        {"move", "F0,160", 5000, [&] { Call(control, &I::put_Wavelength, kStartNm - 1.0); },
         kStartNm - 1.0},
        {"poll", "E", 5000, [&] { Call(control, &I::put_Wavelength, kStartNm - 1.0); },
         kStartNm - 1.0},
        {"initialising", "A", 100'000, [&] { EXPECT_EQ(Call(control, &I::InitJYSerial), 1); },
         kStartNm},
    };
    constexpr ULONGLONG kPatience = 9000;
    for (const auto& [name, answering, timeout, send, right] : commands) {
        for (const ULONGLONG late :
             {10ULL, 200ULL, 500ULL, 2000ULL, 5000ULL, 8500ULL, 9500ULL, 20'000ULL, kNever}) {
            SCOPED_TRACE(text::Format("%s, late by %llu", name, late));
            device.inOrder = true;
            if (late == kNever)
                device.instead = {answering, 1, 0, ""};
            else
                device.cut = Cut{answering, 0, timeout + late};
            const ULONGLONG start = now;
            send();
            const double first = Call(control, &I::get_Wavelength);
            if (late <= kPatience - 300) {
                EXPECT_EQ(first, right);
            } else {
                EXPECT_TRUE(first == right || first == -1.0) << first;
            }
            if (late != kNever) now = std::max(now, start + timeout + late + 1000);
            ExpectReadings(right);
            Reset();
        }
    }
}

// A spectrograph that stops answering for a minute, while the host asks every 100 ms, then
// answers, late, a query of before. Once a whole wait for a late answer has passed in silence,
// each command costs only its own time-out; and the first answer that comes then answers none.
TEST_F(PaceTest, TakesASilentSpectrographForOneThatDoesNotAnswer) {
    for (const ULONGLONG back : {20'000ULL, 31'000ULL, 60'000ULL, 60'100ULL, 62'500ULL}) {
        SCOPED_TRACE(back);
        const ULONGLONG start = now;
        device.deafUntil = start + back;
        const size_t asked = Count("H0\r");
        device.Arrive(start + back, 'o');
        for (const char byte : "20\r"s) device.Arrive(start + back + 1, byte);
        std::vector<double> readings;
        while (now < start + back) {
            readings.push_back(Call(control, &I::get_Wavelength));
            now += 100;
        }
        // Its own time-out, the rest of the window and the quiet, after the first wait.
        EXPECT_GE(Count("H0\r") - asked, (back - 14'500) / 5600);
        for (int read = 0; read < 3; ++read) readings.push_back(Call(control, &I::get_Wavelength));
        for (const double reading : readings) {
            EXPECT_TRUE(reading == kStartNm || reading == -1.0) << reading;
        }
        EXPECT_EQ(readings.back(), kStartNm);
        Reset();
    }
}

// A command that went unanswered, and whose answer never came within its wait, leaves nothing that
// could still come late: the answer to the next command is that command's.
TEST_F(PaceTest, TakesTheNextAnswerAfterACommandThatWasNeverAnswered) {
    device.deafUntil = now + 1000;
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm);
    EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm);
}

// An exchange that goes wrong at a query, at a move and at the move's first poll: a write that
// fails at the command's last byte, or a NUL or another byte before or in place of its
// acknowledgement. The spectrograph takes its time for every answer, but keeps within the time
// that it has for one, so the disturbed exchange's whole answer may come after the quietening
// that the next command begins with. It is no answer to that command: not to a query, and not to
// the query that a move starts from.
TEST_F(PaceTest, TakesNoLateAnswerOfADisturbedExchangeForThatOfTheNextOne) {
    enum class Disturbance { kFailedWrite, kBefore, kInstead };
    const struct {
        const char* name;
        Disturbance kind;
        char byte;
    } disturbances[] = {{"a failed write", Disturbance::kFailedWrite, 0},
                        {"\\0 before", Disturbance::kBefore, '\0'},
                        {"x before", Disturbance::kBefore, 'x'},
                        {"\\0 for", Disturbance::kInstead, '\0'},
                        {"x for", Disturbance::kInstead, 'x'}};
    const struct {
        std::string command;  // as sent
        std::string answering;
    } steps[] = {{"j0,1\r", "j0,1"}, {"H0\r", "H0"}, {"F0,160\r", "F0,160"}, {"E", "E"}};
    for (const ULONGLONG pace : {190ULL, 210ULL, 250ULL, 500ULL, 4500ULL}) {
        for (const auto& [name, kind, byte] : disturbances) {
            for (const auto& [command, answering] : steps) {
                SCOPED_TRACE(text::Format("%llu ms, %s ", pace, name) + Shown(command));
                device.pace = pace;
                const Stray disturbance{command, 1, 0, std::string(1, byte)};
                if (kind == Disturbance::kFailedWrite) device.failing = disturbance;
                if (kind == Disturbance::kBefore) device.strays = {disturbance};
                if (kind == Disturbance::kInstead)
                    device.acknowledgement = {answering, 1, 0, {byte}};

                if (command == "H0\r") {
                    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
                    std::vector<double> readings;
                    for (int read = 0; read < 3; ++read) {
                        readings.push_back(Call(control, &I::GetSlit, 1));
                    }
                    for (const double reading : readings) {
                        EXPECT_TRUE(reading == kSlitWidth || reading == -1.0) << reading;
                    }
                    EXPECT_EQ(readings.back(), kSlitWidth);
                    Reset();
                    continue;
                }
                if (command == "j0,1\r") {
                    EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0);
                }
                MoveAndRead(kStartNm - 1.0, true);
            }
        }
    }
}

// The first poll's state comes late, or not at all.
TEST_F(PaceTest, WaitsForAMoveOfOneSecondByItsPolls) {
    for (const ULONGLONG late : {250ULL, 350ULL, 900ULL, 4000ULL, 6000ULL, kNever}) {
        SCOPED_TRACE(late);
        device.cut = Cut{"E", 1, late};
        MoveAndRead(kStartNm - 1.0, true);
    }
}

// A poll whose state comes whole but is neither word, at the first and at a later poll of a move
// of 3 s: that was its whole answer, so the next poll goes out after the quiet alone, while the
// motor still moves, and the wait goes on by the polls until it stands.
TEST_F(PaceTest, PollsOnAtOnceAfterAStateThatIsNeitherWord) {
    device.moveTime = 3000;
    for (const int nth : {1, 3}) {
        for (const std::string& state : {"x"s, "\0"s, "o"s, "Q"s, "Z"s}) {
            SCOPED_TRACE(text::Format("poll %d: ", nth) + Shown(state));
            device.instead = {"E", nth, kPace, "o" + state};
            Call(control, &I::put_Wavelength, kStartNm - 1.0);
            EXPECT_EQ(MovesSent(), 1);
            EXPECT_GE(now, device.stillAt) << "the host went on while the motor moved";
            // The motor was heard moving after the wrong state, by several polls.
            EXPECT_GE(Count("E"), static_cast<size_t>(nth) + 10);
            ExpectReadings(kStartNm - 1.0);
            Reset();
        }
    }
}

// A poll that hears nothing within its whole time-out once the motor has said that it moves, at
// the second, third or tenth poll of a long move and of a grating change: its answer comes late,
// before or after the next poll's quietening, or nothing comes any more, as when the cable is
// pulled mid-move. That is no word of the motor: the wait goes on, and fails once the motor is
// heard no more.
TEST_F(PaceTest, TakesNoSilentPollForTheEndOfAMotionThatWasHeard) {
    device.moveTime = kGratingTime;
    for (const char poll : {'E', 'l'}) {
        for (const int nth : {2, 3, 10}) {
            for (const ULONGLONG late : {5200ULL, 6000ULL, kNever}) {
                SCOPED_TRACE(late == kNever ? text::Format("%c %d, never answered", poll, nth)
                                            : text::Format("%c %d, late by %llu", poll, nth, late));
                if (late == kNever) {
                    device.pollAnswer = "";
                    device.truePolls = nth - 1;
                } else {
                    device.instead = Stray{{poll}, nth, late, "oq"};
                }
                if (poll == 'l') {
                    Call(control, &I::put_Grating, 1);
                    EXPECT_EQ(Call(control, &I::get_Grating), late == kNever ? -1 : 1);
                } else {
                    Call(control, &I::put_Wavelength, kStartNm - 1.0);
                }
                if (late != kNever) {
                    EXPECT_GE(now, std::max(device.stillAt, device.gratingStillAt))
                        << "the host went on while the motor moved";
                }
                EXPECT_GT(Count({poll}), static_cast<size_t>(nth))
                    << "no poll after the silent one";
                Reset();
            }
        }
    }
}

// A motor that keeps saying that it moves, for a drive and for a grating change: it is waited for
// as long as the longest move takes, ten minutes, and no longer; past that the change has failed
// and leaves no grating known. A move within that time is waited for to its end.
TEST_F(PaceTest, WaitsForAMotorThatKeepsMovingNoLongerThanTheLongestMove) {
    constexpr ULONGLONG kLongestMove = 10 * 60 * 1000;
    for (const bool grating : {false, true}) {
        for (const ULONGLONG takes : {9 * 60 * 1000ULL, 11 * 60 * 1000ULL, 30 * 60 * 1000ULL}) {
            SCOPED_TRACE(text::Format("%s of %llu s", grating ? "grating" : "drive", takes / 1000));
            const bool ends = takes < kLongestMove;
            const char poll = grating ? 'l' : 'E';
            device.moveTime = device.gratingTime = takes;
            if (grating) {
                Call(control, &I::put_Grating, 1);
                EXPECT_EQ(Call(control, &I::get_Grating), ends ? 1 : -1);
                EXPECT_EQ(Count("b0\r"), 1);
            } else {
                Call(control, &I::put_Wavelength, kStartNm - 1.0);
                EXPECT_EQ(MovesSent(), 1);
            }
            // A poll every 100 ms at most.
            EXPECT_LE(Count({poll}), kLongestMove / 100 + 1);
            if (ends) {
                EXPECT_GE(now, std::max(device.stillAt, device.gratingStillAt));
            }
            // The line is in step after it.
            Reset();
            ExpectReadings(kStartNm);
            if (grating) Call(control, &I::put_Grating, 0);
            Reset();
        }
    }
}

// Stray bytes over a grating change of 30 s, at polls now and then and at two successive polls
// twice; each costs the next poll the disturbed one's answer window. The motor tells that it
// moves in between, and it is waited for until it stands.
TEST_F(PaceTest, WaitsOutALongGratingChangeThatStrayBytesInterrupt) {
    long grating = 0;
    for (const std::vector<int>& polls :
         {std::vector{10, 30, 50, 70}, std::vector{10, 11, 40, 41}}) {
        for (const ULONGLONG delay : {0ULL, 4ULL, 150ULL}) {
            for (const std::string& bytes : {"\0"s, "x"s, "\r"s, "o"s}) {
                SCOPED_TRACE(text::Format("at %d, %d, %d, %d, +%llu: ", polls[0], polls[1],
                                          polls[2], polls[3], delay) +
                             Shown(bytes));
                for (const int nth : polls) device.strays.push_back({"l", nth, delay, bytes});
                grating = 1 - grating;
                Call(control, &I::put_Grating, grating);
                EXPECT_EQ(Call(control, &I::get_Grating), grating);
                EXPECT_GE(now, device.gratingStillAt) << "the host went on while the grating moved";
                EXPECT_EQ(Count(grating == 0 ? "a0\r" : "b0\r"), 1);
                EXPECT_GT(Count("l"), polls.back());
                Reset();
            }
        }
    }
}

// A spectrograph that answers every poll wrongly, at once or after telling for a while that the
// motor moves, does not keep the host waiting for long: not for longer than the wait allows
// without a word of the motor's state, three answer windows and a second. Each wrong answer makes
// the next poll wait out the window of the one before, so few polls fit into that.
TEST_F(PaceTest, GivesUpAWaitThatOnlyWrongAnswersFill) {
    constexpr size_t kMaxPolls = 4;
    constexpr ULONGLONG kMaxStretch = 3 * 5300 + 1000;
    for (const int truePolls : {0, 3}) {
        for (const std::string& answer : {"ox"s, "x"s, "oq\r"s, "\0"s, "o\0"s, "o"s, "\0q"s}) {
            SCOPED_TRACE(text::Format("%d true, then ", truePolls) + Shown(answer));
            device.pollAnswer = answer;
            device.truePolls = truePolls;
            const ULONGLONG start = now;
            Call(control, &I::put_Wavelength, kStartNm - 1.0);
            EXPECT_EQ(Count("F0,160\r"), 1);
            // A wrong state that came whole costs the next poll only the quiet.
            const bool whole = answer == "ox" || answer == "o\0"s;
            EXPECT_LE(Count("E"),
                      static_cast<size_t>(truePolls) + (whole ? kMaxStretch / 100 : kMaxPolls));
            // The query, the move and the true polls take a few ms each, and 100 ms between polls.
            EXPECT_LE(now - start, kMaxStretch + 100 * (truePolls + 1) + 50);
            device.pollAnswer.reset();
            Reset();
        }
    }
}

// A line error at each byte of what comes back to each exchange of a move: the query's, the move's
// acknowledgement, the first poll's and a later one's; and at each byte of a query by itself. The
// port reports it with the byte, which it drops, or just before it, so that the byte comes next as
// if it were whole. No byte of such an answer counts, and the line is out of step after it.
TEST_F(PaceTest, TakesNothingThatCameWithALineErrorForAnAnswer) {
    const struct {
        std::string after;
        int nth;
        size_t length;  // of the answer
    } exchanges[] = {{"H0\r", 1, 6}, {"F0,160\r", 1, 1}, {"E", 1, 2}, {"E", 4, 2}};
    for (const auto& [after, nth, length] : exchanges) {
        for (size_t at = 0; at < length; ++at) {
            for (const bool withTheByte : {false, true}) {
                SCOPED_TRACE(Shown(after) + text::Format(" %d, at %zu%s", nth, at,
                                                         withTheByte ? ", with the byte" : ""));
                const int struck = device.struck;
                device.noise = {after, nth, at, withTheByte};
                MoveAndRead(kStartNm - 1.0, after != "H0\r");
                EXPECT_EQ(device.struck, struck + 1);
            }
        }
    }

    const struct {
        std::string after;
        size_t length;
        std::function<double()> read;
        double right;
    } queries[] = {
        {"H0\r", 6, [&] { return Call(control, &I::get_Wavelength); }, kStartNm},
        {"j0,1\r", 4, [&] { return Call(control, &I::GetSlit, 1); }, kSlitWidth},
    };
    for (const auto& [after, length, read, right] : queries) {
        for (size_t at = 0; at < length; ++at) {
            for (const bool withTheByte : {false, true}) {
                SCOPED_TRACE(Shown(after) +
                             text::Format(" at %zu%s", at, withTheByte ? ", with the byte" : ""));
                device.noise = {after, 1, at, withTheByte};
                EXPECT_EQ(read(), -1.0);
                EXPECT_FALSE(device.noise) << "it never struck";
                EXPECT_EQ(read(), right);
                Reset();
            }
        }
    }
}

// The same at the handshake's answer and at the initialising command's acknowledgement. A damaged
// answer is a stray one, which leaves the blank that answers it no try. A damaged acknowledgement
// tells nothing against the handshake, whose command went out; it stood for the command's one-byte
// answer, so the next command asks only for the quiet.
TEST_F(PaceTest, TakesNoHandshakeAnswerThatCameWithALineError) {
    for (const bool withTheByte : {false, true}) {
        SCOPED_TRACE(withTheByte ? "with the byte" : "before it");
        device.noise = {" ", 1, 0, withTheByte};
        EXPECT_EQ(Call(control, &I::InitJYSerial), 0);
        EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
        EXPECT_EQ(Count("H0\r"), 0);

        device.noise = {"A", 1, 0, withTheByte};
        EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
        EXPECT_FALSE(device.noise) << "it never struck";
        EXPECT_EQ(Call(control, &I::get_Grating), 1);
        ExpectReadings(kStartNm);
        Call(control, &I::put_Grating, 0);
        Reset();

        EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
        EXPECT_EQ(Call(control, &I::get_Grating), 1);
        ExpectReadings(kStartNm);
        Reset();
    }
}

// A driver may end its wait for a byte before its time, which on Windows happens by up to a tick
// of the system clock: here a look of 1 ms comes back after 0.1 ms. It is silence all the same, as
// the port says, and disturbs no exchange.
TEST_F(PaceTest, HearsSilenceWhereThePortSaysSoHoweverSoonItsReadCameBack) {
    for (const ULONGLONG early : {100ULL, 500ULL, 900ULL, 1000ULL}) {
        SCOPED_TRACE(early);
        device.silenceEarlyBy = early;
        Call(control, &I::put_Wavelength, kStartNm - 1.0);
        EXPECT_EQ(Count("F0,160\r"), 1);
        EXPECT_GE(now, device.stillAt) << "the host went on while the motor moved";
        for (int read = 0; read < 3; ++read) {
            EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm - 1.0);
        }
        EXPECT_EQ(Call(control, &I::GetSlit, 1), kSlitWidth);
        Call(control, &I::put_Grating, 1);
        EXPECT_EQ(Call(control, &I::get_Grating), 1);
        device.silenceEarlyBy = 0;
        Reset();
    }
}

// A byte that comes unasked after an exchange that had its whole answer: the initialising
// command's, a query's, a move's last poll's, a grating change's. The line has to fall quiet
// before the next command, but it waits for no answer to an exchange that has had it. On the
// test's own clock, which counts only the waits of the line.
TEST_F(PaceTest, WaitsOnlyForQuietAfterAStrayByteThatFollowedAWholeAnswer) {
    constexpr ULONGLONG kQuieteningAndQuery = 250;  // a look, 200 ms of quiet, the query
    const std::pair<const char*, std::function<void()>> exchanges[] = {
        {"initialising", [&] { EXPECT_EQ(Call(control, &I::InitJYSerial), 1); }},
        {"query", [&] { EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm); }},
        {"move", [&] { Call(control, &I::put_Wavelength, kStartNm - 1.0); }},
        {"grating", [&] { Call(control, &I::put_Grating, 0); }},
    };
    for (const auto& [name, exchange] : exchanges) {
        for (const char stray : {'\0', 'x', 'o', 'z', '\r'}) {
            SCOPED_TRACE(name + (" then " + Shown({stray})));
            exchange();
            device.Arrive(now + 10, stray);
            now += 100;
            const ULONGLONG start = now;
            EXPECT_EQ(Call(control, &I::GetSlit, 1), kSlitWidth);
            EXPECT_LE(now - start, kQuieteningAndQuery);
            Reset();
        }
    }
}

// A grating change that fails once its command may have gone out, at each step after the write:
// its acknowledgement lost, something else or a line error in its place, a byte out of place
// before it, or polls that never tell. The spectrograph may have changed its grating, so it has
// none known until a change or the handshake succeeds. A change that sends nothing leaves it.
TEST_F(PaceTest, KnowsNoGratingAfterAChangeThatFailed) {
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"lost",
         [] {
             device.instead = {"a0", 1, 0, ""};
         }},
        {"x for it",
         [] {
             device.acknowledgement = {"a0", 1, 0, "x"};
         }},
        {"line error before it",
         [] {
             device.noise = {"a0\r", 1, 0, false};
         }},
        {"line error with it",
         [] {
             device.noise = {"a0\r", 1, 0, true};
         }},
        {"x before it",
         [] {
             device.strays = {{"a0\r", 1, 0, "x"}};
         }},
        {"\\0 before it",
         [] {
             device.strays = {{"a0\r", 1, 0, "\0"s}};
         }},
        {"polls that never tell", [] { device.pollAnswer = "ox"; }},
    };
    for (const bool restart : {false, true}) {
        for (const auto& [name, fail] : failures) {
            SCOPED_TRACE(name + std::string(restart ? ", then the handshake" : ", then a change"));
            Call(control, &I::put_Grating, 1);
            ASSERT_EQ(Call(control, &I::get_Grating), 1);
            fail();
            Call(control, &I::put_Grating, 0);
            device.pollAnswer.reset();
            EXPECT_EQ(Call(control, &I::get_Grating), -1);
            Call(control, &I::put_Grating, 2);
            EXPECT_EQ(Call(control, &I::get_Grating), -1);
            Reset();
            if (restart) {
                EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
                EXPECT_EQ(Call(control, &I::get_Grating), 1);
            } else {
                Call(control, &I::put_Grating, 0);
                EXPECT_EQ(Call(control, &I::get_Grating), 0);
            }
            Reset();
        }
    }
}

// A position that holds anything but its number, the number's sign and white space is damaged, and
// so is the number in it: it gives no reading and no move, for the wavelength and for a slit.
TEST_F(PaceTest, TakesAPositionWholeOrNotAtAll) {
    const std::pair<std::string, std::function<double()>> queries[] = {
        {"H0", [&] { return Call(control, &I::get_Wavelength); }},
        {"j0,1", [&] { return Call(control, &I::GetSlit, 1); }},
    };
    for (const char* damaged : {"18x4", "1o13", "12 5", "+-5", "- 5", "5-", "1.5", "0x10", "x7",
                                "1e3", "7steps", "1000 .5", "1000 \xff", "20 steps\xff"}) {
        SCOPED_TRACE(damaged);
        const std::string reply = "o" + std::string(damaged) + "\r";
        for (const auto& [answering, read] : queries) {
            device.instead = {answering, 1, kPace, reply};
            EXPECT_EQ(read(), -1.0) << answering;
        }
        device.instead = {"H0", 1, kPace, reply};
        MoveAndRead(kStartNm - 1.0, false);
    }
    // Behind a blank, the spectrograph's own text.
    device.instead = {"H0", 1, kPace, "o  +1000 steps\r"};
    EXPECT_EQ(Call(control, &I::get_Wavelength), kStartNm);
    device.instead = {"j0,1", 1, kPace, "o20\tsteps\r"};
    EXPECT_EQ(Call(control, &I::GetSlit, 1), kSlitWidth);
}

}  // namespace
