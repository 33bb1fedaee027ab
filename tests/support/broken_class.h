#pragma once

#include "tests/support/substitute_class.h"

namespace test {

// While this lives, creating the class on this thread fails with the code. For the classes of our
// own servers; sim::Fail does the same for the stand-ins.
class BrokenClass : SubstituteClass {
public:
    explicit BrokenClass(REFCLSID clsid, HRESULT code = REGDB_E_CLASSNOTREG)
        : SubstituteClass(clsid, [code]() -> com::Ptr<IUnknown> { com::Raise(code); }) {}
};

}  // namespace test
