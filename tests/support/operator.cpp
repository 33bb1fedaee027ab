#include "tests/support/operator.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include "clib/com/boundary.h"

namespace test {
namespace {

constexpr int kBoxIconId = stc1;
constexpr int kBoxTextId = 0xFFFF;

Operator* onDuty = nullptr;

bool IsMessageBox(HWND window) {
    const HWND icon = GetDlgItem(window, kBoxIconId);
    return icon != nullptr && (GetWindowLongA(icon, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

bool Offers(const Window& box, int button) {
    return IsWindowVisible(GetDlgItem(box.Handle(), button));
}

UINT StyleOf(const Window& box) {
    UINT style = Offers(box, IDYES) ? MB_YESNO : Offers(box, IDCANCEL) ? MB_OKCANCEL : MB_OK;
    const std::pair<LPCSTR, UINT> icons[] = {{IDI_ERROR, MB_ICONERROR},
                                             {IDI_QUESTION, MB_ICONQUESTION},
                                             {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                             {IDI_INFORMATION, MB_ICONINFORMATION}};
    const auto shown = reinterpret_cast<HICON>(box[kBoxIconId].Send(STM_GETICON));
    for (const auto& [icon, flag] : icons) {
        if (shown == LoadIconA(nullptr, icon)) style |= flag;
    }
    return style;
}

}  // namespace

// A thread timer ticks inside every modal loop, however deeply they are nested.
Operator::Operator() : timer_(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Look)) {
    onDuty = this;
}

Operator::~Operator() {
    KillTimer(nullptr, timer_);
    onDuty = nullptr;
    for (const auto& [box, meanwhile] : boxes_) ADD_FAILURE() << "no message box: " << box.text;
    for (const auto& [caption, action] : dialogs_) ADD_FAILURE() << "no dialog: " << caption;
}

void Operator::Expect(const Box& box, std::function<void()> meanwhile) {
    boxes_.emplace_back(box, std::move(meanwhile));
}

void Operator::ExpectDialog(const std::string& caption, std::function<void(const Window&)> action) {
    dialogs_.emplace_back(caption, std::move(action));
}

void CALLBACK Operator::Look(HWND, UINT, UINT_PTR, DWORD) {
    if (onDuty == nullptr) return;
    for (const HWND window : ThreadWindows()) {
        if (!IsWindowVisible(window) || !onDuty->atWork_.insert(window).second) continue;
        EXPECT_EQ(S_OK, com::Guard([&] {
                      IsMessageBox(window) ? onDuty->AnswerBox(Window(window))
                                           : onDuty->WorkDialog(Window(window));
                  }));
        onDuty->atWork_.erase(window);
    }
}

void Operator::AnswerBox(const Window& box) {
    const std::string text = box[kBoxTextId].Text();
    if (boxes_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text;
        EndDialog(box.Handle(), Offers(box, IDNO) ? IDNO : IDCANCEL);
        return;
    }
    const auto [expected, meanwhile] = boxes_.front();
    boxes_.pop_front();
    EXPECT_EQ(text, expected.text);
    EXPECT_EQ(ui::Item(box.Handle()).Text(), expected.caption) << text;
    EXPECT_EQ(StyleOf(box), expected.style) << text;
    if (meanwhile) meanwhile();
    EndDialog(box.Handle(), expected.answer);
}

void Operator::WorkDialog(const Window& dialog) {
    if (dialogs_.empty() || ui::Item(dialog.Handle()).Text() != dialogs_.front().first) return;
    const auto [caption, action] = dialogs_.front();
    dialogs_.pop_front();
    action(dialog);
    if (!dialog.IsVisible()) return;
    ADD_FAILURE() << "the dialog stayed open: " << caption;
    EndDialog(dialog.Handle(), IDCANCEL);
}

}  // namespace test
