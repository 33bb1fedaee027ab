// Linked into every library that a host may unload and load again, before the other objects.
//
// The statically linked C++ runtime sets a reserve aside at each load, so that an exception can
// still be thrown when memory runs out, and does not give it back at the unload. Each reload would
// then lose that reserve, about 73 kB in the 64-bit build.

namespace __gnu_cxx {
void __freeres();  // the runtime's own: frees the reserve
}

namespace {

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
