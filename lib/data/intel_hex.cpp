#include "data/intel_hex.h"

#include <algorithm>
#include <array>

#include "data/file_io.h"

namespace pellam {

namespace {

enum RecordType {
    kDataRecord = 0x00,
    kEndRecord = 0x01,
    kSegmentRecord = 0x02,
    kLinearAddressRecord = 0x04,
};

// A line is read in pieces of this many characters: the longest record the format allows, 255
// data bytes with its mark, fields and checksum. A longer record cannot be complete.
constexpr int kMaxDataBytes = 255;
constexpr std::size_t kPieceLength = 1 + 2 * (4 + kMaxDataBytes + 1);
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
    char line[kPieceLength + 2];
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
    std::uint8_t* buffer;
    int size;
    std::int64_t base = 0;  // from the last segment or linear address record
    bool damaged = false;
    bool outOfRange = false;
    bool ended = false;
};

// A piece beginning with ":". A record whose fields do not all lie in the piece as hex digits
// counts as damaged and is not used; a wrong checksum alone still lets its data be stored.
void ReadRecord(std::string_view piece, HexReadState& state) {
    const std::optional<int> count = ParseHexField(piece.substr(1), 2);
    if (!count) {
        state.damaged = true;
        return;
    }
    std::array<std::uint8_t, kMaxDataBytes + 5>
        bytes;  // count, offset high, offset low, type, data, sum
    const int byteCount = *count + 5;
    unsigned sum = 0;
    for (int i = 0; i < byteCount; ++i) {
        // A field cut off by the end of the piece reads as no number, so a short record stops
        // here without looking past the line.
        const std::optional<int> value = ParseHexField(piece.substr(1 + 2 * i), 2);
        if (!value) {
            state.damaged = true;
            return;
        }
        bytes[i] = static_cast<std::uint8_t>(*value);
        sum += bytes[i];
    }
    if ((sum & 0xFF) != 0) {
        state.damaged = true;
    }
    const std::uint8_t* data = bytes.data() + 4;
    switch (bytes[3]) {
        case kDataRecord: {
            const std::int64_t first = state.base + (bytes[1] << 8 | bytes[2]);
            for (int i = 0; i < *count; ++i) {
                if (first + i < state.size) {
                    state.buffer[first + i] = data[i];
                } else {
                    state.outOfRange = true;
                }
            }
            break;
        }
        case kEndRecord:
            state.ended = true;
            break;
        case kSegmentRecord:
        case kLinearAddressRecord: {
            if (*count < 2) {
                state.damaged = true;
                break;
            }
            const std::int64_t value = data[0] << 8 | data[1];
            state.base = bytes[3] == kSegmentRecord ? value * 16 : value * 65536;
            break;
        }
        default:
            break;
    }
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

bool ParseIntelHex(std::string_view text, std::uint8_t* buffer, int size) {
    HexReadState state{buffer, size};
    std::size_t lineStart = 0;
    while (lineStart < text.size() && !state.ended) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r') {
            ++lineEnd;
        }
        for (std::size_t pieceStart = lineStart; pieceStart < lineEnd && !state.ended;
             pieceStart += kPieceLength) {
            const std::string_view piece =
                text.substr(pieceStart, std::min(kPieceLength, lineEnd - pieceStart));
            if (piece.front() == ':') {
                ReadRecord(piece, state);
            }
        }
        lineStart = lineEnd + 1;
    }
    return !state.damaged && !state.outOfRange;
}

bool ReadIntelHex(const std::string& name, std::uint8_t* buffer, int size) {
    const std::optional<std::string> text = ReadFileContents(name);
    return text && ParseIntelHex(*text, buffer, size);
}

bool WriteIntelHex(const std::string& name, const std::uint8_t* buffer, int size) {
    return WriteFileAtomically(name, FormatIntelHex(buffer, size));
}

}  // namespace pellam
