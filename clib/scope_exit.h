#pragma once

#include <utility>

// Runs a clean-up on every way out of a scope. A failure of the clean-up is dropped: it would
// otherwise end the process, or hide the failure that caused the exit.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() {
        try {
            action_();
        } catch (...) {
        }
    }

private:
    Action action_;
};
