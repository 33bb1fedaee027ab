#pragma once

#include "idl/KorvexSpectrograph.h"
#include "tests/support/fixture.h"

namespace test {

class JobinYvonFixture : public Fixture {
protected:
    using I = IJobinYvonController;

    static com::Ptr<I> Create() { return com::Create<JobinYvonController, I>(); }
};

}  // namespace test
