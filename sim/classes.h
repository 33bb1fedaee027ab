// The rows of KorvexSim's class table. Each is defined beside its class.
#pragma once

#include "clib/com/server.h"
#include "idl/KorvexSim.h"

namespace sim {

template <class Class, class CoClass>
com::ClassEntry StandInRow(const char* name) {
    return com::Row<Class, CoClass>({.name = name, .threadingModel = "Both"});
}

com::ClassEntry AuxReadingsClass();
com::ClassEntry DetectorFrontEndClass();
com::ClassEntry LightPathFlagClass();
com::ClassEntry MathServerClass();
com::ClassEntry NumberListClass();
com::ClassEntry ProgressWindowClass();
com::ClassEntry SettingsStoreClass();
com::ClassEntry SpectraWorkspaceClass();
com::ClassEntry StationClass();
com::ClassEntry StatusWindowClass();
com::ClassEntry StepperServerClass();

}  // namespace sim
