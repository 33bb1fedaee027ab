// A library of nothing but the runtime that every server links, built as the servers are. What a
// host loses of it at each load and unload is the runtime's own share, which no server can avoid.
#include <stdexcept>

namespace __gnu_cxx {
void __freeres();  // the runtime's own: frees the reserve for exceptions
}

namespace {

// Gives the exception reserve back by itself rather than through the servers' own code, so that a
// server that fails to give it back is seen against this library.
class RuntimeRelease {
public:
    RuntimeRelease() noexcept {}
    RuntimeRelease(const RuntimeRelease&) = delete;
    RuntimeRelease& operator=(const RuntimeRelease&) = delete;
    ~RuntimeRelease() { __gnu_cxx::__freeres(); }
};

__attribute__((init_priority(101))) RuntimeRelease release;

}  // namespace

// Throws and catches, so that the library holds the unwinder and registers its frames as a server
// does.
extern "C" __declspec(dllexport) int Checked(int value) {
    try {
        if (value < 0) throw std::invalid_argument("negative");
        return value;
    } catch (const std::invalid_argument&) {
        return 0;
    }
}
