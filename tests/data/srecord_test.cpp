#include "data/srecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "data/data_buffer.h"
#include "record_lines.h"

namespace pellam {
namespace {

// One record with its checksum, as a line without its end: the address takes addressBytes bytes.
std::string Record(int type, int addressBytes, std::int64_t address, const std::vector<int>& data) {
    const int count = addressBytes + static_cast<int>(data.size()) + 1;
    std::string line = "S" + std::to_string(type) + HexByte(count);
    int sum = count;
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
        const int byte = static_cast<int>(address >> shift) & 0xFF;
        line += HexByte(byte);
        sum += byte;
    }
    for (int byte : data) {
        line += HexByte(byte);
        sum += byte;
    }
    return line + HexByte(~sum & 0xFF);
}

TEST(SRecordWriting, HeaderDataCountAndEndRecords) {
    std::vector<std::uint8_t> counting(40);
    for (int i = 0; i < 40; ++i) {
        counting[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(FormatSRecord(counting.data(), 40),
              "S0030000FC\r\n"
              "S1230000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEC\r\n"
              "S10B00202021222324252627B8\r\n"
              "S5030002FA\r\n"
              "S9030000FC\r\n");
}

// S1 records and S9 while every address fits in 16 bits, S2 records and S8 beyond.
TEST(SRecordWriting, AddressLengthFollowsTheImageSize) {
    struct Case {
        int size;
        const char* lastData;
        const char* count;
        const char* end;
    };
    const Case cases[] = {
        {128, "S1230060", "S5030004F8", "S9030000FC"},
        {65536, "S123FFE0", "S5030800F4", "S9030000FC"},
        {131072, "S22401FFE0", "S5031000EC", "S804000000FB"},
    };
    const std::vector<std::uint8_t> erased(kDataBufferSize, 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::string> lines = SplitCrLfLines(FormatSRecord(erased.data(), c.size));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.size / 32 + 3));
        EXPECT_EQ(lines.front(), "S0030000FC");
        EXPECT_EQ(lines[lines.size() - 3].substr(0, std::string(c.lastData).size()), c.lastData);
        EXPECT_EQ(lines[lines.size() - 2], c.count);
        EXPECT_EQ(lines.back(), c.end);
        const char dataType = c.size > 65536 ? '2' : '1';
        EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end() - 2,
                                [dataType](const auto& line) { return line[1] == dataType; }));
    }
}

TEST(SRecordWriting, ImagesReadBackUnchanged) {
    ExpectImagesReadBack(ParseSRecord, FormatSRecord, {128, 1000, 65536, 65537, 131072});
}

// Each case starts from a buffer of 0x55 with guard bytes beyond the largest chip, so a byte
// stored anywhere but the expected addresses shows, and so does any byte a failed read stored.
TEST(SRecordReading, RecordsAndFaults) {
    const std::string at10 = Record(1, 2, 0x10, {0x11, 0x22, 0x33, 0x44});
    ASSERT_EQ(at10, "S1070010112233443E");
    const std::string at10Line = at10 + "\r\n";
    const std::map<int, std::uint8_t> at10Bytes = {
        {0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33}, {0x13, 0x44}};
    const std::string header = Record(0, 2, 0, {'p', 'e', 'l', 'l', 'a', 'm'}) + "\r\n";
    const std::string end = "S9030000FC\r\n";
    std::vector<int> longest(251);  // a count of 255 with a 3-byte address
    std::map<int, std::uint8_t> longestBytes;
    for (int i = 0; i < 251; ++i) {
        longest[i] = i;
        longestBytes[0x10040 + i] = static_cast<std::uint8_t>(i);
    }

    struct Case {
        const char* what;
        std::string text;
        int size;
        LoadResult result;
        std::map<int, std::uint8_t> stored;  // only ever for Loaded
    };
    const Case cases[] = {
        // What loads.
        {"header, S1, count and end", header + at10Line + "S5030001FB\r\n" + end, 256,
         LoadResult::Loaded, at10Bytes},
        {"LF line ends and no end record", header + at10 + "\n", 256, LoadResult::Loaded,
         at10Bytes},
        {"lower-case digits", "S1070010112233443e\r\n", 256, LoadResult::Loaded, at10Bytes},
        {"indented, behind a byte order mark, Ctrl-Z at the end",
         "\xEF\xBB\xBF  " + at10 + " \t\r\n\r\n\x1A", 256, LoadResult::Loaded, at10Bytes},
        {"S2 with the longest record",
         Record(2, 3, 0x10040, longest) + "\r\n" + Record(8, 3, 0, {}) + "\r\n", 131072,
         LoadResult::Loaded, longestBytes},
        {"S3 and S7",
         Record(3, 4, 0x10, {0x11, 0x22, 0x33, 0x44}) + "\r\n" + Record(7, 4, 0, {}) + "\r\n", 256,
         LoadResult::Loaded, at10Bytes},
        {"S6 count", at10Line + Record(6, 3, 1, {}) + "\r\n", 256, LoadResult::Loaded, at10Bytes},
        {"nothing after the end record is read", at10Line + end + "not a record\r\n", 256,
         LoadResult::Loaded, at10Bytes},
        {"overlapping records that agree", at10Line + Record(1, 2, 0x13, {0x44}) + "\r\n", 256,
         LoadResult::Loaded, at10Bytes},

        // Damaged files: nothing is stored.
        {"wrong checksum", "S1070010112233443F\r\n", 256, LoadResult::Failed, {}},
        {"wrong checksum in the header", "S0030000FD\r\n" + at10Line, 256, LoadResult::Failed, {}},
        {"record cut short", "S10700101122334\r\n", 256, LoadResult::Failed, {}},
        {"text after the checksum", at10 + " ; note\r\n", 256, LoadResult::Failed, {}},
        {"two records on one line", at10 + at10 + "\r\n", 256, LoadResult::Failed, {}},
        {"a line that is no record", "; note\r\n" + at10Line, 256, LoadResult::Failed, {}},
        {"lower-case record mark", "s1070010112233443E\r\n", 256, LoadResult::Failed, {}},
        {"reserved S4",
         Record(4, 2, 0x10, {0x11}) + "\r\n" + at10Line,
         256,
         LoadResult::Failed,
         {}},
        {"type that is no digit", "SA070010112233443E\r\n", 256, LoadResult::Failed, {}},
        {"count shorter than the address", "S10200FD\r\n", 256, LoadResult::Failed, {}},
        {"character that is no hex digit", "S10700101122334G\r\n", 256, LoadResult::Failed, {}},
        {"S5 count that disagrees", at10Line + "S5030002FA\r\n", 256, LoadResult::Failed, {}},
        {"S5 count before its records", "S5030001FB\r\n" + at10Line, 256, LoadResult::Failed, {}},
        {"end record with data",
         at10Line + Record(9, 2, 0, {0x00}) + "\r\n",
         256,
         LoadResult::Failed,
         {}},
        {"overlapping records that disagree",
         at10Line + Record(1, 2, 0x13, {0x45}) + "\r\n",
         256,
         LoadResult::Failed,
         {}},
        {"binary data", std::string("\x00\xFFS1\x34", 5), 256, LoadResult::Failed, {}},
        {"Intel HEX", ":040010001122334442\r\n", 256, LoadResult::Failed, {}},

        // Data that does not fit, and no data at all.
        {"data at and beyond the size",
         Record(1, 2, 0x7E, {1, 2, 3, 4}) + "\r\n",
         128,
         LoadResult::BeyondRange,
         {}},
        {"S3 address above the buffer",
         Record(3, 4, 0xFFFFFFFF, {1}) + "\r\n",
         131072,
         LoadResult::BeyondRange,
         {}},
        {"empty file", "", 256, LoadResult::NoData, {}},
        {"only a header and an end record", header + end, 256, LoadResult::NoData, {}},
        {"a data record without data",
         Record(1, 2, 0x10, {}) + "\r\n" + end,
         256,
         LoadResult::NoData,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buffer(kDataBufferSize + 64, 0x55);
        EXPECT_EQ(ParseSRecord(c.text, buffer.data(), c.size), c.result);
        std::vector<std::uint8_t> expected(kDataBufferSize + 64, 0x55);
        for (const auto& [address, value] : c.stored) {
            expected[address] = value;
        }
        const auto difference = std::mismatch(buffer.begin(), buffer.end(), expected.begin());
        EXPECT_TRUE(difference.first == buffer.end())
            << "first unexpected byte at " << std::hex << (difference.first - buffer.begin());
    }
}

}  // namespace
}  // namespace pellam
