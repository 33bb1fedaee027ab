#include "spectrograph/serial_line.h"

#include "clib/com/call.h"
#include "clib/text.h"

namespace {

constexpr VARIANT_BOOL kNoEcho = VARIANT_FALSE;

}  // namespace

bool SerialLine::Open(const std::string& name, int baud) {
    if (open_ && text::EqualsNoCase(Call(port_, &IZephCom::get_Port), name) &&
        Call(port_, &IZephCom::get_Baud) == baud) {
        return true;
    }
    Close();
    Call(port_, &IZephCom::put_Port, name);
    Call(port_, &IZephCom::put_Baud, baud);
    open_ = Call(port_, &IZephCom::Open) != 0;
    return open_;
}

void SerialLine::Close() {
    open_ = false;
    Call(port_, &IZephCom::Close);
}

void SerialLine::ClearBuffers() {
    Call(port_, &IZephCom::ClearBuffers);
}

void SerialLine::Send(const std::string& text) {
    Call(port_, &IZephCom::Send, text, kNoEcho);
}

bool SerialLine::SendChar(char byte) {
    return Call(port_, &IZephCom::SendChar, byte, kNoEcho) != 0;
}

std::string SerialLine::Read(int timeout) {
    return Call(port_, &IZephCom::Read, timeout);
}

char SerialLine::ReadChar(int timeout) {
    char byte = kSilence;
    Call(port_, &IZephCom::ReadChar, timeout, &byte);
    return byte;
}
