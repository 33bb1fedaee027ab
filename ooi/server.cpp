#include "ooi/ooi_spec.h"
#include "ooi/resource.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<COOISpec, OOISpec>({"OOISpec", ControlInfo{IDB_OOISPEC}}),
    };
    static const Server server{"KorvexOOI", classes};
    return server;
}
