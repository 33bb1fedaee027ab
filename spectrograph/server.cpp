#include "spectrograph/jobin_yvon_controller.h"
#include "spectrograph/resource.h"
#include "spectrograph/zeph_spectrograph.h"

const com::Server& com::ThisServer() {
    static const ClassEntry classes[] = {
        Row<CZephSpectrograph, ZephSpectrograph>(
            {"ZephSpectrograph", ControlInfo{IDB_ZEPHSPECTROGRAPH}}),
        Row<CJobinYvonController, JobinYvonController>({
            .name = "JobinYvonController",
            .control = ControlInfo{.toolboxBitmap = IDB_JOBINYVONCONTROLLER,
                                   .designTextPrefix = "ATL 7.0 : "},
            // In full it would be longer than the 39 characters that a ProgID may have.
            .versionedProgId = "KorvexSpectrograph.JobinYvonControll.1",
        }),
    };
    static const Server server{"KorvexSpectrograph", classes};
    return server;
}
