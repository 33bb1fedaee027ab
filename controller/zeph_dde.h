#pragma once

#include "clib/com/control.h"
#include "controller/dde_client.h"
#include "controller/dde_dialog.h"
#include "idl/KorvexController.h"

class CZephDDE : public com::Control<IZephDDE> {
public:
    STDMETHODIMP Connect(BSTR szServer, BSTR szTopic, long* bResult) override {
        return com::Return(bResult, [&] {
            return client_.Connect(text::Narrow(szServer), text::Narrow(szTopic));
        });
    }
    STDMETHODIMP Disconnect() override {
        return com::Guard([&] { client_.Disconnect(); });
    }
    STDMETHODIMP Poke(BSTR szService, BSTR szTopic, BSTR szItem, BSTR szData,
                      long* bResult) override {
        return com::Return(bResult, [&] {
            return client_.Poke(text::Narrow(szService), text::Narrow(szTopic),
                                text::Narrow(szItem), text::Narrow(szData));
        });
    }
    STDMETHODIMP PokeCurrent(BSTR szItem, BSTR szData, long* bResult) override {
        return com::Return(bResult, [&] {
            return client_.PokeCurrent(text::Narrow(szItem), text::Narrow(szData));
        });
    }
    STDMETHODIMP Terminate() override {
        return com::Guard([&] { client_.Uninitialize(); });
    }
    STDMETHODIMP Request(BSTR szService, BSTR szTopic, BSTR szItem, BSTR* szResult) override {
        return com::Return(szResult, [&] {
            return client_.Request(text::Narrow(szService), text::Narrow(szTopic),
                                   text::Narrow(szItem));
        });
    }
    STDMETHODIMP RequestCurrent(BSTR szItem, BSTR* szResult) override {
        return com::Return(szResult, [&] { return client_.RequestCurrent(text::Narrow(szItem)); });
    }
    STDMETHODIMP ShowDDE() override {
        return com::Guard([&] { dialog_.Show<CDDE>(); });
    }

private:
    CDDEClient client_;
    ui::PanelUser<CZephDDE> dialog_{DDEDialog, *this};
};
