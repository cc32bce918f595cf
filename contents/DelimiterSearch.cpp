#include "contents/DelimiterSearch.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nametables {

std::size_t BackDistance(const std::uint8_t* data, std::size_t marker) {
    // The candidates are the offsets below `top`, examined from the highest down.
    std::size_t top = marker + 1 - SmallestBackDistance;
#ifdef __SSE2__
    // Sixteen bytes a step: a delimiter is a byte at most 0x01, so min(byte, 1) == byte.
    const __m128i one = _mm_set1_epi8(1);
    for (; top >= 16; top -= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + top - 16));
        const unsigned found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, one), bytes)));
        if (found != 0) {
            const std::size_t highest = static_cast<std::size_t>(31 - __builtin_clz(found));
            return marker - (top - 16 + highest);
        }
    }
#endif
    for (; top > 0; --top) {
        if (data[top - 1] <= 0x01) return marker - (top - 1);
    }
    return marker + 1;
}

}  // namespace nametables
