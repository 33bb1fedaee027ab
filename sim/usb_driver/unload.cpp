// Linked into the stand-in of the USB driver, which the spectrometer server loads anew for each
// object and frees with it, as it would the real driver, which keeps nothing.
//
// The statically linked C++ runtime keeps two things when the library is unloaded:
// - a reserve that it sets aside at each load, so that an exception can still be thrown when memory
//   runs out: about 73 kB in the 64-bit build;
// - the thread-storage slot in which its thread library keeps a record of each thread, taken at the
//   first use and never given back. A process has little more than a thousand slots; a long run of
//   spectrometer objects would exhaust them, and the runtime then aborts.
// The library gives the reserve back in its last destructor, and the slots after the runtime has
// ended: on x86 the unwinder still takes the thread library's locks when it lets go of this
// library's frames, after every destructor.
#include <windows.h>

#include <atomic>

namespace __gnu_cxx {
void __freeres();  // the runtime's own: frees the reserve
}

namespace {

using TlsAllocFunction = DWORD(WINAPI*)();
using TlsFreeFunction = BOOL(WINAPI*)(DWORD);

// The slots that code of this library has taken and not given back, each as its index plus one, so
// that a record needs no constructor: the runtime takes its slots before any constructor has run.
// A slot beyond the record is kept for good, as it was before.
constexpr int kRecordedSlots = 16;
std::atomic<DWORD> takenSlots[kRecordedSlots];

// Marks a slot that the unload has given back already, so that a late TlsFree of the runtime does
// not free an index that the process may have handed to someone else since.
constexpr DWORD kGivenBack = 0x8000'0000;

template <class Function>
Function FromKernel(const char* name) noexcept {
    const FARPROC function = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

DWORD WINAPI RecordedTlsAlloc() {
    const DWORD index = FromKernel<TlsAllocFunction>("TlsAlloc")();
    if (index == TLS_OUT_OF_INDEXES) return index;
    for (std::atomic<DWORD>& slot : takenSlots) {
        DWORD empty = 0;
        if (slot.compare_exchange_strong(empty, index + 1)) break;
    }
    return index;
}

BOOL WINAPI RecordedTlsFree(DWORD index) {
    if (index != TLS_OUT_OF_INDEXES) {
        for (std::atomic<DWORD>& slot : takenSlots) {
            if (slot.load() == ((index + 1) | kGivenBack)) return TRUE;
            DWORD taken = index + 1;
            if (slot.compare_exchange_strong(taken, 0)) break;
        }
    }
    return FromKernel<TlsFreeFunction>("TlsFree")(index);
}

void GiveSlotsBack() noexcept {
    const auto free = FromKernel<TlsFreeFunction>("TlsFree");
    for (std::atomic<DWORD>& slot : takenSlots) {
        const DWORD taken = slot.fetch_or(kGivenBack);
        if (taken != 0 && (taken & kGivenBack) == 0) free(taken - 1);
    }
}

class RuntimeRelease {
public:
    RuntimeRelease() noexcept {}
    RuntimeRelease(const RuntimeRelease&) = delete;
    RuntimeRelease& operator=(const RuntimeRelease&) = delete;
    ~RuntimeRelease() { __gnu_cxx::__freeres(); }
};

// Made first, so destroyed last: no destructor of the library can throw after the reserve is gone.
__attribute__((init_priority(101))) RuntimeRelease release;

}  // namespace

// The runtime's own entry, which runs the destructors and ends the runtime at the unload.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE module, DWORD reason, void* reserved);

// The library's entry point (set in sim/CMakeLists.txt). At the end of the process the slots go
// with it anyway.
extern "C" BOOL WINAPI LibraryEntry(HINSTANCE module, DWORD reason, void* reserved) {
    const BOOL done = DllMainCRTStartup(module, reason, reserved);
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) GiveSlotsBack();
    return done;
}

// Every call of TlsAlloc and TlsFree in this library, the runtime's among them, goes through the
// entry that the linker would otherwise fill from kernel32's import library. On x86 the compiler
// decorates the names of imported functions with the bytes of their arguments.
#ifdef _WIN64
#define IMPORT_ENTRY(function, argumentBytes) "__imp_" #function
#else
#define IMPORT_ENTRY(function, argumentBytes) "__imp__" #function "@" #argumentBytes
#endif

extern "C" {
extern const TlsAllocFunction tlsAllocEntry asm(IMPORT_ENTRY(TlsAlloc, 0));
extern const TlsFreeFunction tlsFreeEntry asm(IMPORT_ENTRY(TlsFree, 4));
constinit const TlsAllocFunction tlsAllocEntry = RecordedTlsAlloc;
constinit const TlsFreeFunction tlsFreeEntry = RecordedTlsFree;
}
