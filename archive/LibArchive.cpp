#include "archive/LibArchive.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace nametables {

namespace {

// The library the build compiled against, by its soname (set by the build).
constexpr const char* LibraryName = NAMETABLES_LIBARCHIVE_SONAME;

LibArchive Load() {
    // Never unloaded: its functions stay valid for the rest of the process.
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        throw std::runtime_error(std::string(LibraryName) +
                                 " cannot be loaded: " + (why ? why : "unknown reason"));
    }
    LibArchive functions;
    const auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
        if (function == nullptr)
            throw std::runtime_error(std::string(LibraryName) + " has no function " + name);
    };
#define NAMETABLES_LIBARCHIVE_RESOLVE(name) resolve(functions.name, #name);
    NAMETABLES_LIBARCHIVE_FUNCTIONS(NAMETABLES_LIBARCHIVE_RESOLVE)
#undef NAMETABLES_LIBARCHIVE_RESOLVE
    return functions;
}

}  // namespace

const LibArchive& LoadedLibArchive() {
    static const LibArchive functions = Load();  // a throw leaves it to the next call
    return functions;
}

}  // namespace nametables
