#include "pid/resource.h"
#include "pid/zeph_pid.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephPID, ZephPID>({"ZephPID", ControlInfo{IDB_ZEPHPID}}),
    };
    static const Server server{"KorvexPID", classes};
    return server;
}
