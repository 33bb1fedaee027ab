#include "sim/journal.h"

#include <map>
#include <optional>

#include "clib/text.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

struct Disturbance {
    When when;
    HRESULT code = S_OK;
    bool refuse = false;
    std::function<void()> action;
};

std::optional<std::vector<std::string>> journal;
std::map<std::string, Disturbance> disturbances;
std::map<std::string, int> liveObjects;

void Disturb(const std::string& call, const Disturbance& disturbance) {
    const std::lock_guard lock(StateMutex());
    disturbances[call] = disturbance;
}

Disturbance Record(const std::string& call, const std::string& arguments) {
    const std::lock_guard lock(StateMutex());
    if (journal) journal->push_back(call + "(" + arguments + ")");
    const auto found = disturbances.find(call);
    if (found == disturbances.end()) return {};
    When& when = found->second.when;
    if (when.after > 0) {
        --when.after;
        return {};
    }
    if (when.times == 0) return {};
    --when.times;
    return found->second;
}

}  // namespace

std::recursive_mutex& StateMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void StartJournal() {
    const std::lock_guard lock(StateMutex());
    journal.emplace();
}

void StopJournal() {
    const std::lock_guard lock(StateMutex());
    journal.reset();
}

std::vector<std::string> Calls(const std::string& prefix) {
    const std::lock_guard lock(StateMutex());
    std::vector<std::string> calls;
    for (const std::string& call : journal.value_or(std::vector<std::string>())) {
        if (call.starts_with(prefix)) calls.push_back(call.substr(prefix.size()));
    }
    return calls;
}

void Fail(const std::string& call, HRESULT code, When when) {
    Disturb(call, {.when = when, .code = code});
}

void Refuse(const std::string& call, When when) {
    Disturb(call, {.when = when, .refuse = true});
}

void Before(const std::string& call, std::function<void()> action, When when) {
    Disturb(call, {.when = when, .action = std::move(action)});
}

void Restore(const std::string& call) {
    Disturb(call, {});
}

bool Note(const std::string& call, const std::string& arguments) {
    const Disturbance disturbance = Record(call, arguments);
    if (disturbance.action) disturbance.action();
    return SUCCEEDED(disturbance.code) && !disturbance.refuse;
}

int LiveObjects(const std::string& className) {
    const std::lock_guard lock(StateMutex());
    return liveObjects[className];
}

Reporter::Reporter(std::string className) : className_(std::move(className)) {
    Enter("Create");
    const std::lock_guard lock(StateMutex());
    ++liveObjects[className_];
}

Reporter::~Reporter() {
    const std::lock_guard lock(StateMutex());
    --liveObjects[className_];
}

std::string Reporter::Print(long value) {
    return text::Format("%ld", value);
}

std::string Reporter::Print(double value) {
    return text::Format("%.15g", value);
}

std::string Reporter::Print(BSTR value) {
    return text::Narrow(value);
}

bool Reporter::Report(const char* method, const std::string& arguments) const {
    const Disturbance disturbance = Record(className_ + "." + method, arguments);
    if (disturbance.action) disturbance.action();
    com::Check(disturbance.code);
    return !disturbance.refuse;
}

}  // namespace sim
