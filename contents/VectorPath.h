#pragma once

#include <vector>

namespace nametables {

// The instruction sets the scanner's inner loops are written for, from plain byte loops to
// the widest vectors. The scan uses the widest one the processor has; the others stay so
// that every machine gets the same result and tests can hold each one against the others.
enum class VectorPath { Plain, Sse2, Avx2, Avx512 };

// The paths this processor can run, Plain first, the widest last.
std::vector<VectorPath> AvailableVectorPaths();

// The widest path this processor can run, found once.
VectorPath BestVectorPath();

}  // namespace nametables
