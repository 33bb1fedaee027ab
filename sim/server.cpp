#include "sim/classes.h"

const com::Server& com::ThisServer() {
    // clang-format off
    static const ClassEntry classes[] = {
        sim::AuxReadingsClass(),
        sim::DetectorFrontEndClass(),
        sim::LightPathFlagClass(),
        sim::MathServerClass(),
        sim::NumberListClass(),
        sim::ProgressWindowClass(),
        sim::SettingsStoreClass(),
        sim::SpectraWorkspaceClass(),
        sim::StationClass(),
        sim::StatusWindowClass(),
        sim::StepperServerClass(),
    };
    // clang-format on
    static const Server server{"KorvexSim", classes};
    return server;
}
