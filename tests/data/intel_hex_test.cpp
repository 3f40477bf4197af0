/*
 * Checks both directions of the Intel HEX code. Text from FormatIntelHex is cut into lines and
 * compared with literal records, then fed back through ParseIntelHex for several image sizes.
 * Reading is driven by one table: each case's text is parsed into a freshly filled buffer, Outcome
 * turns the result into words, and the whole buffer is compared with the bytes the case expects.
 * Record builds records for the table with a computed checksum, and is itself checked against a
 * literal record before the table runs.
 */
#include "data/intel_hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "data/data_buffer.h"
#include "record_lines.h"

namespace pellam {
namespace {

TEST(IntelHexWriting, DocumentedExampleRecords) {
    std::vector<std::uint8_t> erased(32, 0xFF);
    const std::vector<std::string> lines = SplitCrLfLines(FormatIntelHex(erased.data(), 32));
    ASSERT_EQ(lines.size(), 3u);
    // The count 0x10 and sixteen bytes of 0xFF add up to 0x1000, whose low byte 00 gives checksum
    // 00. The next record adds only its offset 0x10, so its checksum is 0x100 - 0x10 = F0.
    EXPECT_EQ(lines[0], ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
    EXPECT_EQ(lines[1], ":10001000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0");
    EXPECT_EQ(lines[2], ":00000001FF");

    std::vector<std::uint8_t> counting(16);
    for (int i = 0; i < 16; ++i) {
        counting[i] = static_cast<std::uint8_t>(i);
    }
    // The bytes 0 to 15 add up to 0x78, and the count 0x10 makes that 0x88, so the checksum is
    // 0x100 - 0x88 = 0x78.
    EXPECT_EQ(FormatIntelHex(counting.data(), 16),
              ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n");
}

TEST(IntelHexWriting, SmallestChipGivesNineLines) {
    DataBuffer buffer{};
    buffer.fill(kErasedByte);
    const std::vector<std::string> lines = SplitCrLfLines(FormatIntelHex(buffer.data(), 128));
    ASSERT_EQ(lines.size(), 9u);
    for (int record = 0; record < 8; ++record) {
        char head[16];
        std::snprintf(head, sizeof head, ":10%04X00", record * 16);
        EXPECT_EQ(lines[record].substr(0, 9), head);
        // A colon and two digits for each of 21 bytes: count, two of offset, type, 16 of data and
        // checksum.
        EXPECT_EQ(lines[record].size(), 43u);
    }
    EXPECT_EQ(lines[8], ":00000001FF");
}

TEST(IntelHexWriting, SegmentRecordOnlyBetweenTheTwoHalves) {
    DataBuffer buffer{};
    buffer.fill(0x5A);

    const std::vector<std::string> full = SplitCrLfLines(FormatIntelHex(buffer.data(), 131072));
    // 131072 bytes make 8192 records of 16; the segment record and the end record bring that to
    // 8194.
    ASSERT_EQ(full.size(), 8194u);
    EXPECT_EQ(full[4095].substr(0, 9), ":10FFF000");
    // Segment 0x1000 times 16 is 0x10000, the start of the upper half, and offsets count from 0000
    // again after it. The checksum is 0x100 - (0x02 + 0x02 + 0x10) = EC.
    EXPECT_EQ(full[4096], ":020000021000EC");  // line 4097
    EXPECT_EQ(full[4097].substr(0, 9), ":10000000");
    EXPECT_EQ(full[8192].substr(0, 9), ":10FFF000");
    EXPECT_EQ(full[8193], ":00000001FF");
    EXPECT_EQ(std::count_if(full.begin(), full.end(),
                            [](const std::string& line) { return line.substr(7, 2) == "02"; }),
              1);

    const std::vector<std::string> half = SplitCrLfLines(FormatIntelHex(buffer.data(), 65536));
    // Exactly 64 KiB still fits 16-bit offsets, the last record starting at FFF0, so 4096 data
    // records and the end record are all there is.
    ASSERT_EQ(half.size(), 4097u);
    EXPECT_TRUE(std::none_of(half.begin(), half.end(),
                             [](const std::string& line) { return line.substr(7, 2) == "02"; }));
}

TEST(IntelHexWriting, ImagesReadBackUnchanged) {
    // 1000 is no multiple of 16, leaving 8 bytes after 62 full rows, and 131072 needs addresses
    // above 16 bits.
    ExpectImagesReadBack(ParseIntelHex, FormatIntelHex, {128, 1000, 65536, 131072});
}

// One record with its checksum, as a line without its end.
std::string Record(int type, int offset, const std::vector<int>& data) {
    std::string line = ":" + HexByte(static_cast<int>(data.size())) + HexByte(offset >> 8) +
                       HexByte(offset & 0xFF) + HexByte(type);
    int sum = static_cast<int>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
    for (int byte : data) {
        line += HexByte(byte);
        sum += byte;
    }
    // The checksum brings the sum of the record's bytes to 0 modulo 256. For 11 22 33 44 at 0x10
    // the sum is 0x04 + 0x10 + 0xAA = 0xBE, which gives 0x42. The outer mask turns 0x100 into 00
    // when the sum's low byte is already 0.
    return line + HexByte((0x100 - (sum & 0xFF)) & 0xFF);
}

// Each case starts from a buffer of 0x55 with guard bytes beyond the largest chip, so a byte
// stored anywhere but the expected addresses shows, and so does any byte a failed read stored.
TEST(IntelHexReading, RecordsAndFaults) {
    // The longest record the format allows, its data 0, 1, 2, ... at 0x40 (a 521-character line).
    std::vector<int> counting(255);
    std::map<int, std::uint8_t> bytes255;
    for (int i = 0; i < 255; ++i) {
        counting[i] = i;
        bytes255[0x40 + i] = static_cast<std::uint8_t>(i);
    }
    const std::string record255 = Record(0, 0x40, counting);
    // One colon and two digits for each of 4 + 255 + 1 bytes.
    ASSERT_EQ(record255.size(), 521u);
    const std::string at10Record = ":040010001122334442";
    // Ties Record to a record written out in full; a wrong sum in the helper would otherwise turn
    // the cases built with it into checksum faults.
    ASSERT_EQ(at10Record, Record(0, 0x10, {0x11, 0x22, 0x33, 0x44}));
    const std::map<int, std::uint8_t> at10 = {
        {0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33}, {0x13, 0x44}};
    // The same bytes moved up by 0x10000: segment 0x1000 times 16 and linear address 0001 shifted
    // left by 16 both give that base.
    const std::map<int, std::uint8_t> at10010 = {
        {0x10010, 0x11}, {0x10011, 0x22}, {0x10012, 0x33}, {0x10013, 0x44}};
    const std::string end = ":00000001FF\r\n";
    const std::string at10Line = at10Record + "\r\n";

    const std::string noEnd = ": line 2: no end record; the file may be cut short";
    struct Case {
        const char* what;
        std::string text;
        // The chip size handed to the parser. The buffer is larger, so a byte stored past the chip
        // is seen as well.
        int size;
        std::string outcome;
        std::map<int, std::uint8_t> stored;  // only ever for a loaded image
    };
    // Some numbers behind the cases: four bytes at 7E on a 128-byte chip first leave it at address
    // 80. Segment 0001 is base 0x10, so offset 0x10 lands on 0x20 again and clashes with the 01
    // given before. Four bytes at offset FFFE run on to 0x10001 under a linear address but are
    // refused under a segment, where offsets end at FFFF. Linear address 0002 puts offset 0x10 at
    // 0x20010, past a chip of 0x20000 bytes.
    const Case cases[] = {
        // What loads.
        {"lower case, LF",
         ":02002000abcd66\n:00000001ff\n",
         256,
         "loaded",
         {{0x20, 0xAB}, {0x21, 0xCD}}},
        {"CR LF", at10Line + end, 256, "loaded", at10},
        {"blank lines, indented records, blanks after them",
         "\r\n \t\r\n  :02002000ABCD66\t\r\n\t" + at10Record + "  \r\n" + end,
         256,
         "loaded",
         {{0x20, 0xAB}, {0x21, 0xCD}, {0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33}, {0x13, 0x44}}},
        {"byte order mark before the first record", "\xEF\xBB\xBF" + at10Line + end, 256, "loaded",
         at10},
        {"blank lines and a Ctrl-Z after the end record", at10Line + end + "\r\n \r\n\x1A", 256,
         "loaded", at10},
        {"segment record", ":020000021000EC\r\n" + at10Line + end, 131072, "loaded", at10010},
        {"linear address record", ":020000040001F9\r\n" + at10Line + end, 131072, "loaded",
         at10010},
        {"offset not wrapped at 64 KiB under a linear address",
         ":020000040000FA\r\n:04FFFE0001020304F5\r\n" + end,
         131072,
         "loaded",
         {{0xFFFE, 1}, {0xFFFF, 2}, {0x10000, 3}, {0x10001, 4}}},
        {"start address records passed over",
         ":0400000300000000F9\r\n" + at10Line + ":0400000500001234B1\r\n" + end, 256, "loaded",
         at10},
        {"overlapping records that agree",
         at10Line + Record(0, 0x12, {0x33, 0x44, 0x55}) + "\r\n" + end,
         256,
         "loaded",
         {{0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33}, {0x13, 0x44}, {0x14, 0x55}}},
        {"255 data bytes", record255 + "\r\n" + end, 512, "loaded", bytes255},

        // A file that does not end properly: cut short, or followed by something.
        {"no end record", at10Record, 256, "damaged" + noEnd, {}},
        {"no end record, Ctrl-Z at the end", at10Line + "\x1A", 256, "damaged" + noEnd, {}},
        {"text after the end record",
         at10Line + end + "; note\r\n",
         256,
         "damaged: line 3: text after the end record",
         {}},
        {"a record after the end record",
         at10Line + end + "\r\n" + at10Line,
         256,
         "damaged: line 4: text after the end record",
         {}},

        // A line that is not one whole record.
        {"a line that is no record",
         "; note\r\n" + at10Line + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"text after the checksum",
         at10Record + " ; note\r\n" + end,
         256,
         "damaged: line 1: 26 characters where its byte count needs 19",
         {}},
        {"two records on one line",
         at10Record + ":02002000ABCD66\r\n" + end,
         256,
         "damaged: line 1: 34 characters where its byte count needs 19",
         {}},
        {"byte order mark before a later record",
         at10Line + "\xEF\xBB\xBF" + end,
         256,
         "damaged: line 2: not a valid record",
         {}},
        {"Ctrl-Z before the end",
         at10Line + "\x1A\r\n" + end,
         256,
         "damaged: line 2: not a valid record",
         {}},
        {"binary data",
         std::string("\x00\xFF\x12:\x34", 5),
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"line shorter than its count",
         ":0400100011223344\r\n" + end,
         256,
         "damaged: line 1: 17 characters where its byte count needs 19",
         {}},
        {"count field cut off", ":0", 256, "damaged: line 1: not a valid record", {}},
        {"character that is no hex digit",
         ":04001000112G334442\r\n" + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"blank inside a record",
         ":04001000 1122334442\r\n" + end,
         256,
         "damaged: line 1: 20 characters where its byte count needs 19",
         {}},
        {"255 data bytes without the checksum",
         record255.substr(0, 519) + "\r\n" + end,
         512,
         "damaged: line 1: 519 characters where its byte count needs 521",
         {}},

        // Damaged records: nothing of the file is stored, not even the records before.
        {"wrong checksum",
         ":02002000ABCD66\r\n:040010001122334443\r\n" + end,
         256,
         "damaged: line 2: checksum 43, expected 42",
         {}},
        {"address record too short",
         ":00000002FE\r\n" + at10Line + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"record type beyond 05",
         at10Line + Record(6, 0, {}) + "\r\n" + end,
         256,
         "damaged: line 2: unknown record type 06",
         {}},
        {"record type FF",
         at10Line + Record(0xFF, 0, {1}) + "\r\n" + end,
         256,
         "damaged: line 2: unknown record type FF",
         {}},
        {"data past the end of its segment: readers disagree where it goes",
         ":020000020008F4\r\n:04FFFE0001020304F5\r\n" + end,
         131072,
         "damaged: line 2: data runs past the end of its segment (offset FFFF)",
         {}},
        {"overlapping records that disagree",
         at10Line + Record(0, 0x13, {0x45}) + "\r\n" + end,
         256,
         "damaged: line 2 gives 0x0013 a second, different value",
         {}},
        {"the same byte again through a segment",
         Record(0, 0x20, {0x01}) + "\r\n" + Record(2, 0, {0x00, 0x01}) + "\r\n" +
             Record(0, 0x10, {0x02}) + "\r\n" + end,
         256,
         "damaged: line 3 gives 0x0020 a second, different value",
         {}},

        // Data that does not fit, and no data at all.
        {"data at and beyond the size",
         ":04007E00A1A2A3A4F4\r\n" + end,
         128,
         "beyond: line 1: address 80 beyond the chip's 80 bytes",
         {}},
        {"linear address above the buffer",
         ":020000040002F8\r\n" + at10Line + end,
         131072,
         "beyond: line 2: address 20010 beyond the chip's 20000 bytes",
         {}},
        {"empty file", "", 256, "no data: no data", {}},
        {"only blank lines", "\r\n  \r\n", 256, "no data: no data", {}},
        {"only an end record", end, 256, "no data: no data", {}},
        {"a data record without data", ":00001000F0\r\n" + end, 256, "no data: no data", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buffer(kDataBufferSize + 64, 0x55);
        EXPECT_EQ(Outcome(ParseIntelHex(c.text, buffer.data(), c.size)), c.outcome);
        std::vector<std::uint8_t> expected(kDataBufferSize + 64, 0x55);
        for (const auto& [address, value] : c.stored) {
            expected[address] = value;
        }
        // Both vectors have the same length, which the three-iterator form relies on. The index of
        // the first difference is the address itself, printed in hex.
        const auto difference = std::mismatch(buffer.begin(), buffer.end(), expected.begin());
        EXPECT_TRUE(difference.first == buffer.end())
            << "first unexpected byte at " << std::hex << (difference.first - buffer.begin());
    }
}

}  // namespace
}  // namespace pellam
