// The scanner's inner loops run on the widest vectors the processor has. Each path of the
// marker search and of the decoding must give what the plain rules give, at every offset
// against the vector blocks, and the delimiter search must agree with a byte-by-byte walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "contents/DelimiterSearch.h"
#include "contents/MarkerSearch.h"
#include "contents/TableText.h"

namespace nametables {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string PathName(VectorPath path) {
    switch (path) {
        case VectorPath::Plain:
            return "Plain";
        case VectorPath::Sse2:
            return "Sse2";
        case VectorPath::Avx2:
            return "Avx2";
        case VectorPath::Avx512:
            return "Avx512";
    }
    return "?";
}

// Every marker in [from, end), one byte at a time, up to `capacity` of them.
std::vector<std::size_t> PlainMarkers(const Bytes& data, std::size_t from, std::size_t end,
                                      std::size_t capacity) {
    std::vector<std::size_t> markers;
    for (std::size_t c = from; c < end && markers.size() < capacity; ++c) {
        if (data[c] == 0x00 && data[c + 1] == 0xFD && data[c + 2] == 0x00) markers.push_back(c);
    }
    return markers;
}

std::vector<std::size_t> Markers(VectorPath path, const Bytes& data, std::size_t from,
                                 std::size_t end, std::size_t capacity) {
    std::vector<std::size_t> markers(capacity + 1, 0);  // one spare place that stays unused
    markers.resize(FindSystemMarkers(path, data.data(), from, end, markers.data(), capacity));
    return markers;
}

// Random bytes drawn from a few values, so that pairs, markers, overlapping markers and
// pairs without their third byte are frequent.
Bytes DenseBytes(std::size_t size, std::uint64_t seed) {
    static constexpr std::uint8_t Values[] = {0x00, 0x00, 0xFD, 0xFD, 0x01, 'A'};
    std::mt19937_64 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = Values[random() % sizeof Values];
    return bytes;
}

TEST(ScanPaths, PlainAndSse2AreAlwaysAvailable) {
    const std::vector<VectorPath> paths = AvailableVectorPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), VectorPath::Plain);
    EXPECT_EQ(paths.back(), BestVectorPath());
#ifdef __x86_64__
    EXPECT_EQ(paths[1], VectorPath::Sse2);
#endif
}

// A single marker at every offset of four 64-byte blocks and a bit, with the search
// ending at every distance after it: each path finds it, and nothing else.
TEST(ScanPaths, MarkerAtEveryOffsetAndEveryEndIsFoundOnEveryPath) {
    for (const VectorPath path : AvailableVectorPaths()) {
        for (std::size_t marker = 0; marker < 300; ++marker) {
            for (std::size_t after : {0u, 1u, 2u, 15u, 31u, 63u, 64u, 200u}) {
                SCOPED_TRACE(PathName(path) + ": marker at " + std::to_string(marker) + ", " +
                             std::to_string(after) + " candidates after it");
                Bytes data(marker + after + 3, '.');
                data[marker] = 0x00;
                data[marker + 1] = 0xFD;
                data[marker + 2] = 0x00;
                const std::size_t end = marker + after + 1;  // the last candidate has its bytes
                EXPECT_EQ(Markers(path, data, 0, end, 4), std::vector<std::size_t>{marker});
                // A search that starts just past it, or ends just before it, finds nothing.
                EXPECT_TRUE(Markers(path, data, marker + 1, end, 4).empty());
                EXPECT_TRUE(Markers(path, data, 0, marker, 4).empty());
            }
        }
    }
}

// Dense data at every start and end around the block edges of every path, and every
// capacity: the paths find the same markers as the byte-by-byte rule, lowest first.
TEST(ScanPaths, EveryPathFindsWhatThePlainRuleFinds) {
    const Bytes data = DenseBytes(1200, 7);
    for (const VectorPath path : AvailableVectorPaths()) {
        for (std::size_t from = 0; from < 140; from += 3) {
            for (std::size_t end = from; end + 2 < data.size(); end += 37) {
                for (std::size_t capacity : {1u, 4u, 1000u}) {
                    SCOPED_TRACE(PathName(path) + ": candidates " + std::to_string(from) + " to " +
                                 std::to_string(end) + ", up to " + std::to_string(capacity));
                    ASSERT_EQ(Markers(path, data, from, end, capacity),
                              PlainMarkers(data, from, end, capacity));
                }
            }
        }
    }
}

TEST(ScanPaths, OverlappingMarkersAndPairsWithoutTheirThirdByte) {
    // 00 FD 00 FD 00 holds two markers; 00 FD 01 and a pair at the very last candidate
    // whose third byte is 0x00 or not.
    Bytes data(200, '.');
    const auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) data[at++] = byte;
    };
    put(62, {0x00, 0xFD, 0x00, 0xFD, 0x00});  // across the first 64-byte edge
    put(100, {0x00, 0xFD, 0x01});
    put(127, {0x00, 0xFD, 0x00, 0xFD, 0x00, 0xFD, 0x00});  // across the second 64-byte edge
    for (const VectorPath path : AvailableVectorPaths()) {
        SCOPED_TRACE(PathName(path));
        EXPECT_EQ(Markers(path, data, 0, 198, 10),
                  (std::vector<std::size_t>{62, 64, 127, 129, 131}));
        put(197, {0x00, 0xFD, 0x00});  // the last candidate of a 200-byte window
        EXPECT_EQ(Markers(path, data, 132, 198, 10), std::vector<std::size_t>{197});
        put(197, {0x00, 0xFD, 0x20});
        EXPECT_TRUE(Markers(path, data, 132, 198, 10).empty());
    }
}

// Every byte value, at every length from none to past the text capacity: each path decodes
// as the rule says.
TEST(ScanPaths, EveryPathDecodesEveryByteAsTheRuleSays) {
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    for (const VectorPath path : AvailableVectorPaths()) {
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            SCOPED_TRACE(PathName(path) + ": " + std::to_string(length) + " bytes");
            std::string text(length + 1, '#');  // one more: nothing is written past the length
            DecodeText(path, bytes.data(), length, text.data());
            std::string expected;
            for (std::size_t i = 0; i < length; ++i) {
                const std::uint8_t byte = bytes[i];
                expected += (byte == 0x00 || byte > 0x7F) ? ' ' : static_cast<char>(byte);
            }
            ASSERT_EQ(text, expected + '#');
        }
    }
}

// The back distance as a walk one byte at a time.
std::size_t PlainBackDistance(const Bytes& data, std::size_t marker) {
    for (std::size_t d = SmallestBackDistance; d <= marker; ++d) {
        if (data[marker - d] <= 0x01) return d;
    }
    return marker + 1;
}

// One delimiter (0x00 or 0x01) at every distance before markers near and far from the
// data's start, and none at all: the search finds the nearest one, or the data's start.
TEST(DelimiterSearch, NearestDelimiterAtEveryDistanceOrTheStart) {
    for (std::size_t marker : {127u, 128u, 143u, 200u, 318u, 319u, 320u, 335u, 500u, 700u}) {
        for (std::size_t distance = 0; distance <= marker + 1; ++distance) {
            for (const std::uint8_t delimiter : {std::uint8_t{0x00}, std::uint8_t{0x01}}) {
                Bytes data(marker + 3, 'A');
                data[marker] = 0x00;  // the marker itself
                data[marker + 1] = 0xFD;
                data[marker + 2] = 0x00;
                if (distance >= 1 && distance <= marker) data[marker - distance] = delimiter;
                SCOPED_TRACE("marker at " + std::to_string(marker) + ", delimiter " +
                             std::to_string(distance) + " before it");
                ASSERT_EQ(BackDistance(data.data(), marker), PlainBackDistance(data, marker));
            }
        }
    }
}

// Dense data where delimiters are everywhere, and data with one delimiter per window
// position: the nearest one at least 128 bytes back wins.
TEST(DelimiterSearch, AgreesWithTheWalkOnDenseData) {
    const Bytes data = DenseBytes(1500, 11);
    for (std::size_t marker = FirstTableMarker; marker + 3 <= data.size(); ++marker) {
        SCOPED_TRACE("marker at " + std::to_string(marker));
        ASSERT_EQ(BackDistance(data.data(), marker), PlainBackDistance(data, marker));
    }
}

}  // namespace
}  // namespace nametables
