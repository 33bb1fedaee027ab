// A server describes itself with one table; exports, factories and registration follow from it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "clib/com/instance.h"

namespace com {

inline constexpr bool kInsertable = true;

struct ControlInfo {
    int toolboxBitmap;        // the resource id
    bool insertable = false;  // the other controls are invisible at run time
    const char* designTextPrefix = "ATL 3.0 : ";

    DWORD MiscStatus() const;
};

struct ClassInfo {
    const char* name;
    std::optional<ControlInfo> control;
    const char* progId = nullptr;           // "<server>.<name>" unless given
    const char* versionedProgId = nullptr;  // "<progId>.1" unless given
    const char* threadingModel = "Apartment";
};

struct ClassEntry {
    const CLSID& clsid;
    Ptr<IUnknown> (*instantiate)(const ClassEntry& entry, IUnknown* outer);
    ClassInfo info;

    std::string Description() const { return std::string(info.name) + " Class"; }
};

struct Server {
    const char* name;
    std::span<const ClassEntry> classes;
};

// Each server defines this in its server.cpp.
const Server& ThisServer();

// One row of the table: the C++ class, the IDL's coclass, and what the registry says of it.
template <class Class, class CoClass>
ClassEntry Row(const ClassInfo& info) {
    const auto instantiate = [](const ClassEntry& entry, IUnknown* outer) {
        return Instance<Class>::Make(outer, [&]([[maybe_unused]] Class& object) {
            if constexpr (requires { object.BecomeControl(entry); }) object.BecomeControl(entry);
        });
    };
    return {__uuidof(CoClass), instantiate, info};
}

}  // namespace com
