#include "spectrograph/wake_up.h"

#include <optional>

namespace {

// What the spectrograph answers to a blank.
constexpr char kJustSwitchedOn = '*';
constexpr char kAwaitingStart = 'B';
constexpr char kInCommandMode = 'F';

constexpr char kAttention = '\xF7';
constexpr char kAttentive = '=';
constexpr char kStarted = '*';

constexpr int kAttempts = 3;
constexpr int kProbeTries = 3;
constexpr int kStartChecks = 4;

constexpr DWORD kLongPause = 700;
constexpr DWORD kShortPause = 500;
constexpr int kAnswerTimeout = 500;

SerialLine::Heard AnswerAfter(DWORD pause, SerialLine& line) {
    Sleep(pause);
    return line.ReadChar(kAnswerTimeout);
}

// Sends blanks until the spectrograph names its state. Each blank costs a try and a stray answer
// one more, as does one that the line reported damaged; an answer that leaves no try over does not
// count. A spectrograph whose line has gone cannot answer.
std::optional<char> Probe(SerialLine& line) {
    line.ClearBuffers();
    for (int tries = kProbeTries; tries >= 0;) {
        line.Send(" ");
        const SerialLine::Heard answer = AnswerAfter(kLongPause, line);
        --tries;
        if (answer.Is(kJustSwitchedOn) || answer.Is(kAwaitingStart) || answer.Is(kInCommandMode)) {
            return tries > 0 ? std::optional(answer.byte) : std::nullopt;
        }
        if (answer.kind == SerialLine::Heard::kGone) return std::nullopt;
        if (answer.IsSilence()) continue;
        if (--tries >= 0) line.ClearBuffers();
    }
    return std::nullopt;
}

bool GetAttention(SerialLine& line) {
    Sleep(kLongPause);
    line.Read(kAnswerTimeout);  // the rest of the greeting
    line.SendChar(kAttention);
    return AnswerAfter(kShortPause, line).Is(kAttentive);
}

// Other bytes may come before the sign of the start, but none that the line reported damaged: the
// sign that follows such a one may be the very byte that the driver flagged.
bool StartCommandMode(SerialLine& line) {
    line.Send("O");
    line.Send("2000");
    line.SendChar('\0');
    for (int check = 0; check < kStartChecks; ++check) {
        const SerialLine::Heard answer = AnswerAfter(kShortPause, line);
        if (answer.kind == SerialLine::Heard::kLineError ||
            answer.kind == SerialLine::Heard::kGone) {
            return false;
        }
        if (!answer.Is(kStarted)) continue;
        line.ClearBuffers();
        return true;
    }
    return false;
}

}  // namespace

bool WakeUp(SerialLine& line) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<char> state = Probe(line);
        if (!state) return false;
        if (state == kInCommandMode) return true;
        if (state == kJustSwitchedOn && !GetAttention(line)) continue;
        if (StartCommandMode(line)) return true;
    }
    return false;
}
