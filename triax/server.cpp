#include "triax/resource.h"
#include "triax/zeph_triax.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephTriax, ZephTriax>({"ZephTriax", ControlInfo{IDB_ZEPHTRIAX}}),
    };
    static const Server server{"KorvexTriax", classes};
    return server;
}
