#include "data/intel_hex.h"

#include <algorithm>
#include <array>

#include "data/file_io.h"
#include "data/record_text.h"

namespace pellam {

namespace {

enum RecordType {
    kDataRecord = 0x00,
    kEndRecord = 0x01,
    kSegmentRecord = 0x02,
    kStartSegmentRecord = 0x03,
    kLinearAddressRecord = 0x04,
    kStartLinearRecord = 0x05,
};

// The most data bytes one record holds.
constexpr int kMaxDataBytes = 255;

void AppendRecord(std::string& text, int type, int offset, const std::uint8_t* data, int count) {
    unsigned sum = 0;
    auto put = [&](unsigned value) {
        AppendHexByte(text, value);
        sum += value;
    };
    text.push_back(':');
    put(static_cast<unsigned>(count));
    put(static_cast<unsigned>(offset >> 8) & 0xFF);
    put(static_cast<unsigned>(offset) & 0xFF);
    put(static_cast<unsigned>(type));
    for (int i = 0; i < count; ++i) {
        put(data[i]);
    }
    put((0x100 - (sum & 0xFF)) & 0xFF);
    text.append("\r\n");
}

// Where the data records' offsets count from: the last segment or linear address record.
struct AddressBase {
    std::int64_t base = 0;
    bool segment = false;  // a segment's offsets wrap at FFFF, by the format; readers disagree
};

// A line that must be exactly one record: a fault when it is not, or the record is damaged. A
// text that is no image must never load as one, so nothing is guessed or skipped.
LineResult ReadRecord(std::string_view line, AddressBase& address, RecordImage& image) {
    std::array<std::uint8_t, kMaxDataBytes + 5> bytes;  // count, offset, type, data, checksum
    const auto invalid = Failure{LineFault{TextId::RecordNotValid, {}}};
    if (line.front() != ':' || line.size() < 3 ||
        !HexPairsToBytes(line.substr(1, 2), bytes.data(), 1)) {
        return invalid;
    }
    const int count = bytes[0];
    // Cut short, or more on the line, such as a second record.
    if (const auto length = CheckLength(line.size(), 1 + 2 * static_cast<std::size_t>(count + 5));
        !length) {
        return Failure{length.error()};
    }
    if (!HexPairsToBytes(line.substr(1), bytes.data(), bytes.size())) {
        return invalid;
    }
    unsigned sum = 0;
    for (int i = 0; i < count + 4; ++i) {
        sum += bytes[i];
    }
    if (const auto checked = CheckSum(bytes[count + 4], 0x100 - (sum & 0xFF)); !checked) {
        return Failure{checked.error()};
    }
    const std::uint8_t* data = bytes.data() + 4;
    const int offset = bytes[1] << 8 | bytes[2];
    switch (bytes[3]) {
        case kDataRecord: {
            if (address.segment && offset + count > 0x10000) {
                return Failure{LineFault{TextId::RecordPastSegment, {}}};
            }
            const auto stored = image.store(address.base + offset, data, count);
            if (!stored) {
                return Failure{stored.error()};
            }
            return LineRead::Next;
        }
        case kEndRecord:
            return LineRead::End;
        case kSegmentRecord:
        case kLinearAddressRecord: {
            if (count != 2) {
                return invalid;
            }
            const std::int64_t value = data[0] << 8 | data[1];
            address.segment = bytes[3] == kSegmentRecord;
            address.base = address.segment ? value * 16 : value * 65536;
            return LineRead::Next;
        }
        case kStartSegmentRecord:
        case kStartLinearRecord:
            return LineRead::Next;  // where a program starts: nothing of the image
        default:
            return Failure{LineFault{TextId::RecordUnknownType, {HexText(bytes[3], 2)}}};
    }
}

}  // namespace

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
    AddressBase address;
    return ReadRecordLines(text, buffer, size,
                           [&address](std::string_view line, RecordImage& image) {
                               return ReadRecord(line, address, image);
                           });
}

LoadResult ReadIntelHex(const std::string& name, std::uint8_t* buffer, int size) {
    const Result<std::string> text = ReadFileContents(name);
    if (!text) {
        return LoadFailed(LoadFailure::Unreadable, TextId::FileCannotBeRead, {text.error().reason});
    }
    return ParseIntelHex(*text, buffer, size);
}

Result<void> WriteIntelHex(const std::string& name, const std::uint8_t* buffer, int size) {
    return WriteFileAtomically(name, FormatIntelHex(buffer, size));
}

}  // namespace pellam
