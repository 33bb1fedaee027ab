#include "telescope/resource.h"
#include "telescope/telescope.h"
#include "telescope/zeph_optimize.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CTelescope, Telescope>({"Telescope", ControlInfo{IDB_TELESCOPE}}),
        Row<CZephOptimize, ZephOptimize>(
            {"ZephOptimize", ControlInfo{IDB_ZEPHOPTIMIZE, kInsertable}}),
    };
    static const Server server{"KorvexTelescope", classes};
    return server;
}
