/*
 * Loads a shared library with dlopen and looks up its symbols by name, turning either failure into
 * std::runtime_error.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace nametables {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
    // RTLD_NOW resolves every symbol at load, so missing dependencies fail here, not at a first
    // call.
    handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        throw std::runtime_error(soname_ + " cannot be loaded: " + (why ? why : "unknown reason"));
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(soname_ + " has no function " + name);
    return symbol;
}

}  // namespace nametables
