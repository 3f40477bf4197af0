// Hex text for copy, paste and find; searching the image with wrap; the selection's CRC-32.
#include "data/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/byte_search.h"
#include "data/data_buffer.h"

namespace pellam {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexBytes, ParsesPairsWithOrWithoutBlanksAndRefusesAnythingElse) {
    // Spaces, tabs and line ends all count as blanks, and digits may be lower case. One odd digit
    // or foreign character refuses the whole text, so no partial result comes out: "A55" does not
    // give A5.
    const struct {
        const char* text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"A5 5A", Bytes{0xA5, 0x5A}},
        {"A55A", Bytes{0xA5, 0x5A}},
        {"  01 02\r\n0a\tFF  ", Bytes{0x01, 0x02, 0x0A, 0xFF}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"A", std::nullopt},
        {"A55", std::nullopt},
        {"1 23", std::nullopt},
        {"0x12", std::nullopt},
        {"12,34", std::nullopt},
        {"GG", std::nullopt},
        {"あ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHexBytes(c.text), c.bytes);
    }
}

TEST(HexBytes, CopiedTextPastesBack) {
    const Bytes bytes{0x01, 0x02, 0xAB, 0x00};
    const std::string text = HexBytesText(bytes.data(), 4);
    EXPECT_EQ(text, "01 02 AB 00");
    EXPECT_EQ(ParseHexBytes(text), bytes);
    // No bytes give an empty text, which ParseHexBytes refuses, so an empty selection does not
    // paste back.
    EXPECT_EQ(HexBytesText(bytes.data(), 0), "");
}

TEST(ByteSearch, FindsOnwardsAndBackwardsAndWrapsOnce) {
    //                 0     1     2     3     4     5     6     7
    const Bytes data{0xA5, 0x5A, 0x00, 0xA5, 0x5A, 0x00, 0x00, 0xA5};
    const Bytes pattern{0xA5, 0x5A};
    const int size = static_cast<int>(data.size());
    const struct {
        // May lie just outside the data: 8 going forward and -1 going backward wrap at once.
        int from;
        SearchDirection direction;
        int address;
        // True when the hit was found only after passing an end of the data, as from 4 forward to
        // 0.
        bool wrapped;
    } cases[] = {
        {0, SearchDirection::Forward, 0, false},  {1, SearchDirection::Forward, 3, false},
        {4, SearchDirection::Forward, 0, true},  // 7 holds A5 without its 5A
        {8, SearchDirection::Forward, 0, true},   {7, SearchDirection::Backward, 3, false},
        {2, SearchDirection::Backward, 0, false}, {-1, SearchDirection::Backward, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        const auto hit = FindBytes(data.data(), size, pattern, c.from, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->address, c.address);
        EXPECT_EQ(hit->wrapped, c.wrapped);
    }
    // Only the chip's range counts: the match at 3 runs past a range of 4 bytes.
    const auto inRange = FindBytes(data.data(), 4, pattern, 1, SearchDirection::Forward);
    ASSERT_TRUE(inRange);
    // From 1, neither 1 nor 2 matches, so the search wraps to 0.
    EXPECT_EQ(inRange->address, 0);
    // A pattern that does not occur, an empty one and one longer than the range all give no hit.
    EXPECT_FALSE(FindBytes(data.data(), size, Bytes{0x12}, 0, SearchDirection::Forward));
    EXPECT_FALSE(FindBytes(data.data(), size, Bytes{}, 0, SearchDirection::Forward));
    EXPECT_FALSE(FindBytes(data.data(), 1, pattern, 0, SearchDirection::Backward));
}

TEST(BufferCrc32, MatchesTheKnownCheckValue) {
    const std::string check = "123456789";
    // The published check value of the common CRC-32, as used by ZIP; another polynomial, bit
    // order or start value would change it.
    EXPECT_EQ(BufferCrc32(reinterpret_cast<const std::uint8_t*>(check.data()), 9), 0xCBF43926u);
    // With length 0 the null pointer is not read, and the initial and final inversions cancel out
    // to 0.
    EXPECT_EQ(BufferCrc32(nullptr, 0), 0u);
}

}  // namespace
}  // namespace pellam
