#pragma once

#include "clib/ui/shared_panel.h"
#include "controller/dde_client.h"

class CZephDDE;

// Lets the operator poke and request by hand, through a client of its own.
class CDDE : public ui::Panel<CZephDDE> {
public:
    CDDE();

private:
    void Exchange(ui::Fields& fields) override;
    void OnClick(int id) override;

    void OnPoke();
    void OnRequest();

    CDDEClient client_;
    std::string server_;
    std::string topic_;
    std::string item_;
    std::string content_;
};

inline ui::SharedPanel<CZephDDE> DDEDialog;
