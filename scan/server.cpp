#include "scan/resource.h"
#include "scan/zeph_ilvon_fixed.h"
#include "scan/zeph_scan.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephScan, ZephScan>({"ZephScan", ControlInfo{IDB_ZEPHSCAN}}),
        Row<CZephIlvonFixed, ZephIlvonFixed>(
            {"ZephIlvonFixed", ControlInfo{IDB_ZEPHILVONFIXED, kInsertable}}),
    };
    static const Server server{"KorvexIlvon", classes};
    return server;
}
