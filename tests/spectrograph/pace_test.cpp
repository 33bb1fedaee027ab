// The Jobin Yvon control against a spectrograph that answers at its own pace, on a clock of the
// test's own, so that bytes can come as late as any case needs without the test waiting for them.
#include <algorithm>
#include <vector>

#include "clib/com/object.h"
#include "clib/text.h"
#include "idl/KorvexController.h"
#include "tests/spectrograph/jobin_yvon_fixture.h"
#include "tests/support/intercept.h"
#include "tests/support/substitute_class.h"

namespace {

constexpr ULONGLONG kPace = 3;         // ms from a command to its answer
constexpr ULONGLONG kMoveTime = 1000;  // ms that every move takes
constexpr ULONGLONG kNever = 1'000'000'000;
constexpr int kStart = 1000;  // steps: 1297.75 nm
constexpr double kStartNm = 1297.75;

ULONGLONG now = 0;

void WINAPI Pass(DWORD milliseconds) {
    now += milliseconds;
}

BOOL WINAPI ReadClock(LARGE_INTEGER* count) {
    count->QuadPart = static_cast<LONGLONG>(now);
    return TRUE;
}

BOOL WINAPI ReadFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000;  // the clock counts ms
    return TRUE;
}

// Bytes that arrive, unasked, a time after the host has sent something for the nth time.
struct Stray {
    std::string after;
    int nth;
    ULONGLONG delay;
    std::string bytes;
};

// The next answer to the command is cut after so many bytes; the first byte of the rest comes
// late, and the others later still by the gap.
struct Cut {
    std::string command;
    size_t at = 0;
    ULONGLONG late = 0;
    ULONGLONG gap = 0;
};

struct Spectrograph {
    std::vector<std::pair<ULONGLONG, char>> coming;  // in the order of arrival
    std::string command;
    std::string sent;
    std::vector<Stray> strays;
    std::optional<Cut> cut;
    std::optional<std::string> pollAnswer;  // in place of the true one
    int position = kStart;
    int target = kStart;
    ULONGLONG stillAt = 0;

    void Arrive(ULONGLONG at, char byte) {
        const auto later =
            std::ranges::upper_bound(coming, at, {}, [](auto& c) { return c.first; });
        coming.insert(later, {at, byte});
    }
    void Answer(const std::string& to, const std::string& bytes) {
        std::optional<Cut> cutAt;
        if (cut && cut->command == to) cutAt = std::exchange(cut, {});
        for (size_t index = 0; index < bytes.size(); ++index) {
            ULONGLONG at = now + kPace + index;
            if (cutAt && index >= cutAt->at) {
                at += cutAt->late + (index > cutAt->at ? cutAt->gap : 0);
            }
            Arrive(at, bytes[index]);
        }
    }
    int Position() const { return now < stillAt ? position : target; }

    void Receive(char byte) {
        sent += byte;
        for (Stray& stray : strays) {
            if (sent.ends_with(stray.after) && --stray.nth == 0) {
                for (const char strayByte : stray.bytes) Arrive(now + stray.delay, strayByte);
            }
        }
        if (command.empty() && byte == 'A') return Answer("A", "o");
        if (command.empty() && byte == 'E') {
            return Answer("E", pollAnswer.value_or(now < stillAt ? "oq" : "oz"));
        }
        if (byte != '\r') {
            command += byte;
            return;
        }
        const std::string line = std::exchange(command, {});
        if (line == "H0") return Answer(line, text::Format("o%d\r", Position()));
        if (line.starts_with("F0,")) {
            position = Position();
            target = position + std::stoi(line.substr(3));
            stillAt = now + kMoveTime;
            return Answer(line, "o");
        }
        Answer(line, "b");
    }
} device;

class PacedPort : public com::Object<IZephCom> {
public:
    STDMETHODIMP get_Baud(int* value) override { return com::ReturnValue(value, 19200); }
    STDMETHODIMP put_Baud(int) override { return S_OK; }
    STDMETHODIMP get_Port(BSTR* value) override { return com::ReturnValue(value, "COM1"); }
    STDMETHODIMP put_Port(BSTR) override { return S_OK; }
    STDMETHODIMP Open(VARIANT_BOOL* result) override {
        return com::ReturnValue(result, VARIANT_TRUE);
    }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP ClearBuffers() override {
        std::erase_if(device.coming, [](auto& c) { return c.first <= now; });
        return S_OK;
    }
    STDMETHODIMP Send(BSTR bytes, VARIANT_BOOL, VARIANT_BOOL* result) override {
        if (text::Narrow(bytes) == " ") device.Answer(" ", "F");
        return com::ReturnValue(result, VARIANT_TRUE);
    }
    STDMETHODIMP SendChar(char byte, VARIANT_BOOL, VARIANT_BOOL* result) override {
        device.Receive(byte);
        return com::ReturnValue(result, VARIANT_TRUE);
    }
    STDMETHODIMP ReadChar(long timeout, char* byte) override {
        if (!device.coming.empty() && device.coming.front().first <= now + timeout) {
            now = std::max(now, device.coming.front().first);
            *byte = device.coming.front().second;
            device.coming.erase(device.coming.begin());
        } else {
            now += static_cast<ULONGLONG>(timeout);
        }
        return S_OK;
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
        now += 10'000;
        Call(control, &I::get_Wavelength);
        device.position = device.target = kStart;
        device.sent.clear();
    }

    // Moves, sees that the host went on only once the motor stood, and reads three times: no
    // reading may be a wrong one, and the last must be right. Whether the move was sent at all
    // depends on the query, which the case may have disturbed.
    void MoveAndRead(double nanometres, std::optional<bool> sent) {
        Call(control, &I::put_Wavelength, nanometres);
        const size_t moves = Count("F0,");
        EXPECT_LE(moves, 1);
        if (sent) {
            EXPECT_EQ(moves, *sent ? 1 : 0);
        }
        EXPECT_GE(now, device.stillAt) << "the host went on while the motor moved";

        const double reached = moves == 1 ? nanometres : kStartNm;
        std::vector<double> readings;
        for (int read = 0; read < 3; ++read) readings.push_back(Call(control, &I::get_Wavelength));
        for (const double reading : readings) {
            EXPECT_TRUE(reading == reached || reading == -1.0) << reading;
        }
        EXPECT_EQ(readings.back(), reached);
        Reset();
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
    test::SubstituteClass port{__uuidof(ZephCom), [] { return com::Make<PacedPort>(); }};
    com::Ptr<I> control;
};

// The host asks every 100 ms, before, while and after the rest of a cut position comes. The
// spectrograph has as long for the rest as for any answer; a piece that comes later still may
// cost one more query, but never gives a wrong position.
TEST_F(PaceTest, GivesNoWrongPositionWhileTheRestOfACutOneComesLate) {
    constexpr ULONGLONG kPatience = 5000;
    for (const size_t at : {1U, 2U, 4U}) {  // after "o", "o1", "o100"
        for (const ULONGLONG late :
             {250ULL, 450ULL, 900ULL, 2500ULL, 4500ULL, 6000ULL, 20'000ULL, kNever}) {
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

// A byte out of place before, within and after each answer of a move: the query's, the move's
// own acknowledgement, the first poll's and a later one's.
TEST_F(PaceTest, LeavesAMoveOnlyWhenTheMotorStandsAndNeverSendsItTwice) {
    const struct {
        std::string after;
        int nth;
    } steps[] = {{"H0\r", 1}, {"F0,160\r", 1}, {"E", 1}, {"E", 4}};
    for (const auto& [after, nth] : steps) {
        for (const ULONGLONG delay : {0ULL, 3ULL, 4ULL, 400ULL}) {
            for (const char* bytes : {"0", "o", "q", "z", "\r", "00\r"}) {
                SCOPED_TRACE(text::Format("%s %d, +%llu: %s", after.c_str(), nth, delay, bytes));
                device.strays = {{after, nth, delay, bytes}};
                MoveAndRead(kStartNm - 1.0, std::nullopt);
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

// A spectrograph that answers every poll wrongly does not keep the host waiting without end.
TEST_F(PaceTest, GivesUpAWaitThatOnlyWrongAnswersFill) {
    for (const char* answer : {"ox", "x", "oq\r"}) {
        SCOPED_TRACE(answer);
        device.pollAnswer = answer;
        Call(control, &I::put_Wavelength, kStartNm - 1.0);
        EXPECT_EQ(Count("F0,160\r"), 1);
        EXPECT_LE(Count("E"), 10);
        device.pollAnswer.reset();
        Reset();
    }
}

}  // namespace
