#include "controller/terminal.h"

#include <richedit.h>

#include <algorithm>

#include "controller/resource.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriod = 1000;
constexpr int kLineTimeout = 100;
constexpr int kTwipsPerPoint = 20;
constexpr int kFontTwips = 10 * kTwipsPerPoint;
constexpr int kMaxFontTwips = yHeightCharPtsMost * kTwipsPerPoint;

}  // namespace

CTerminal::CTerminal() : Panel(IDD_TERMINAL), richEdit_(LoadLibraryA("riched20.dll")) {}

// The controls must go before the library that runs them.
CTerminal::~CTerminal() {
    Destroy();
}

void CTerminal::Exchange(ui::Fields& fields) {
    fields.Check(IDC_KEEP_COMMAND, keepLastCommand_);
    fields.Check(IDC_NO_EXTRA_CR, noExtraCarriageReturn_);
}

void CTerminal::OnInitDialog() {
    SetReplyFont(kFontTwips);
    StartTimer(kPollTimer, kPollPeriod);
}

// Enter in the command line arrives as a click on the default button.
void CTerminal::OnClick(int id) {
    switch (id) {
        case IDC_SEND:
            return OnSend();
        case IDC_CLEAR_QUEUE:
            return ClearQueue();
        case IDC_LARGER_FONT:
            return SetReplyFont(fontTwips_ * 2);
        case IDC_SMALLER_FONT:
            return SetReplyFont(fontTwips_ / 2);
    }
}

void CTerminal::OnActivate(bool active) {
    if (active) {
        StartTimer(kPollTimer, kPollPeriod);
    } else {
        StopTimer(kPollTimer);
    }
}

void CTerminal::OnTimer(UINT_PTR) {
    PollReplies();
}

void CTerminal::OnSend() {
    ReadFields();
    const ui::Item commandLine = ItemOf(IDC_COMMAND_LINE);
    Bound().Send(commandLine.Text() + (noExtraCarriageReturn_ ? "\r" : "\r\r"), true);
    ItemOf(IDC_REPLY_PANE).SetText("");
    PollReplies();
    if (!keepLastCommand_) commandLine.SetText("");
}

void CTerminal::PollReplies() {
    StopTimer(kPollTimer);
    const std::string lines = ReadWaitingLines();
    if (!lines.empty()) ItemOf(IDC_REPLY_PANE).SetText(lines);
    StartTimer(kPollTimer, kPollPeriod);
}

void CTerminal::ClearQueue() {
    ItemOf(IDC_REPLY_PANE).SetText('\n' + ReadWaitingLines());
}

std::string CTerminal::ReadWaitingLines() {
    std::string lines;
    for (std::string line; !(line = Bound().Receive(kLineTimeout)).empty();) lines += line + '\n';
    return lines;
}

void CTerminal::SetReplyFont(int twips) {
    fontTwips_ = std::clamp(twips, 1, kMaxFontTwips);
    CHARFORMATA format{
        .cbSize = sizeof format, .dwMask = CFM_FACE | CFM_SIZE, .yHeight = fontTwips_};
    std::string_view("Courier New").copy(format.szFaceName, LF_FACESIZE - 1);
    const ui::Item pane = ItemOf(IDC_REPLY_PANE);
    pane.Send(EM_SETCHARFORMAT, SCF_DEFAULT, &format);
    pane.Send(EM_SETCHARFORMAT, SCF_ALL, &format);
}
