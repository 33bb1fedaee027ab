#include "lift/resource.h"
#include "lift/zeph_lift.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephLift, ZephLift>({"ZephLift", ControlInfo{IDB_ZEPHLIFT}}),
    };
    static const Server server{"KorvexLift", classes};
    return server;
}
