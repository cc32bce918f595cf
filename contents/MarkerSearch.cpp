#include "contents/MarkerSearch.h"

#include <algorithm>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace nametables {

namespace {

// Where the markers found so far go: `count` of `capacity` places are filled.
struct Found {
    std::size_t* markers;
    std::size_t capacity;
    std::size_t count = 0;

    bool Full() const { return count == capacity; }
    void Add(std::size_t marker) { markers[count++] = marker; }
};

void FindPlain(const std::uint8_t* data, std::size_t from, std::size_t end, Found& found) {
    // Look for the middle byte, which is rarer in data than 0x00.
    std::size_t c = from;
    while (c < end && !found.Full()) {
        const void* hit = std::memchr(data + c + 1, 0xFD, end - c);
        if (hit == nullptr) return;
        c = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data) - 1;
        if (data[c] == 0x00 && data[c + 2] == 0x00) found.Add(c);
        ++c;
    }
}

#ifdef __x86_64__

// The vector searches look for the pair 0x00 0xFD only: the byte at c and the byte at c + 1
// are two loads, and a | (b ^ 0xFD) is 0 exactly where a pair begins. Random data holds
// such a pair once in 64 KiB, so the third byte is checked one candidate at a time, only
// where a pair is. Four blocks are tested with one branch (the bytewise minimum of their
// results is 0 where any of them is), and blocks start at multiples of their width from
// the window's start, which the scanner's buffer aligns. One pass finds every marker the
// caller wants.

// Adds the candidates base + i, for each bit i set in `pairs`, whose third byte is 0x00.
template <typename Bits>
void AddMarkers(Bits pairs, const std::uint8_t* data, std::size_t base, Found& found) {
    while (pairs != 0 && !found.Full()) {
        const std::size_t c = base + static_cast<std::size_t>(__builtin_ctzll(pairs));
        if (data[c + 2] == 0x00) found.Add(c);
        pairs &= pairs - 1;
    }
}

// For each width: PairBytes(at) is 0 in byte i exactly where a pair begins at at + i (it
// reads at .. at + width); Pairs turns that into one bit per candidate.

inline __m128i PairBytesSse2(const std::uint8_t* at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return _mm_or_si128(a, _mm_xor_si128(b, _mm_set1_epi8(static_cast<char>(0xFD))));
}

inline std::uint32_t PairsSse2(__m128i v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

__attribute__((target("avx2"))) inline __m256i PairBytesAvx2(const std::uint8_t* at) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    return _mm256_or_si256(a, _mm256_xor_si256(b, _mm256_set1_epi8(static_cast<char>(0xFD))));
}

__attribute__((target("avx2"))) inline std::uint32_t PairsAvx2(__m256i v) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

void FindSse2(const std::uint8_t* data, std::size_t from, std::size_t end, Found& found) {
    constexpr std::size_t Width = 16;
    std::size_t c = from - from % Width;
    // Candidates of the first block that lie before `from` do not count.
    std::uint32_t first = ~std::uint32_t{0} << (from - c);
    for (; c + 4 * Width <= end; c += 4 * Width) {
        const __m128i p0 = PairBytesSse2(data + c);
        const __m128i p1 = PairBytesSse2(data + c + Width);
        const __m128i p2 = PairBytesSse2(data + c + 2 * Width);
        const __m128i p3 = PairBytesSse2(data + c + 3 * Width);
        if (PairsSse2(_mm_min_epu8(_mm_min_epu8(p0, p1), _mm_min_epu8(p2, p3))) != 0) {
            AddMarkers(PairsSse2(p0) & first, data, c, found);
            AddMarkers(PairsSse2(p1), data, c + Width, found);
            AddMarkers(PairsSse2(p2), data, c + 2 * Width, found);
            AddMarkers(PairsSse2(p3), data, c + 3 * Width, found);
            if (found.Full()) return;
        }
        first = ~std::uint32_t{0};
    }
    for (; c + Width <= end; c += Width) {
        AddMarkers(PairsSse2(PairBytesSse2(data + c)) & first, data, c, found);
        if (found.Full()) return;
        first = ~std::uint32_t{0};
    }
    // Fewer than Width candidates are left: one more block that ends at `end`, without the
    // candidates already examined.
    const std::size_t lower = std::max(c, from);
    if (lower >= end) return;
    if (end < Width) return FindPlain(data, lower, end, found);
    const std::size_t last = end - Width;
    AddMarkers(PairsSse2(PairBytesSse2(data + last)) & (~std::uint32_t{0} << (lower - last)), data,
               last, found);
}

__attribute__((target("avx2"))) void FindAvx2(const std::uint8_t* data, std::size_t from,
                                              std::size_t end, Found& found) {
    constexpr std::size_t Width = 32;
    std::size_t c = from - from % Width;
    // Candidates of the first block that lie before `from` do not count.
    std::uint32_t first = ~std::uint32_t{0} << (from - c);
    for (; c + 4 * Width <= end; c += 4 * Width) {
        const __m256i p0 = PairBytesAvx2(data + c);
        const __m256i p1 = PairBytesAvx2(data + c + Width);
        const __m256i p2 = PairBytesAvx2(data + c + 2 * Width);
        const __m256i p3 = PairBytesAvx2(data + c + 3 * Width);
        if (PairsAvx2(_mm256_min_epu8(_mm256_min_epu8(p0, p1), _mm256_min_epu8(p2, p3))) != 0) {
            AddMarkers(PairsAvx2(p0) & first, data, c, found);
            AddMarkers(PairsAvx2(p1), data, c + Width, found);
            AddMarkers(PairsAvx2(p2), data, c + 2 * Width, found);
            AddMarkers(PairsAvx2(p3), data, c + 3 * Width, found);
            if (found.Full()) return;
        }
        first = ~std::uint32_t{0};
    }
    for (; c + Width <= end; c += Width) {
        AddMarkers(PairsAvx2(PairBytesAvx2(data + c)) & first, data, c, found);
        if (found.Full()) return;
        first = ~std::uint32_t{0};
    }
    // Fewer than Width candidates are left: one more block that ends at `end`, without the
    // candidates already examined.
    const std::size_t lower = std::max(c, from);
    if (lower >= end) return;
    if (end < Width) return FindSse2(data, lower, end, found);
    const std::size_t last = end - Width;
    AddMarkers(PairsAvx2(PairBytesAvx2(data + last)) & (~std::uint32_t{0} << (lower - last)), data,
               last, found);
}

#endif

using Finder = void (*)(const std::uint8_t*, std::size_t, std::size_t, Found&);

Finder FinderFor(VectorPath path) {
    switch (path) {
#ifdef __x86_64__
        case VectorPath::Sse2:
            return FindSse2;
        case VectorPath::Avx2:
            return FindAvx2;
        case VectorPath::Avx512:
            // A loop of 64-byte blocks measured slower than this one (bench_scan times the
            // marker search of each path), so the widest path searches 32 bytes at a time.
            return FindAvx2;
#endif
        default:
            return FindPlain;
    }
}

}  // namespace

std::size_t FindSystemMarkers(const std::uint8_t* data, std::size_t from, std::size_t end,
                              std::size_t* markers, std::size_t capacity) {
    static const Finder finder = FinderFor(BestVectorPath());
    Found found{markers, capacity};
    if (from < end && capacity > 0) finder(data, from, end, found);
    return found.count;
}

std::size_t FindSystemMarkers(VectorPath path, const std::uint8_t* data, std::size_t from,
                              std::size_t end, std::size_t* markers, std::size_t capacity) {
    Found found{markers, capacity};
    if (from < end && capacity > 0) FinderFor(path)(data, from, end, found);
    return found.count;
}

}  // namespace nametables
