#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "tests/support/window.h"

namespace test {

struct Box {
    std::string text;
    std::string caption;
    UINT style = MB_OK;  // the MB_ flags of buttons and icon
    int answer = IDOK;
};

// Sits in front of the test thread's screen. A message box that was not expected is dismissed and
// fails the test, and so does an expected box or dialog that never comes.
class Operator {
public:
    Operator();
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;
    ~Operator();

    // `meanwhile` runs while the box is up.
    void Expect(const Box& box, std::function<void()> meanwhile = {});

    // For a modal dialog; the action has to end it.
    void ExpectDialog(const std::string& caption, std::function<void(const Window&)> action);

private:
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD);
    void AnswerBox(const Window& box);
    void WorkDialog(const Window& dialog);

    UINT_PTR timer_;
    std::deque<std::pair<Box, std::function<void()>>> boxes_;
    std::deque<std::pair<std::string, std::function<void(const Window&)>>> dialogs_;
    std::set<HWND> atWork_;
};

}  // namespace test
