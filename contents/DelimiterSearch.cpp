#include "contents/DelimiterSearch.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nametables {

namespace {

#ifdef __SSE2__
// One bit per byte of at[0, 16): set where the byte is a delimiter (at most 0x01, so
// min(byte, 1) == byte).
inline std::uint64_t Delimiters16(const std::uint8_t* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(1)), bytes))));
}

// The same for at[0, 64), sixteen bytes a step.
inline std::uint64_t Delimiters64(const std::uint8_t* at) {
    return Delimiters16(at) | Delimiters16(at + 16) << 16 | Delimiters16(at + 32) << 32 |
           Delimiters16(at + 48) << 48;
}
#endif

}  // namespace

std::size_t BackDistance(const std::uint8_t* data, std::size_t marker) {
    // The candidates are the offsets below `top`, examined from the highest down.
    std::size_t top = marker + 1 - SmallestBackDistance;
#ifdef __SSE2__
    // A delimiter rarely lies farther back than a full table (257 bytes before the marker),
    // so the 192 bytes below `top`, back distances 128 to 319, are looked at together and
    // the search branches once for them.
    if (top >= 192) {
        const std::uint64_t near = Delimiters64(data + top - 64);
        const std::uint64_t middle = Delimiters64(data + top - 128);
        const std::uint64_t far = Delimiters64(data + top - 192);
        // Non-delimiters from `top` down to the nearest delimiter; 192 when there is none.
        const std::size_t skipped =
            near != 0 ? std::countl_zero(near)
                      : 64 + (middle != 0 ? std::countl_zero(middle) : 64 + std::countl_zero(far));
        if (skipped < 192) return marker - (top - 1 - skipped);
        top -= 192;
    }
    for (; top >= 16; top -= 16) {
        const std::uint64_t found = Delimiters16(data + top - 16);
        if (found != 0) return marker - (top - 1 - (std::countl_zero(found) - 48));
    }
#endif
    for (; top > 0; --top) {
        if (data[top - 1] <= 0x01) return marker - (top - 1);
    }
    return marker + 1;
}

}  // namespace nametables
