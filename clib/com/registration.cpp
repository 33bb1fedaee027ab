#include "clib/com/registration.h"

#include <array>

#include "clib/com/dispatcher.h"
#include "clib/com/handle.h"
#include "clib/module_dir.h"
#include "clib/text.h"

namespace com {
namespace {

struct ClassKeys {
    std::wstring clsid;
    std::wstring classKey;
    std::wstring progId;
    std::wstring versionedProgId;
};

void CheckStatus(LSTATUS status) {
    Check(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
}

std::wstring GuidText(REFGUID guid) {
    std::array<wchar_t, 39> buffer{};
    StringFromGUID2(guid, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

RegistryKey MakeKey(const std::wstring& path) {
    HKEY key = nullptr;
    CheckStatus(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &key, nullptr));
    return RegistryKey(key);
}

void Write(const std::wstring& path, const std::wstring& value, const wchar_t* name = nullptr) {
    CheckStatus(RegSetValueExW(MakeKey(path).get(), name, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

void Remove(const std::wstring& path) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    if (status != ERROR_FILE_NOT_FOUND) CheckStatus(status);
}

ClassKeys KeysOf(const Server& server, const ClassEntry& entry) {
    const ClassInfo& info = entry.info;
    const std::string progId =
        info.progId ? info.progId : server.name + ("." + std::string(info.name));
    const std::string versioned = info.versionedProgId ? info.versionedProgId : progId + ".1";
    const std::wstring clsid = GuidText(entry.clsid);
    return {clsid, L"CLSID\\" + clsid, text::Widen(progId), text::Widen(versioned)};
}

TLIBATTR AttributesOf(const Ptr<ITypeLib>& library) {
    TLIBATTR* lent = nullptr;
    Check(library->GetLibAttr(&lent));
    const TLIBATTR attributes = *lent;
    library->ReleaseTLibAttr(lent);
    return attributes;
}

void RegisterControl(const std::wstring& classKey, const ControlInfo& control) {
    MakeKey(classKey + L"\\Control");
    if (control.insertable) MakeKey(classKey + L"\\Insertable");
    Write(classKey + L"\\ToolboxBitmap32",
          ThisModulePath() + L", " + std::to_wstring(control.toolboxBitmap));

    // The status of aspect 1 stands as a value and as a subkey; OLE itself reads the subkey.
    const std::wstring status = std::to_wstring(control.MiscStatus());
    Write(classKey + L"\\MiscStatus", L"0");
    Write(classKey + L"\\MiscStatus", status, L"1");
    Write(classKey + L"\\MiscStatus\\1", status);
}

void RegisterClassEntry(const ClassKeys& keys, const ClassEntry& entry, REFGUID library) {
    const std::wstring description = text::Widen(entry.Description());
    for (const std::wstring& progId : {keys.versionedProgId, keys.progId}) {
        Write(progId, description);
        Write(progId + L"\\CLSID", keys.clsid);
    }
    Write(keys.progId + L"\\CurVer", keys.versionedProgId);

    const std::wstring& key = keys.classKey;
    Remove(key);
    Write(key, description);
    Write(key + L"\\ProgID", keys.versionedProgId);
    Write(key + L"\\VersionIndependentProgID", keys.progId);
    MakeKey(key + L"\\Programmable");
    Write(key + L"\\InprocServer32", ThisModulePath());
    Write(key + L"\\InprocServer32", text::Widen(entry.info.threadingModel), L"ThreadingModel");
    Write(key + L"\\TypeLib", GuidText(library));
    Write(key + L"\\Version", L"1.0");
    if (entry.info.control) RegisterControl(key, *entry.info.control);
}

bool Exists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    return RegistryKey(key) != nullptr;
}

}  // namespace

void Register(const Server& server) {
    const Ptr<ITypeLib> library = LoadTypeLibrary();
    for (const ClassEntry& entry : server.classes) {
        RegisterClassEntry(KeysOf(server, entry), entry, AttributesOf(library).guid);
    }
    Check(RegisterTypeLib(library.Get(), ThisModulePath().data(), nullptr));
}

void Unregister(const Server& server) {
    for (const ClassEntry& entry : server.classes) {
        const ClassKeys keys = KeysOf(server, entry);
        Remove(keys.versionedProgId);
        Remove(keys.progId);
        Remove(keys.classKey);
    }
    const TLIBATTR library = AttributesOf(LoadTypeLibrary());
    if (Exists(L"TypeLib\\" + GuidText(library.guid))) {
        Check(UnRegisterTypeLib(library.guid, library.wMajorVerNum, library.wMinorVerNum,
                                library.lcid, library.syskind));
    }
}

}  // namespace com
