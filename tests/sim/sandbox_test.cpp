#include <thread>

#include "clib/com/apartment.h"
#include "clib/module_dir.h"
#include "idl/Outside.h"
#include "sim/steppers.h"
#include "tests/support/fixture.h"

namespace {

TEST(Sandbox, GivesEachProcessItsOwnTemporaryFolder) {
    std::string folder(MAX_PATH, '\0');
    folder.resize(GetTempPathA(MAX_PATH, folder.data()));
    EXPECT_EQ(folder, GetModuleDir() + "temp\\");
}

TEST(StepperServer, MovesTheNamedMotorsForAnyThread) {
    test::WriteSettings("Steppers", {{"NSteppers", "2"}, {"Name2", "Lift"}, {"Name3", "Beyond"}});
    std::thread([] {
        const com::Apartment apartment;
        const auto server = com::Create<StepperServer, IStepperServer>();
        const long motor = Call(server, &IStepperServer::GetMotorNumber, "Lift");
        EXPECT_TRUE(Call(server, &IStepperServer::MoveAbsolute, motor, 100));
        EXPECT_TRUE(Call(server, &IStepperServer::MoveRelative, motor, -30));
        EXPECT_LT(Call(server, &IStepperServer::GetMotorNumber, "Beyond"), 0);
        EXPECT_FALSE(Call(server, &IStepperServer::MoveAbsolute, 3, 100));
    }).join();
    EXPECT_EQ(sim::GetMotor(2).position, 70);
}

}  // namespace
