#include "controller/controller.h"
#include "controller/resource.h"
#include "controller/zeph_com.h"
#include "controller/zeph_dde.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CController, Controller>({"Controller", ControlInfo{IDB_CONTROLLER}}),
        Row<CZephCom, ZephCom>({"ZephCom", ControlInfo{IDB_ZEPHCOM, kInsertable}}),
        Row<CZephDDE, ZephDDE>({"ZephDDE", ControlInfo{IDB_ZEPHDDE, kInsertable}}),
    };
    static const Server server{"KorvexController", classes};
    return server;
}
