/*
 * Checks the Motorola S-record writer and parser against literal lines and against records built
 * here. The Record helper assembles a line with a correct checksum, and the reading tests join
 * such lines with hand-written damaged ones. FormatSRecord's output is compared as text and also
 * paired with ParseSRecord for round trips on both sides of the 16-bit address limit. For parsing,
 * a table gives the input text, the expected outcome string and the bytes that must be stored, and
 * the whole buffer is compared so that stray writes show. The last test covers a record count too
 * large for its field.
 */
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
    // The count covers the address, the data and the checksum byte, but not the type or itself:
    // four bytes at a 2-byte address give 2 + 4 + 1 = 7.
    const int count = addressBytes + static_cast<int>(data.size()) + 1;
    std::string line = "S" + std::to_string(type) + HexByte(count);
    int sum = count;
    // The address goes out high byte first: with 2 bytes the shift runs 8, 0, so 0x10 becomes 00
    // then 10. Being 64 bits wide, the address can hold FFFFFFFF for an S3 record as a positive
    // value.
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
        const int byte = static_cast<int>(address >> shift) & 0xFF;
        line += HexByte(byte);
        sum += byte;
    }
    for (int byte : data) {
        line += HexByte(byte);
        sum += byte;
    }
    // The checksum is the ones' complement of the sum's low byte. For S1070010112233443E the
    // count, address and data add up to 0xC1, which gives 3E.
    return line + HexByte(~sum & 0xFF);
}

TEST(SRecordWriting, HeaderDataCountAndEndRecords) {
    std::vector<std::uint8_t> counting(40);
    for (int i = 0; i < 40; ++i) {
        counting[i] = static_cast<std::uint8_t>(i);
    }
    // 40 bytes split into records of 32 and 8, so the counts are 0x23 (2 + 32 + 1) and 0x0B (2 + 8
    // + 1), and the second record starts at 0x20. S5 then carries the 2 data records in its
    // address field.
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
    // At 32 bytes a record, 128 bytes make 4 records with the last at 0x60, 65536 make 0x0800 and
    // 131072 make 0x1000. The image is all FF, so these counts also show that blank stretches are
    // written out, not skipped.
    const Case cases[] = {
        {128, "S1230060", "S5030004F8", "S9030000FC"},
        {65536, "S123FFE0", "S5030800F4", "S9030000FC"},
        {131072, "S22401FFE0", "S5031000EC", "S804000000FB"},
    };
    const std::vector<std::uint8_t> erased(kDataBufferSize, 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::string> lines = SplitCrLfLines(FormatSRecord(erased.data(), c.size));
        // The 3 extra lines are header, count and end record. This has to stop the test on
        // failure, since the checks below index back from the end.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.size / 32 + 3));
        EXPECT_EQ(lines.front(), "S0030000FC");
        EXPECT_EQ(lines[lines.size() - 3].substr(0, std::string(c.lastData).size()), c.lastData);
        EXPECT_EQ(lines[lines.size() - 2], c.count);
        EXPECT_EQ(lines.back(), c.end);
        // An image of exactly 65536 bytes ends at FFFF, which two address bytes still hold, so the
        // comparison must be strict.
        const char dataType = c.size > 65536 ? '2' : '1';
        EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end() - 2,
                                [dataType](const auto& line) { return line[1] == dataType; }));
    }
}

TEST(SRecordWriting, ImagesReadBackUnchanged) {
    // 1000 is 31 * 32 + 8 and ends in a short record; 65537 leaves a single byte at 0x10000, the
    // first address that needs S2.
    ExpectImagesReadBack(ParseSRecord, FormatSRecord, {128, 1000, 65536, 65537, 131072});
}

// Each case starts from a buffer of 0x55 with guard bytes beyond the largest chip, so a byte
// stored anywhere but the expected addresses shows, and so does any byte a failed read stored.
TEST(SRecordReading, RecordsAndFaults) {
    const std::string at10 = Record(1, 2, 0x10, {0x11, 0x22, 0x33, 0x44});
    // Pins Record itself to a literal line; if the helper were wrong, the cases built with it
    // below would prove nothing.
    ASSERT_EQ(at10, "S1070010112233443E");
    const std::string at10Line = at10 + "\r\n";
    const std::map<int, std::uint8_t> at10Bytes = {
        {0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33}, {0x13, 0x44}};
    // The header's text sits at address 0, so a parser that stored it as data would overwrite the
    // 0x55 there and fail the comparison.
    const std::string header = Record(0, 2, 0, {'p', 'e', 'l', 'l', 'a', 'm'}) + "\r\n";
    const std::string end = "S9030000FC\r\n";
    std::vector<int> longest(251);  // a count of 255 with a 3-byte address
    std::map<int, std::uint8_t> longestBytes;
    for (int i = 0; i < 251; ++i) {
        longest[i] = i;
        // The run starts above 0xFFFF: losing the top address byte would put it at 0x0040 instead.
        longestBytes[0x10040 + i] = static_cast<std::uint8_t>(i);
    }

    const std::string count1 = "S5030001FB\r\n";
    struct Case {
        const char* what;
        std::string text;
        int size;
        // The kind of result, a colon and the message; a plain "loaded" carries no message.
        std::string outcome;
        std::map<int, std::uint8_t> stored;  // only ever for a loaded image
    };
    const Case cases[] = {
        // What loads.
        {"header, S1, count and end", header + at10Line + count1 + end, 256, "loaded", at10Bytes},
        {"a count and no end record, as srec_cat writes", header + at10 + "\n" + count1, 256,
         "loaded", at10Bytes},
        {"an end record and no count, as objcopy writes", at10Line + end, 256, "loaded", at10Bytes},
        {"lower-case digits", "S1070010112233443e\r\n" + end, 256, "loaded", at10Bytes},
        {"indented, behind a byte order mark, Ctrl-Z at the end",
         "\xEF\xBB\xBF  " + at10 + " \t\r\n" + end + "\r\n\x1A", 256, "loaded", at10Bytes},
        {"S2 with the longest record",
         Record(2, 3, 0x10040, longest) + "\r\n" + Record(8, 3, 0, {}) + "\r\n", 131072, "loaded",
         longestBytes},
        {"S3 and S7",
         Record(3, 4, 0x10, {0x11, 0x22, 0x33, 0x44}) + "\r\n" + Record(7, 4, 0, {}) + "\r\n", 256,
         "loaded", at10Bytes},
        {"S6 count", at10Line + Record(6, 3, 1, {}) + "\r\n", 256, "loaded", at10Bytes},
        {"overlapping records that agree", at10Line + Record(1, 2, 0x13, {0x44}) + "\r\n" + end,
         256, "loaded", at10Bytes},

        // A file that does not end properly: cut short, or followed by something.
        {"neither an end nor a count record",
         header + at10 + "\n",
         256,
         "damaged: line 3: no end record; the file may be cut short",
         {}},
        {"data after the count",
         at10Line + count1 + at10Line,
         256,
         "damaged: line 4: no end record; the file may be cut short",
         {}},
        {"text after the end record",
         at10Line + end + "not a record\r\n",
         256,
         "damaged: line 3: text after the end record",
         {}},

        // Damaged files: nothing is stored.
        {"wrong checksum",
         "S1070010112233443F\r\n" + end,
         256,
         "damaged: line 1: checksum 3F, expected 3E",
         {}},
        {"wrong checksum in the header",
         "S0030000FD\r\n" + at10Line + end,
         256,
         "damaged: line 1: checksum FD, expected FC",
         {}},
        {"record cut short",
         "S10700101122334\r\n" + end,
         256,
         "damaged: line 1: 15 characters where its byte count needs 18",
         {}},
        {"text after the checksum",
         at10 + " ; note\r\n" + end,
         256,
         "damaged: line 1: 25 characters where its byte count needs 18",
         {}},
        {"two records on one line",
         at10 + at10 + "\r\n" + end,
         256,
         "damaged: line 1: 36 characters where its byte count needs 18",
         {}},
        {"a line that is no record",
         "; note\r\n" + at10Line + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"lower-case record mark",
         "s1070010112233443E\r\n" + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"reserved S4",
         Record(4, 2, 0x10, {0x11}) + "\r\n" + at10Line + end,
         256,
         "damaged: line 1: unknown record type S4",
         {}},
        {"type that is no digit",
         "SA070010112233443E\r\n" + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"count shorter than the address",
         "S10200FD\r\n" + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"character that is no hex digit",
         "S107001011223G443E\r\n" + end,
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"S5 count that disagrees",
         at10Line + "S5030002FA\r\n" + end,
         256,
         "damaged: line 2: the count record says 2 data records, 1 come before it",
         {}},
        {"S5 count before its records",
         count1 + at10Line + end,
         256,
         "damaged: line 1: the count record says 1 data records, 0 come before it",
         {}},
        {"end record with data",
         at10Line + Record(9, 2, 0, {0x00}) + "\r\n",
         256,
         "damaged: line 2: not a valid record",
         {}},
        {"overlapping records that disagree",
         at10Line + Record(1, 2, 0x13, {0x45}) + "\r\n" + end,
         256,
         "damaged: line 2 gives 0x0013 a second, different value",
         {}},
        {"binary data",
         std::string("\x00\xFFS1\x34", 5),
         256,
         "damaged: line 1: not a valid record",
         {}},
        {"Intel HEX", ":040010001122334442\r\n", 256, "damaged: line 1: not a valid record", {}},

        // Data that does not fit, and no data at all.
        {"data at and beyond the size",
         Record(1, 2, 0x7E, {1, 2, 3, 4}) + "\r\n" + end,
         128,
         "beyond: line 1: address 80 beyond the chip's 80 bytes",
         {}},
        {"S3 address above the buffer",
         Record(3, 4, 0xFFFFFFFF, {1}) + "\r\n" + end,
         131072,
         "beyond: line 1: address FFFFFFFF beyond the chip's 20000 bytes",
         {}},
        {"empty file", "", 256, "no data: no data", {}},
        {"only a header and an end record", header + end, 256, "no data: no data", {}},
        {"a data record without data",
         Record(1, 2, 0x10, {}) + "\r\n" + end,
         256,
         "no data: no data",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buffer(kDataBufferSize + 64, 0x55);
        // The parser is given the case's chip size, not the buffer's length, so that size is the
        // limit it must keep to.
        EXPECT_EQ(Outcome(ParseSRecord(c.text, buffer.data(), c.size)), c.outcome);
        std::vector<std::uint8_t> expected(kDataBufferSize + 64, 0x55);
        // Failed cases have an empty map, which leaves the expected buffer at 0x55 throughout.
        for (const auto& [address, value] : c.stored) {
            expected[address] = value;
        }
        // Both vectors have the same length, so this form cannot run past the end of expected; the
        // distance to the first difference is the address of the wrong byte.
        const auto difference = std::mismatch(buffer.begin(), buffer.end(), expected.begin());
        EXPECT_TRUE(difference.first == buffer.end())
            << "first unexpected byte at " << std::hex << (difference.first - buffer.begin());
    }
}

// A count record's field holds the count's low 16 bits: a file of more than 65535 data records,
// as srec_cat writes one, still counts right.
TEST(SRecordReading, ACountRecordHoldsTheCountModulo65536) {
    std::string records;
    std::vector<std::uint8_t> expected(65537);
    for (int address = 0; address < 65537; ++address) {
        // The last byte, at 65536, comes out as 0, which differs from the buffer's 0xFF fill, so
        // losing the final record would show.
        expected[address] = static_cast<std::uint8_t>(address * 7);
        // One byte per record gives 65537 records, and the last address, 0x10000, needs the 3-byte
        // form.
        records += Record(2, 3, address, {expected[address]}) + "\n";
    }
    const std::string end = Record(8, 3, 0, {}) + "\n";
    std::vector<std::uint8_t> buffer(131072, 0xFF);
    // 65537 modulo 65536 is 1, so a count record of 1 agrees.
    EXPECT_EQ(
        Outcome(ParseSRecord(records + Record(5, 2, 1, {}) + "\n" + end, buffer.data(), 131072)),
        "loaded");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    // The same records with a count of 0 must fail. The message gives the full 65537, not the
    // reduced value, and the count record is the line after all the data.
    EXPECT_EQ(
        Outcome(ParseSRecord(records + Record(5, 2, 0, {}) + "\n" + end, buffer.data(), 131072)),
        "damaged: line 65538: the count record says 0 data records, 65537 come before it");
}

}  // namespace
}  // namespace pellam
