#include "joystick/resource.h"
#include "joystick/zeph_joystick.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephJoystick, ZephJoystick>({"ZephJoystick", ControlInfo{IDB_ZEPHJOYSTICK}}),
    };
    static const Server server{"KorvexJoystick", classes};
    return server;
}
