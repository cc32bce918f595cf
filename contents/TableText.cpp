/*
 * Decodes raw bytes into text one character per byte, turning 0x00 and every byte above 0x7F into
 * a blank, with a plain loop and SSE2, AVX2 and AVX-512 paths. Each vector path hands text shorter
 * than its width to the next narrower path. DecoderFor maps a VectorPath to its function. The
 * one-argument DecodeText picks the widest path once and keeps it. The other looks the path up on
 * every call, so each path can be run and compared.
 */
#include "contents/TableText.h"

#include <algorithm>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace nametables {

namespace {

void DecodePlain(const std::uint8_t* bytes, std::size_t length, char* text) {
    std::transform(bytes, bytes + length, text, [](std::uint8_t byte) {
        // For example, 0x41 stays 'A', while 0x00 and 0xC3 both become a blank.
        return (byte == 0x00 || byte > 0x7F) ? ' ' : static_cast<char>(byte);
    });
}

#ifdef __x86_64__

// Each path decodes one vector of bytes a step; the bytes kept are those above 0 as signed
// bytes. The last step ends at the text's end and may decode some bytes a second time; a
// text shorter than one vector goes to the next narrower path.

inline void DecodeStepSse2(const std::uint8_t* bytes, char* text) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // The compare is signed, so 0x80 to 0xFF count as negative (0xC3 is -61) and fail along with
    // 0x00, which gives the same rule as DecodePlain.
    const __m128i kept = _mm_cmpgt_epi8(x, _mm_setzero_si128());
    // SSE2 has no byte blend, so kept bytes are masked in and blanks masked into the other lanes,
    // then the two are ORed.
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(text),
        _mm_or_si128(_mm_and_si128(kept, x), _mm_andnot_si128(kept, _mm_set1_epi8(' '))));
}

void DecodeSse2(const std::uint8_t* bytes, std::size_t length, char* text) {
    constexpr std::size_t Width = 16;
    if (length < Width) return DecodePlain(bytes, length, text);
    std::size_t k = 0;
    for (; k + Width <= length; k += Width) DecodeStepSse2(bytes + k, text + k);
    // Example: length 40 gives steps at 0 and 16, then one at 24 that rewrites bytes 24 to 31 with
    // the same values; length >= Width is assured above.
    if (k < length) DecodeStepSse2(bytes + length - Width, text + length - Width);
}

__attribute__((target("avx2"))) inline void DecodeStepAvx2(const std::uint8_t* bytes, char* text) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i kept = _mm256_cmpgt_epi8(x, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(text),
                        _mm256_blendv_epi8(_mm256_set1_epi8(' '), x, kept));
}

__attribute__((target("avx2"))) void DecodeAvx2(const std::uint8_t* bytes, std::size_t length,
                                                char* text) {
    constexpr std::size_t Width = 32;
    // Below 32 bytes this goes to SSE2, which itself drops to the plain loop below 16.
    if (length < Width) return DecodeSse2(bytes, length, text);
    std::size_t k = 0;
    for (; k + Width <= length; k += Width) DecodeStepAvx2(bytes + k, text + k);
    if (k < length) DecodeStepAvx2(bytes + length - Width, text + length - Width);
}

__attribute__((target("avx512f,avx512bw"))) inline void DecodeStepAvx512(const std::uint8_t* bytes,
                                                                         char* text) {
    const __m512i x = _mm512_loadu_si512(bytes);
    // One mask bit per byte stands in for the vector mask the narrower paths use.
    const __mmask64 kept = _mm512_cmpgt_epi8_mask(x, _mm512_setzero_si512());
    _mm512_storeu_si512(text, _mm512_mask_mov_epi8(_mm512_set1_epi8(' '), kept, x));
}

__attribute__((target("avx512f,avx512bw"))) void DecodeAvx512(const std::uint8_t* bytes,
                                                              std::size_t length, char* text) {
    constexpr std::size_t Width = 64;
    if (length < Width) return DecodeAvx2(bytes, length, text);
    std::size_t k = 0;
    for (; k + Width <= length; k += Width) DecodeStepAvx512(bytes + k, text + k);
    if (k < length) DecodeStepAvx512(bytes + length - Width, text + length - Width);
}

#endif

using Decoder = void (*)(const std::uint8_t*, std::size_t, char*);

Decoder DecoderFor(VectorPath path) {
    switch (path) {
#ifdef __x86_64__
        case VectorPath::Sse2:
            return DecodeSse2;
        case VectorPath::Avx2:
            return DecodeAvx2;
        case VectorPath::Avx512:
            return DecodeAvx512;
#endif
        default:
            return DecodePlain;
    }
}

}  // namespace

void DecodeText(const std::uint8_t* bytes, std::size_t length, char* text) {
    // A function-local static is initialised once, on the first call, so processor detection is
    // not repeated.
    static const Decoder decoder = DecoderFor(BestVectorPath());
    decoder(bytes, length, text);
}

void DecodeText(VectorPath path, const std::uint8_t* bytes, std::size_t length, char* text) {
    DecoderFor(path)(bytes, length, text);
}

}  // namespace nametables
