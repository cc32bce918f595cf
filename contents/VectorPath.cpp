/*
 * Reports which vector paths this processor can run: Plain on any build, SSE2 on any x86-64, AVX2
 * and AVX-512 only when the processor reports them. BestVectorPath takes the last of that ordered
 * list and keeps it.
 */
#include "contents/VectorPath.h"

namespace nametables {

namespace {

bool Available(VectorPath path) {
    switch (path) {
        case VectorPath::Plain:
            return true;
#ifdef __x86_64__
        case VectorPath::Sse2:
            return true;  // every x86-64 processor has it
        case VectorPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case VectorPath::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
        default:
            return false;
#endif
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

}  // namespace

std::vector<VectorPath> AvailableVectorPaths() {
#ifdef __x86_64__
    // Fills the feature data that __builtin_cpu_supports reads, so the checks hold even before
    // static initialisation has run.
    __builtin_cpu_init();
#endif
    std::vector<VectorPath> paths;
    for (const VectorPath path :
         {VectorPath::Plain, VectorPath::Sse2, VectorPath::Avx2, VectorPath::Avx512}) {
        if (Available(path)) paths.push_back(path);
    }
    return paths;
}

VectorPath BestVectorPath() {
    // Plain is always available, so the list is never empty and back() is the widest supported
    // path.
    static const VectorPath best = AvailableVectorPaths().back();
    return best;
}

}  // namespace nametables
