#include "port/resource.h"
#include "port/zeph_port.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephPort, ZephPort>({"ZephPort", ControlInfo{IDB_ZEPHPORT}}),
    };
    static const Server server{"KorvexPort", classes};
    return server;
}
