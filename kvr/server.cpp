#include "kvr/resource.h"
#include "kvr/zeph_kvr.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephKVR, ZephKVR>({"ZephKVR", ControlInfo{IDB_ZEPHKVR, kInsertable}}),
    };
    static const Server server{"KorvexKVR", classes};
    return server;
}
