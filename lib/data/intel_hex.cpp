#include "data/intel_hex.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/file_io.h"

namespace pellam {

namespace {

enum RecordType {
    kDataRecord = 0x00,
    kEndRecord = 0x01,
    kSegmentRecord = 0x02,
    kLinearAddressRecord = 0x04,
};

// The longest record the format allows: 255 data bytes with its mark, fields and checksum.
constexpr int kMaxDataBytes = 255;
constexpr std::size_t kMaxRecordLength = 1 + 2 * (4 + kMaxDataBytes + 1);
// Set aside around the records: what editors on other systems add to a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEndOfFileMark = '\x1A';  // Ctrl-Z
constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::array<std::int8_t, 256> MakeHexValueTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int digit = 0; digit < 16; ++digit) {
        table[static_cast<unsigned char>(kHexDigits[digit])] = static_cast<std::int8_t>(digit);
        if (digit >= 10) {
            table[static_cast<unsigned char>(kHexDigits[digit] - 'A' + 'a')] =
                static_cast<std::int8_t>(digit);
        }
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kHexValue = MakeHexValueTable();

void AppendRecord(std::string& text, int type, int offset, const std::uint8_t* data, int count) {
    char line[kMaxRecordLength + 2];
    char* out = line;
    unsigned sum = 0;
    auto put = [&](unsigned value) {
        *out++ = kHexDigits[(value >> 4) & 0xF];
        *out++ = kHexDigits[value & 0xF];
        sum += value;
    };
    *out++ = ':';
    put(static_cast<unsigned>(count));
    put(static_cast<unsigned>(offset >> 8) & 0xFF);
    put(static_cast<unsigned>(offset) & 0xFF);
    put(static_cast<unsigned>(type));
    for (int i = 0; i < count; ++i) {
        put(data[i]);
    }
    put((0x100 - (sum & 0xFF)) & 0xFF);
    *out++ = '\r';
    *out++ = '\n';
    text.append(line, static_cast<std::size_t>(out - line));
}

struct HexReadState {
    std::vector<std::uint8_t> image;  // the active range, taken only when the whole text reads
    std::vector<std::uint8_t> named;  // 1 for the bytes a record has given a value
    std::int64_t base = 0;            // from the last segment or linear address record
    bool anyData = false;
    bool beyondRange = false;
    bool ended = false;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return kHexValue[static_cast<unsigned char>(c)] >= 0;
}

std::string_view TrimBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// A line that must be exactly one record. False when it is not, or the record is damaged: a text
// that is no image must never load as one, so nothing is guessed or skipped.
bool ReadRecord(std::string_view line, HexReadState& state) {
    const std::string_view digits = line.substr(1);
    if (line.front() != ':' || digits.size() < 10 || digits.size() % 2 != 0 ||
        !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
        return false;
    }
    const int count = *ParseHexField(digits, 2);
    const int byteCount = count + 5;  // count, offset high, offset low, type, data, sum
    if (digits.size() != 2 * static_cast<std::size_t>(byteCount)) {
        return false;  // cut short, or more on the line, such as a second record
    }
    std::array<std::uint8_t, kMaxDataBytes + 5> bytes;
    unsigned sum = 0;
    for (int i = 0; i < byteCount; ++i) {
        bytes[i] =
            static_cast<std::uint8_t>(kHexValue[static_cast<unsigned char>(digits[2 * i])] << 4 |
                                      kHexValue[static_cast<unsigned char>(digits[2 * i + 1])]);
        sum += bytes[i];
    }
    if ((sum & 0xFF) != 0) {
        return false;
    }
    const std::uint8_t* data = bytes.data() + 4;
    switch (bytes[3]) {
        case kDataRecord: {
            const std::int64_t first = state.base + (bytes[1] << 8 | bytes[2]);
            for (int i = 0; i < count; ++i) {
                state.anyData = true;
                const std::int64_t address = first + i;
                if (address >= static_cast<std::int64_t>(state.image.size())) {
                    state.beyondRange = true;
                    continue;
                }
                // Records that overlap may repeat a byte, never change it: which one was meant?
                if (state.named[address] && state.image[address] != data[i]) {
                    return false;
                }
                state.image[address] = data[i];
                state.named[address] = 1;
            }
            break;
        }
        case kEndRecord:
            state.ended = true;
            break;
        case kSegmentRecord:
        case kLinearAddressRecord: {
            if (count != 2) {
                return false;
            }
            const std::int64_t value = data[0] << 8 | data[1];
            state.base = bytes[3] == kSegmentRecord ? value * 16 : value * 65536;
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace

std::optional<int> ParseHexField(std::string_view text, int n) {
    if (n < 1 || n > 7 || text.size() < static_cast<std::size_t>(n)) {
        return std::nullopt;
    }
    int i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i == n) {
        return std::nullopt;
    }
    int value = 0;
    for (; i < n; ++i) {
        const int digit = kHexValue[static_cast<unsigned char>(text[i])];
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::string FormatIntelHex(const std::uint8_t* buffer, int size) {
    std::string text;
    text.reserve((static_cast<std::size_t>(std::max(size, 0)) / 16 + 16) * 45);
    int address = 0;
    int announcedSegment = 0;
    while (address < size) {
        const int count = std::min({16, 0x10000 - address % 0x10000, size - address});
        AppendRecord(text, kDataRecord, address % 0x10000, buffer + address, count);
        address += count;
        const int segment = address / 0x10000 * 0x1000;
        if (segment != announcedSegment && address < size) {
            const std::uint8_t segmentBytes[2] = {static_cast<std::uint8_t>(segment >> 8),
                                                  static_cast<std::uint8_t>(segment & 0xFF)};
            AppendRecord(text, kSegmentRecord, 0, segmentBytes, 2);
            announcedSegment = segment;
        }
    }
    AppendRecord(text, kEndRecord, 0, nullptr, 0);
    return text;
}

LoadResult ParseIntelHex(std::string_view text, std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (!text.empty() && text.back() == kEndOfFileMark) {
        text.remove_suffix(1);
    }
    HexReadState state{std::vector<std::uint8_t>(buffer, buffer + activeSize),
                       std::vector<std::uint8_t>(activeSize)};
    std::size_t lineStart = 0;
    while (lineStart < text.size() && !state.ended) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r') {
            ++lineEnd;
        }
        const std::string_view line = TrimBlanks(text.substr(lineStart, lineEnd - lineStart));
        if (!line.empty() && !ReadRecord(line, state)) {
            return LoadResult::Failed;
        }
        lineStart = lineEnd + 1;
    }
    if (state.beyondRange) {
        return LoadResult::BeyondRange;
    }
    if (!state.anyData) {
        return LoadResult::NoData;
    }
    std::copy(state.image.begin(), state.image.end(), buffer);
    return LoadResult::Loaded;
}

LoadResult ReadIntelHex(const std::string& name, std::uint8_t* buffer, int size) {
    const std::optional<std::string> text = ReadFileContents(name);
    return text ? ParseIntelHex(*text, buffer, size) : LoadResult::Failed;
}

Result<void> WriteIntelHex(const std::string& name, const std::uint8_t* buffer, int size) {
    return WriteFileAtomically(name, FormatIntelHex(buffer, size));
}

}  // namespace pellam
