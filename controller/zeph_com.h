#pragma once

#include "clib/com/control.h"
#include "controller/comm.h"
#include "idl/KorvexController.h"

// A plain serial port of the caller's own. The settings take effect at the next Open.
class CZephCom : public com::Control<IZephCom>, public IZephComLine {
public:
    STDMETHODIMP get_Baud(int* pVal) override { return com::ReturnValue(pVal, baud_); }
    STDMETHODIMP put_Baud(int newVal) override {
        return com::Guard([&] { baud_ = newVal; });
    }
    STDMETHODIMP get_Port(BSTR* pVal) override { return com::ReturnValue(pVal, portName_); }
    STDMETHODIMP put_Port(BSTR newVal) override {
        return com::Guard([&] { portName_ = text::Narrow(newVal); });
    }
    STDMETHODIMP get_CTSRTS(VARIANT_BOOL* pVal) override {
        return com::ReturnValue(pVal, handshake_);
    }
    STDMETHODIMP put_CTSRTS(VARIANT_BOOL newVal) override {
        return com::Guard([&] { handshake_ = newVal != 0; });
    }
    STDMETHODIMP SendWaitReply(BSTR szCommand, int iTimeout, BSTR* szAnswer) override {
        return com::Return(szAnswer, [&] {
            return port_.SendEcho(text::Narrow(szCommand)) ? ReadLine(iTimeout) : "";
        });
    }
    STDMETHODIMP Read(int iTimeout, BSTR* szAnswer) override {
        return com::Return(szAnswer, [&] { return ReadLine(iTimeout); });
    }
    STDMETHODIMP Send(BSTR szCommand, VARIANT_BOOL bEcho, VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return Write(text::Narrow(szCommand), bEcho != 0); });
    }
    STDMETHODIMP Close() override {
        return com::Guard([&] { port_.Close(); });
    }
    STDMETHODIMP Open(VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return port_.Open(portName_, baud_, handshake_); });
    }
    // The byte that came is handed on, also when the line reported an error with it; without
    // one the result keeps the caller's value.
    STDMETHODIMP ReadChar(long lTimeout, char* cResult) override {
        if (cResult == nullptr) return E_POINTER;
        return com::Guard([&] {
            char byte = '\0';
            if (port_.ReadBlock({&byte, 1}, lTimeout).count == 1) *cResult = byte;
        });
    }
    // Tells by its code what it heard, so that no caller has to guess it from the result or from
    // the time that the read took. The result is written only with a byte.
    STDMETHODIMP ReadHeard(long lTimeout, char* cResult) override {
        if (cResult == nullptr) return E_POINTER;
        HRESULT heard = S_OK;
        const HRESULT failure = com::Guard([&] { heard = Hear(lTimeout, *cResult); });
        return FAILED(failure) ? failure : heard;
    }
    STDMETHODIMP ClearBuffers() override {
        return com::Guard([&] { port_.Clear(); });
    }
    STDMETHODIMP SendChar(char cData, VARIANT_BOOL bEcho, VARIANT_BOOL* bResult) override {
        return com::Return(bResult, [&] { return Write({cData}, bEcho != 0); });
    }

protected:
    IUnknown* FindInterface(REFIID iid) {
        if (iid == __uuidof(IZephComLine)) return static_cast<IZephComLine*>(this);
        return com::Control<IZephCom>::FindInterface(iid);
    }

private:
    bool Write(const std::string& bytes, bool echo) {
        return echo ? port_.SendEcho(bytes) : port_.WriteString(bytes);
    }

    // A byte that came with a line error is dropped, and so is all that came before the error
    // was found and waits still: the driver reports the error with the byte that follows the
    // damage, which may stand where another byte was lost, and a look that finds it leaves that
    // byte queued, where the next read would take it as whole. That look may have been any
    // member's, a write's or a line read's as well as this read's own. A port that is not open
    // hears nothing, as the caller closed it or never opened it; only a device that has gone, or
    // that refused the read, cannot be read.
    HRESULT Hear(long timeout, char& result) {
        char byte = '\0';
        const CComm::Block block = port_.ReadBlock({&byte, 1}, timeout);
        if (port_.TakeLineError() || block.heard == CComm::Heard::kLineError) {
            port_.DropInput();
            return ZEPHCOM_E_LINEERROR;
        }
        switch (block.heard) {
            case CComm::Heard::kAll:
                result = byte;
                return S_OK;
            case CComm::Heard::kSilence:
                return S_FALSE;
            default:
                return port_.IsOpen() || port_.IsLost() ? ZEPHCOM_E_UNREADABLE : S_FALSE;
        }
    }

    std::string ReadLine(int timeout) {
        std::string line;
        port_.ReadLine(line, timeout);
        return line;
    }

    CComm port_{"ZephCom", 57};  // what readers of the log know these ports by
    std::string portName_ = "COM1";
    int baud_ = 9600;
    bool handshake_ = false;
};
