#include "tools/resource.h"
#include "tools/zeph_tools.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephTools, ZephTools>({"ZephTools", ControlInfo{IDB_ZEPHTOOLS}}),
    };
    static const Server server{"KorvexTools", classes};
    return server;
}
