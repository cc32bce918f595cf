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

// The table of functions `Table` that `resolve(library, table)` fills from the library
// `soname`, loaded by the first call (thread-safe). Raises std::runtime_error naming the
// library when it cannot be loaded or lacks a function; a later call tries again.
template <typename Table, typename Resolve>
const Table& LoadedOnce(const char* soname, Resolve resolve) {
    static const Table table = [&] {
        const SharedLibrary library(soname);
        Table functions;
        resolve(library, functions);
        return functions;
    }();
    return table;
}

}  // namespace nametables
