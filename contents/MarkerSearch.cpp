#include "contents/MarkerSearch.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NAMETABLES_X86 1
#endif

namespace nametables {

namespace {

std::size_t FindScalar(const std::uint8_t* data, std::size_t from, std::size_t end) {
    // Look for the middle byte, which is rarer in data than 0x00.
    std::size_t c = from;
    while (c < end) {
        const void* hit = std::memchr(data + c + 1, 0xFD, end - c);
        if (hit == nullptr) return end;
        c = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data) - 1;
        if (data[c] == 0x00 && data[c + 2] == 0x00) return c;
        ++c;
    }
    return end;
}

#ifdef NAMETABLES_X86

// Random data holds a 0xFD every 256 bytes or so; comparing all three bytes of every
// candidate at once avoids a mispredicted restart at each of them.
std::size_t FindSse2(const std::uint8_t* data, std::size_t from, std::size_t end) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i fd = _mm_set1_epi8(static_cast<char>(0xFD));
    std::size_t c = from;
    for (; c + 16 <= end; c += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(data + c);
        const __m128i first = _mm_cmpeq_epi8(_mm_loadu_si128(p), zero);
        const __m128i second =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + c + 1)), fd);
        const __m128i third =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + c + 2)), zero);
        const unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(first, second), third)));
        if (bits != 0) return c + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindScalar(data, c, end);
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const std::uint8_t* data, std::size_t from,
                                                     std::size_t end) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fd = _mm256_set1_epi8(static_cast<char>(0xFD));
    std::size_t c = from;
    for (; c + 32 <= end; c += 32) {
        const __m256i first =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + c)), zero);
        const __m256i second = _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + c + 1)), fd);
        const __m256i third = _mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + c + 2)), zero);
        const unsigned bits = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(first, second), third)));
        if (bits != 0) return c + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindSse2(data, c, end);
}

using Finder = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t);

Finder ChooseFinder() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? FindAvx2 : FindSse2;
}

#endif

}  // namespace

std::size_t FindSystemMarker(const std::uint8_t* data, std::size_t from, std::size_t end) {
    if (from >= end) return end;
#ifdef NAMETABLES_X86
    static const Finder finder = ChooseFinder();
    return finder(data, from, end);
#else
    return FindScalar(data, from, end);
#endif
}

}  // namespace nametables
