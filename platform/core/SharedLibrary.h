#pragma once

#include <string>

namespace nametables {

// A shared library loaded by its soname when the program first needs it, instead of linked.
// A library the linker names is loaded, with the libraries it needs in turn, at every start
// of the program, even in the runs that never call it; on this kind of machine each costs a
// fraction of a millisecond, and start-up is what a user of `find` or of the window waits for.
// Never unloaded: its functions stay valid for the rest of the process.
class SharedLibrary {
public:
    // Loads `soname`; raises std::runtime_error naming it when it cannot be loaded.
    explicit SharedLibrary(std::string soname);

    // Points `function` at the library's function `name`, of the type the library's own
    // header declares for it; raises std::runtime_error naming both when there is none.
    template <typename Function>
    void Resolve(Function& function, const char* name) const {
        function = reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
};

}  // namespace nametables
