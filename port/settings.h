// What the port and its dialog both read from the settings.
#pragma once

#include "clib/ini_helper.h"
#include "clib/text.h"

inline constexpr char kOutPortSection[] = "OutPort";

inline std::string BitKey(int bit, const char* property) {
    return text::Format("PortBit%d%s", bit, property);
}

inline std::string BitName(CIniHelper& settings, int bit) {
    return settings.GetText(BitKey(bit, "Name"), "");
}
