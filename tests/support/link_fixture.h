#pragma once

#include "idl/KorvexController.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_device.h"

namespace test {

// A link that has started up against a scripted box.
class LinkFixture : public Fixture {
protected:
    LinkFixture() {
        WriteSettings("COMMUNICATION32", {{"EnableLogging", "True"}});
        box.ExpectStartUp();
        link = com::Create<Controller, IController>();
    }

    ScriptedBox box;
    com::Ptr<IController> link;
};

}  // namespace test
