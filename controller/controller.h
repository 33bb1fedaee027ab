#pragma once

#include "clib/com/control.h"
#include "controller/commands.h"
#include "controller/controller_com.h"
#include "controller/lock_handles.h"
#include "idl/KorvexController.h"

class CController : public com::Control<IController> {
public:
    CController() { link_.Init(); }

    STDMETHODIMP AbortScan() override {
        return com::Guard([&] { link_.AbortScan(); });
    }
    STDMETHODIMP Busy(long* lResult) override {
        return com::Return(lResult, [&] { return link_.Busy(); });
    }
    STDMETHODIMP Clear() override {
        return com::Guard([&] { link_.Clear(); });
    }
    STDMETHODIMP get_Protocol(long* pVal) override { return com::ReturnValue(pVal, 1); }
    STDMETHODIMP put_Protocol(long) override { return S_OK; }
    STDMETHODIMP IsEmpty(long* lResult) override { return com::ReturnValue(lResult, false); }
    STDMETHODIMP IsScanReady(long* lResult) override {
        return com::Return(lResult, [&] { return link_.IsScanReady(); });
    }
    STDMETHODIMP Receive(long lTimeout, BSTR* szBuffer) override {
        return com::Return(szBuffer, [&] { return link_.Receive(lTimeout); });
    }
    STDMETHODIMP ReceiveChar(int iTimeout, long* lResult) override {
        return com::Return(lResult, [&] { return link_.ReceiveChar(iTimeout); });
    }
    STDMETHODIMP Send(BSTR szText, long lEchoMode) override {
        return com::Guard([&] { link_.Send(text::Narrow(szText), lEchoMode != 0); });
    }
    STDMETHODIMP State(long* lState) override {
        return com::Return(lState, [&] { return link_.State(); });
    }
    STDMETHODIMP WaitReady(long* lResult) override {
        return com::Return(lResult, [&] { return link_.WaitReady(); });
    }
    STDMETHODIMP SendWaitReply(BSTR szText, long lTimeout, BSTR* szReply) override {
        return com::Return(szReply,
                           [&] { return link_.SendWaitReply(text::Narrow(szText), lTimeout); });
    }
    STDMETHODIMP Init(long* bResult) override { return com::ReturnValue(bResult, true); }
    STDMETHODIMP Test(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult, [&] { return IsControllerCommand(text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP Dispatch(BSTR szCmdLine, long* bResult) override {
        return com::Return(bResult,
                           [&] { return RunControllerCommand(link_, text::Narrow(szCmdLine)); });
    }
    STDMETHODIMP Stop(long* bResult) override {
        return com::Return(bResult, [&] {
            link_.Stop();
            return true;
        });
    }
    STDMETHODIMP SendWaitMultiline(BSTR szCmd, int iTimeout, BSTR* szAnswer) override {
        return com::Return(szAnswer,
                           [&] { return link_.SendWaitMultiline(text::Narrow(szCmd), iTimeout); });
    }
    STDMETHODIMP ShowTerminalControl() override {
        return com::Guard([&] { link_.ShowTerminalControl(); });
    }
    STDMETHODIMP ForceInit() override {
        return com::Guard([&] { link_.ForceInit(); });
    }
    STDMETHODIMP SetCommProperties(BSTR szDevice, int iBaudrate, long* bResult) override {
        return com::Return(
            bResult, [&] { return link_.SetCommProperties(text::Narrow(szDevice), iBaudrate); });
    }
    STDMETHODIMP SendBlock(int iSize, int* iData, long* bResult) override {
        return com::Return(bResult, [&] {
            return iData != nullptr && iSize >= 0 && link_.SendBlock({iData, iData + iSize});
        });
    }
    STDMETHODIMP ReceiveBlock(int iMaxSize, int* iData, int iTimeout, long* bResult) override {
        return com::Return(bResult, [&] {
            return iData != nullptr && iMaxSize >= 0 &&
                   link_.ReceiveBlock({iData, iData + iMaxSize}, iTimeout);
        });
    }
    STDMETHODIMP RequestLock(int* iHandle) override {
        return com::Return(iHandle, RequestLinkLock);
    }
    STDMETHODIMP ReleaseLock(int iHandle) override {
        return com::Guard([&] { ReleaseLinkLock(iHandle); });
    }

    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        const bool movesBlock = member == kSendBlockId || member == kReceiveBlockId;
        if (movesBlock && !PassesArray(parameters)) return DISP_E_TYPEMISMATCH;
        return Control::Invoke(member, iid, locale, flags, parameters, result, exception,
                               badArgument);
    }

private:
    static constexpr DISPID kSendBlockId = 21;
    static constexpr DISPID kReceiveBlockId = 22;

    // Any other second argument would be converted into one temporary int, which a block overruns.
    static bool PassesArray(const DISPPARAMS* parameters) {
        return parameters != nullptr && parameters->cNamedArgs == 0 && parameters->cArgs >= 2 &&
               parameters->rgvarg[parameters->cArgs - 2].vt == (VT_BYREF | VT_INT);
    }

    CControllerCom link_;
};
