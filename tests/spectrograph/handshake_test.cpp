// What no line shows: the pauses, time-outs and port settings of the Jobin Yvon control, and its
// counting of tries. A port object that takes notes stands in for the real one.
#include <functional>
#include <future>
#include <mutex>

#include "clib/com/apartment.h"
#include "clib/com/handle.h"
#include "clib/com/object.h"
#include "clib/text.h"
#include "idl/KorvexController.h"
#include "tests/spectrograph/jobin_yvon_fixture.h"
#include "tests/spectrograph/stand_in_port.h"
#include "tests/support/broken_class.h"
#include "tests/support/intercept.h"

namespace {

using namespace std::string_literals;

constexpr char kSilence = '.';
constexpr char kLineError = '!';  // a read that reports a line error in place of a byte

struct PortScript {
    std::string answers;    // one byte for each ReadChar
    LONGLONG readTime = 0;  // how far each ReadChar that brings a byte moves the clock on
    bool opens = true;
    bool writes = true;
    bool gone = false;  // once the answers are used up, the port reports every read unreadable
    HRESULT readOutcome = S_OK;
    long holdAt = -1;  // a read with this time-out waits, once, until the port is closed
    std::string notes;
} script;

std::mutex notesMutex;  // the notes of two threads

HRESULT Note(const std::string& event) {
    const std::lock_guard lock(notesMutex);
    script.notes += event + ' ';
    return S_OK;
}

// Real time, which a thread needs to reach a call that waits for the port's mutex.
constexpr DWORD kHold = 1000;
com::Handle reading{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
com::Handle closed{CreateEventA(nullptr, TRUE, FALSE, nullptr)};

void WINAPI NotePause(DWORD milliseconds) {
    Note(text::Format("pause%lu", milliseconds));
}

LONGLONG clock = 0;  // ms

BOOL WINAPI ReadClock(LARGE_INTEGER* count) {
    count->QuadPart = clock;
    return TRUE;
}

BOOL WINAPI ReadFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000;
    return TRUE;
}

class NotingPort : public test::StandInPort {
public:
    STDMETHODIMP get_Baud(int* value) override { return com::ReturnValue(value, baud_); }
    STDMETHODIMP put_Baud(int value) override {
        return com::Guard([&] { baud_ = value; });
    }
    STDMETHODIMP get_Port(BSTR* value) override { return com::ReturnValue(value, name_); }
    STDMETHODIMP put_Port(BSTR value) override {
        return com::Guard([&] { name_ = text::Narrow(value); });
    }
    STDMETHODIMP Open(VARIANT_BOOL* result) override {
        *result = open_ = script.opens;
        return Note(text::Format("open(%s,%d)", name_.c_str(), baud_));
    }
    STDMETHODIMP Close() override {
        open_ = false;
        SetEvent(closed.get());
        return Note("close");
    }
    STDMETHODIMP ClearBuffers() override { return Note("clear"); }
    STDMETHODIMP Send(BSTR bytes, VARIANT_BOOL, VARIANT_BOOL* result) override {
        *result = script.writes;
        return Note('"' + text::Narrow(bytes) + '"');
    }
    STDMETHODIMP SendChar(char byte, VARIANT_BOOL, VARIANT_BOOL* result) override {
        *result = script.writes;
        const auto code = static_cast<unsigned char>(byte);
        return Note(code > ' ' && code <= '~' ? std::string{byte} : text::Format("<%02X>", code));
    }
    STDMETHODIMP Read(int timeout, BSTR* line) override {
        Note(text::Format("line%d", timeout));
        return com::ReturnValue(line, "160");
    }
    STDMETHODIMP ReadHeard(long timeout, char* byte) override {
        Note(text::Format("read%ld", timeout));
        if (std::exchange(script.holdAt, timeout == script.holdAt ? -1 : script.holdAt) ==
            timeout) {
            SetEvent(reading.get());
            WaitForSingleObject(closed.get(), kHold);
        }
        if (!open_) return S_FALSE;  // as a closed port does
        if (script.gone && script.answers.empty()) return ZEPHCOM_E_UNREADABLE;
        const char answer = script.answers.empty() ? kSilence : script.answers.front();
        script.answers.erase(0, 1);
        if (answer == kLineError) return ZEPHCOM_E_LINEERROR;
        if (answer == kSilence) {
            clock += timeout;
            return FAILED(script.readOutcome) ? script.readOutcome : S_FALSE;
        }
        *byte = answer;
        clock += script.readTime;
        return script.readOutcome;
    }
    STDMETHODIMP get_CTSRTS(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CTSRTS(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SendWaitReply(BSTR, int, BSTR*) override { return E_NOTIMPL; }

private:
    std::string name_ = "COM1";
    int baud_ = 9600;
    bool open_ = false;
};

const std::string kClear = "clear ";
const std::string kBlank = "\" \" pause700 read500 ";
const std::string kProbe = kClear + kBlank;
const std::string kAttention = "pause700 line500 <F7> pause500 read500 ";
const std::string kCheck = "pause500 read500 ";
const std::string kStart = "\"O\" \"2000\" <00> " + kCheck;
const std::string kFailedStart = kStart + kCheck + kCheck + kCheck;
// Every command looks for a byte that is waiting before it goes out.
const std::string kInitialise = "read1 A read100000 ";

class HandshakeTest : public test::JobinYvonFixture {
protected:
    static std::string TakeNotes() { return std::exchange(script.notes, {}); }

    static com::Ptr<I> CreateAwake() {
        script.answers = "F.o";
        return Create();
    }

    test::Intercept pauses{"KorvexSpectrograph.dll", "Sleep", NotePause};
    test::Intercept ticks{"KorvexSpectrograph.dll", "QueryPerformanceCounter", ReadClock};
    test::Intercept rate{"KorvexSpectrograph.dll", "QueryPerformanceFrequency", ReadFrequency};
    std::optional<test::SubstituteClass> port{
        std::in_place, __uuidof(ZephCom),
        [] { return com::Ptr<IZephCom>(com::Make<NotingPort>()); }};
};

TEST_F(HandshakeTest, FollowsItsThreePathsAndCountsItsTries) {
    const struct {
        std::string answers;
        bool succeeds;
        std::string notes;
    } cases[] = {
        {"F", true, kProbe + kInitialise},
        {"B*", true, kProbe + kStart + kClear + kInitialise},
        {"*=*", true, kProbe + kAttention + kStart + kClear + kInitialise},
        {".F", true, kProbe + kBlank + kInitialise},
        {"..F", false, kProbe + kBlank + kBlank},
        {"...F", false, kProbe + kBlank + kBlank + kBlank},
        {"", false, kProbe + kBlank + kBlank + kBlank},
        {"xF", false, kProbe + kProbe},
        {"\0F"s, false, kProbe + kProbe},
        {"xx", false, kProbe + kProbe},
        {"x..", false, kProbe + kProbe + kBlank},
        {".x.", false, kProbe + kBlank + kProbe},
        {"..x", false, kProbe + kBlank + kBlank},
        {"B.x.*", true, kProbe + kFailedStart + kClear + kInitialise},
        {"*xF", true, kProbe + kAttention + kProbe + kInitialise},
        {"B....*.F", true, kProbe + kFailedStart + kProbe + kAttention + kProbe + kInitialise},
        {"*.*.*.F", false, kProbe + kAttention + kProbe + kAttention + kProbe + kAttention},
        // A line error is no answer, and leaves the line in doubt: the driver reports it with
        // the byte that follows the damage, and may leave that byte for the next read.
        {"!F", false, kProbe + kProbe},
        {"!..", false, kProbe + kProbe + kBlank},
        {"*!F", true, kProbe + kAttention + kProbe + kInitialise},
        {"B!*", false, kProbe + kStart + kProbe + kAttention + kProbe + kBlank + kBlank + kBlank},
        {"B!.F", true, kProbe + kStart + kProbe + kBlank + kInitialise},
        {"B*.!", true, kProbe + kStart + kClear + kInitialise},
    };
    const auto control = CreateAwake();
    for (const auto& [answers, succeeds, notes] : cases) {
        SCOPED_TRACE(answers);
        script = {.answers = answers};
        EXPECT_EQ(Call(control, &I::InitJYSerial), succeeds);
        EXPECT_EQ(TakeNotes(), notes);

        // Nothing answered the initialising command, whose acknowledgement comes late; the line
        // has to fall quiet after that.
        script.answers = "o.o160\r";
        EXPECT_EQ(Call(control, &I::get_Wavelength), succeeds ? 1303.0 : -1.0);
    }
}

TEST_F(HandshakeTest, OpensThePortWheneverItIsNotOpenWithTheStoredSettings) {
    // These are also the settings of a port object that has never been opened.
    test::WriteSettings("JobinYvon", {{"Baud", "9600"}});
    script.opens = false;
    const auto control = Create();
    EXPECT_EQ(TakeNotes(), "close open(COM1,9600) ");
    EXPECT_EQ(Call(control, &I::Init), 0);
    EXPECT_EQ(TakeNotes(), "close open(COM1,9600) ");

    const struct {
        std::string name;
        std::string baud;
        std::string notes;
    } cases[] = {
        {"COM1", "9600", "close open(COM1,9600) " + kProbe + kInitialise},
        {" com1 ", "9600", kProbe + kInitialise},
        {"COM1", "", "close open(COM1,19200) " + kProbe + kInitialise},
        {"COM2", "", "close open(COM2,19200) " + kProbe + kInitialise},
        {"  ", "", "close "},
        {"COM2", "", "close open(COM2,19200) " + kProbe + kInitialise},
    };
    for (const auto& [name, baud, notes] : cases) {
        test::WriteSettings("JobinYvon", {{"Port", name}, {"Baud", baud}});
        script = {.answers = "F.o"};
        EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
        EXPECT_EQ(TakeNotes(), notes);
    }
}

TEST_F(HandshakeTest, IsNotReadyWithoutAPortObjectEvenAfterAnEarlierHandshake) {
    CreateAwake();
    port.reset();
    const test::BrokenClass broken(__uuidof(ZephCom));
    const auto control = Create();
    EXPECT_EQ(Call(control, &I::Init), 0);
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
}

TEST_F(HandshakeTest, GivesEachExchangeItsTimeAndPausesBetweenPolls) {
    const auto control = CreateAwake();
    script = {.answers = ".o160\r..o.oq..oz."};
    Call(control, &I::put_Wavelength, 1303.0);
    EXPECT_EQ(TakeNotes(),
              "read1 H 0 <0D> read5000 read300 read300 read300 read300 read1 "
              "read1 F 0 , 0 <0D> read5000 read1 E read5000 read300 read1 pause100 "
              "read1 E read5000 read300 read1 ");

    // As a count of ms without a sign, this would be a wait without end.
    test::WriteSettings("JobinYvon", {{"PollDelay", "-1"}});
    script = {.answers = ".o.oq..oz."};
    Call(Create(), &I::put_Grating, 0);
    EXPECT_EQ(TakeNotes(),
              "read1 a 0 <0D> read5000 read1 l read5000 read300 read1 pause0 "
              "read1 l read5000 read300 read1 ");

    // A poll's state that comes late is waited for before the next poll, and once it has come
    // only the quiet is.
    test::WriteSettings("JobinYvon", {{"PollDelay", "100"}});
    script = {.answers = ".o160\r..o.o.q.oz."};
    Call(Create(), &I::put_Wavelength, 1303.0);
    EXPECT_EQ(TakeNotes(),
              "read1 H 0 <0D> read5000 read300 read300 read300 read300 read1 "
              "read1 F 0 , 0 <0D> read5000 read1 E read5000 read300 pause100 "
              "read9000 read200 E read5000 read300 read1 ");
}

TEST_F(HandshakeTest, ReadsAPositionLineWithinItsTimeAndDiscardsWhatCameTooLate) {
    const auto control = CreateAwake();
    // Each byte comes within 300 ms of the one before, and the line is read whole although it
    // takes longer than that.
    script = {.answers = ".o160\r.", .readTime = 100};
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
    EXPECT_EQ(TakeNotes(), "read1 H 0 <0D> read5000 read300 read300 read300 read300 read1 ");
    // The time that the longest line takes at the line's rate is over before this one's end
    // comes, although no character took long.
    script = {.answers = ".o1234567890123\r56\r.o0\r.", .readTime = 100};
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(TakeNotes(),
              "read1 H 0 <0D> read5000 read300 read300 read300 read300 read300 read300 read300 "
              "read232 read132 read32 ");
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1304.0);
    // The rest of the cut line first, which ends the query's answer, then quiet only: what came
    // after the rest is no answer of anything.
    EXPECT_EQ(TakeNotes(),
              "read9000 read8900 read8800 read8700 read200 read200 read200 read200 "
              "H 0 <0D> read5000 read300 read300 read1 ");

    // An acknowledgement that comes too late is not taken for that of the next command, which
    // waits for the rest of the late answer.
    script = {.answers = "..o..o0\r."};
    EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0);
    EXPECT_EQ(Call(control, &I::get_Wavelength), 1304.0);
    EXPECT_EQ(TakeNotes(),
              "read1 j 0 , 1 <0D> read5000 read9000 read9000 read200 "
              "H 0 <0D> read5000 read300 read300 read1 ");

    // A line that does not fall quiet within 2 s, once the window has passed, gets no command.
    script = {.answers = "..." + std::string(20, 'x'), .readTime = 100};
    EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0);
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    std::string draining;
    for (int read = 0; read < 20; ++read) draining += "read200 ";
    EXPECT_EQ(TakeNotes(), "read1 j 0 , 1 <0D> read5000 read9000 " + draining);
}

TEST_F(HandshakeTest, LeavesTheLineFreeAfterEveryKindOfFailure) {
    const auto control = CreateAwake();
    script = {.writes = false};
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(TakeNotes(), "read1 H ");

    // The byte may have gone out all the same, so the next command waits out its answer window
    // and then for quiet.
    script = {};
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(TakeNotes(), "read5300 read200 H 0 <0D> read5000 ");

    script = {.readOutcome = E_ABORT};
    EXPECT_EQ(control->put_Wavelength(500.0), E_ABORT);

    // The query that nothing answered is answered late, and the other thread's then.
    script = {.answers = "o160\r.o160\r"};
    auto otherThread = std::async(std::launch::async, [] {
        const com::Apartment apartment;
        return Call(Create(), &I::get_Wavelength);
    });
    EXPECT_EQ(otherThread.get(), 1303.0);
}

// A line that is switched off has its port closed, and hears silence without asking it: its
// commands go to the closed port and are not answered, and so cannot have changed the grating. On
// an open line the port tells of a device that has gone: no command goes out to it, no wait goes
// on for it, and the handshake opens the port again.
TEST_F(HandshakeTest, HearsSilenceOnALineSwitchedOffAndGivesUpOnADeviceThatHasGone) {
    const auto count = [](const std::string& notes, const std::string& event) {
        size_t found = 0;
        for (size_t at = notes.find(event); at != std::string::npos;
             at = notes.find(event, at + 1)) {
            ++found;
        }
        return found;
    };
    const auto control = CreateAwake();
    test::WriteSettings("JobinYvon", {{"Port", " "}});
    EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
    TakeNotes();
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    Call(control, &I::put_Grating, 0);
    EXPECT_EQ(Call(control, &I::get_Grating), 1);
    EXPECT_EQ(TakeNotes(), "H 0 <0D> a 0 <0D> ");

    test::WriteSettings("JobinYvon", {{"Port", "COM1"}});
    script = {.answers = "F.o"};
    EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
    TakeNotes();
    script = {.gone = true};
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    Call(control, &I::put_Grating, 0);
    EXPECT_EQ(Call(control, &I::SetSlit, 1, 100.0), 0);
    EXPECT_EQ(Call(control, &I::get_Grating), 1);
    std::string notes = TakeNotes();
    EXPECT_EQ(count(notes, "read"), 1) << notes;
    EXPECT_EQ(notes.find("<0D>"), std::string::npos) << "a command went out: " << notes;

    script = {.gone = true};
    EXPECT_EQ(Call(control, &I::InitJYSerial), 0);
    EXPECT_EQ(TakeNotes(), "close open(COM1,19200) " + kProbe);
    script = {.answers = "F.o"};
    EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
    EXPECT_EQ(TakeNotes(), "close open(COM1,19200) " + kProbe + kInitialise);

    // Gone while the grating moves, once its command has been acknowledged: no poll goes out, and
    // the wait ends after a few, with the grating unknown.
    script = {.answers = ".o", .gone = true};
    Call(control, &I::put_Grating, 0);
    EXPECT_EQ(Call(control, &I::get_Grating), -1);
    notes = TakeNotes();
    EXPECT_NE(notes.find("a 0 <0D> read5000 "), std::string::npos) << notes;
    EXPECT_EQ(notes.find('l'), std::string::npos) << notes;
    EXPECT_LE(count(notes, "read"), 2 + 5) << notes;
}

// The handshake has succeeded once its initialising command has gone out, whatever came back to
// it, if anything: not when a line that does not fall quiet keeps the command back, or when the
// write reports it failed. Until a handshake succeeds no command goes out; one whose command may
// have gone out may have set the grating.
TEST_F(HandshakeTest, SucceedsOnceItsInitialisingCommandHasGoneOut) {
    const struct {
        std::string answers;
        bool writes;
        bool succeeds;
        long grating;
        std::string owing;  // what the line reads before its next command
    } cases[] = {
        {"F.o", true, true, 1, "."},
        {"F..", true, true, 1, "o."},
        {"F.!", true, true, 1, "."},
        {"F.x", true, true, 1, "."},
        {"F.\0"s, true, true, 1, "."},
        {"F.", false, false, -1, "."},
        {"F" + std::string(100, 'x'), true, false, 0, "."},
    };
    for (const auto& [answers, writes, succeeds, grating, owing] : cases) {
        SCOPED_TRACE(answers.substr(0, 4) + (writes ? "" : ", the write failing"));
        const auto control = CreateAwake();
        script = {.answers = ".o.oz."};
        Call(control, &I::put_Grating, 0);
        ASSERT_EQ(Call(control, &I::get_Grating), 0);
        script = {.answers = answers, .writes = writes};
        EXPECT_EQ(Call(control, &I::InitJYSerial), succeeds);
        EXPECT_EQ(Call(control, &I::get_Grating), grating);
        TakeNotes();
        // A command that was not answered owes its acknowledgement, which comes late here; one
        // that a byte answered, whichever, owes nothing more, and the next command asks only for
        // the quiet.
        script = {.answers = owing + "o160\r."};
        EXPECT_EQ(Call(control, &I::get_Wavelength), succeeds ? 1303.0 : -1.0);
        EXPECT_EQ(TakeNotes().find('H') == std::string::npos, !succeeds);
    }
}

// A handshake after an exchange that left something owed: the rest of a cut position line, the
// whole answer of a query or of a poll that nothing answered, the answer of an initialising
// command whose write failed. The handshake drops all that has come, and with it what was owed, so
// its own command waits for none of it.
TEST_F(HandshakeTest, OwesNothingOfAnEarlierExchangeAfterItsHandshake) {
    const struct {
        const char* name;
        PortScript script;
        std::function<void(const com::Ptr<I>&)> exchange;
    } cases[] = {
        {"a cut position line",
         {.answers = ".o1"},
         [](auto& control) { EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0); }},
        {"an unanswered query",
         {.answers = ".."},
         [](auto& control) { EXPECT_EQ(Call(control, &I::GetSlit, 1), -1.0); }},
        {"an unanswered poll",
         {.answers = ".o160\r..o.."},
         [](auto& control) { Call(control, &I::put_Wavelength, 1303.0); }},
        {"an initialising command whose write failed",
         {.answers = "F", .writes = false},
         [](auto& control) { EXPECT_EQ(Call(control, &I::InitJYSerial), 0); }},
    };
    for (const auto& [name, before, exchange] : cases) {
        SCOPED_TRACE(name);
        const auto control = CreateAwake();
        script = before;
        exchange(control);
        script = {.answers = "F.o.o160\r"};
        EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
        EXPECT_EQ(TakeNotes(), kProbe + kInitialise);
        EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
    }
}

// Once the line has found its device gone, the process no longer takes the spectrograph for
// ready: the next Init, a new object beside the one that found it, and a new object once all have
// gone open the port again and run the handshake, which wakes the spectrograph that is back.
TEST_F(HandshakeTest, RunsTheHandshakeAgainOnceTheLineHasFoundItsDeviceGone) {
    com::Ptr<I> control;
    const std::pair<const char*, std::function<VARIANT_BOOL()>> ways[] = {
        {"Init", [&] { return Call(control, &I::Init); }},
        {"a new object beside it", [&] { return Call(Create(), &I::Init); }},
        {"a new object after all",
         [&] {
             control.Reset();
             control = Create();
             return Call(control, &I::Init);
         }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        control = CreateAwake();
        script = {.gone = true};
        EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
        TakeNotes();
        script = {.answers = "F.o"};
        EXPECT_EQ(way(), 1);
        EXPECT_EQ(TakeNotes(), "close open(COM1,19200) " + kProbe + kInitialise);
        script = {.answers = ".o160\r."};
        EXPECT_EQ(Call(control, &I::get_Wavelength), 1303.0);
        control.Reset();
    }
}

// A handshake that opens the port anew, while another thread's query waits for the look before
// its command, for its acknowledgement or for its line: the port is opened anew only once the
// query has ended, since that resets what the line knows of its exchange.
TEST_F(HandshakeTest, OpensThePortAnewOnlyBetweenTheExchangesOfOtherThreads) {
    for (const long holdAt : {1L, 5000L, 300L}) {
        SCOPED_TRACE(holdAt);
        test::WriteSettings("JobinYvon", {{"Port", "COM1"}});
        const auto control = CreateAwake();
        test::WriteSettings("JobinYvon", {{"Port", "COM2"}});
        TakeNotes();
        ResetEvent(reading.get());
        ResetEvent(closed.get());
        script = {.answers = ".o160\r.F.o", .holdAt = holdAt};
        auto otherThread = std::async(std::launch::async, [] {
            const com::Apartment apartment;
            return Call(Create(), &I::get_Wavelength);
        });
        EXPECT_EQ(WaitForSingleObject(reading.get(), 10 * kHold), WAIT_OBJECT_0);
        EXPECT_EQ(Call(control, &I::InitJYSerial), 1);
        EXPECT_EQ(otherThread.get(), 1303.0);
        const std::string notes = TakeNotes();
        EXPECT_EQ(notes.find("close"), notes.find("read1 ", notes.find("<0D>")) + 6) << notes;
    }
}

}  // namespace
