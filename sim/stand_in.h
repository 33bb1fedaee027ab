#pragma once

#include <mutex>
#include <string>

#include "clib/com/object.h"

namespace sim {

// Guards the state of all stand-ins, which any thread may call.
std::recursive_mutex& StateMutex();

inline VARIANT_BOOL AsVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Enters an object's creation and calls in the journal, and applies what a test has asked for.
class Reporter {
public:
    explicit Reporter(std::string className);
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;
    ~Reporter();

    // False when the call is to be refused; raises when it is to fail.
    template <class... Arguments>
    bool Enter(const char* method, const Arguments&... arguments) const {
        std::string list;
        ((list += ", " + Print(arguments)), ...);
        return Report(method, list.erase(0, 2));
    }

private:
    static std::string Print(long value);
    static std::string Print(double value);
    static std::string Print(BSTR value);

    bool Report(const char* method, const std::string& arguments) const;

    std::string className_;
};

template <class... Interfaces>
class StandIn : public com::Object<Interfaces...> {
protected:
    explicit StandIn(const char* className) : reporter_(className) {}

    // Serves a method without a result; the arguments are those that the journal shows.
    template <class Action, class... Arguments>
    HRESULT Serve(const char* method, Action action, const Arguments&... arguments) {
        return com::Guard([&] {
            if (!reporter_.Enter(method, arguments...)) return;
            const std::lock_guard lock(StateMutex());
            action();
        });
    }

    // Serves a method that only has to be seen.
    template <class... Arguments>
    HRESULT Note(const char* method, const Arguments&... arguments) {
        return Serve(
            method, [] {}, arguments...);
    }

    template <class Result, class Action, class... Arguments>
    HRESULT Answer(const char* method, Result* result, Action action,
                   const Arguments&... arguments) {
        return com::Return(result, [&] {
            if (!reporter_.Enter(method, arguments...)) return decltype(action()){};
            const std::lock_guard lock(StateMutex());
            return action();
        });
    }

private:
    Reporter reporter_;
};

}  // namespace sim
