// What every test includes.
#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>

#include "clib/com/boundary.h"
#include "clib/com/call.h"
#include "clib/com/create.h"
#include "sim/journal.h"
#include "sim/settings.h"
#include "tests/support/operator.h"
#include "tests/support/window.h"

using com::Call;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace test {

// Derive from this, so that an unexpected message box fails the test instead of hanging it.
class Fixture : public testing::Test {
protected:
    Operator user;
};

void WriteSettings(const std::string& section,
                   std::initializer_list<std::pair<std::string, std::string>> values);

// The content of a file in the host's folder, with bare line feeds; nothing when it is missing.
std::optional<std::string> ReadHostFile(const std::string& name);

// The code with which an action fails; S_OK when it does not.
template <class Action>
HRESULT FailureOf(Action action) {
    return com::Guard(action);
}

// The bytes in use in all heaps of the process.
size_t HeapInUse();

// Pumps messages until the condition holds; false when it still does not after a generous time.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace test
