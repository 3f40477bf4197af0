#include "data/srecord.h"

#include <algorithm>
#include <array>

#include "data/file_io.h"
#include "data/record_text.h"

namespace pellam {
namespace {

constexpr int kDataBytesPerRecord = 32;
constexpr int kMaxCount = 255;  // bytes after the count: address, data and checksum

// Bytes of the address field of each record type, 0 for the reserved S4.
constexpr std::array<int, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

void AppendRecord(std::string& text, int type, std::uint32_t address, const std::uint8_t* data,
                  int count) {
    const int addressBytes = kAddressBytes[type];
    const unsigned length = static_cast<unsigned>(addressBytes + count + 1);
    unsigned sum = length;
    text.push_back('S');
    text.push_back(static_cast<char>('0' + type));
    AppendHexByte(text, length);
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
        const unsigned byte = (address >> shift) & 0xFF;
        AppendHexByte(text, byte);
        sum += byte;
    }
    for (int i = 0; i < count; ++i) {
        AppendHexByte(text, data[i]);
        sum += data[i];
    }
    AppendHexByte(text, ~sum & 0xFF);
    text.append("\r\n");
}

struct SRecordState {
    std::int64_t dataRecords = 0;  // S1, S2 and S3 read so far, for an S5 or S6 to check
};

// A line that must be exactly one record: a fault when it is not, or the record is damaged.
LineResult ReadRecord(std::string_view line, SRecordState& state, RecordImage& image) {
    std::array<std::uint8_t, kMaxCount + 1> bytes;  // count, address, data, checksum
    const auto invalid = Failure{LineFault{TextId::RecordNotValid, {}}};
    if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9' ||
        !HexPairsToBytes(line.substr(2, 2), bytes.data(), 1)) {
        return invalid;
    }
    const int type = line[1] - '0';
    const int addressBytes = kAddressBytes[type];
    const int count = bytes[0];
    if (addressBytes == 0) {
        return Failure{LineFault{TextId::RecordUnknownType, {std::string(line.substr(0, 2))}}};
    }
    // Cut short, or more on the line, such as a second record.
    if (const auto length = CheckLength(line.size(), 2 + 2 * static_cast<std::size_t>(count + 1));
        !length) {
        return Failure{length.error()};
    }
    if (count < addressBytes + 1 || !HexPairsToBytes(line.substr(2), bytes.data(), bytes.size())) {
        return invalid;
    }
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    if (const auto checked = CheckSum(bytes[count], ~sum); !checked) {
        return Failure{checked.error()};
    }
    std::int64_t address = 0;
    for (int i = 1; i <= addressBytes; ++i) {
        address = address << 8 | bytes[i];
    }
    const std::uint8_t* data = bytes.data() + 1 + addressBytes;
    const int dataCount = count - addressBytes - 1;
    switch (type) {
        case 0:
            return LineRead::Next;  // a header: a name or a note, nothing of the image
        case 1:
        case 2:
        case 3: {
            ++state.dataRecords;
            const auto stored = image.store(address, data, dataCount);
            if (!stored) {
                return Failure{stored.error()};
            }
            return LineRead::Next;
        }
        case 5:
        case 6: {
            if (dataCount != 0) {
                return invalid;
            }
            // The field holds the count's low 16 or 24 bits. A count that disagrees says records
            // were lost or added on the way.
            const std::int64_t counted =
                state.dataRecords % (std::int64_t{1} << (8 * addressBytes));
            if (address != counted) {
                return Failure{
                    LineFault{TextId::RecordCountDisagrees,
                              {std::to_string(address), std::to_string(state.dataRecords)}}};
            }
            return LineRead::MayEnd;  // a file may end with its count
        }
        default:
            if (dataCount != 0) {
                return invalid;
            }
            return LineRead::End;
    }
}

}  // namespace

std::string FormatSRecord(const std::uint8_t* buffer, int size) {
    const bool wide = size > 0x10000;
    std::string text;
    text.reserve((static_cast<std::size_t>(std::max(size, 0)) / kDataBytesPerRecord + 4) * 80);
    AppendRecord(text, 0, 0, nullptr, 0);
    std::uint32_t records = 0;
    for (int address = 0; address < size; address += kDataBytesPerRecord) {
        AppendRecord(text, wide ? 2 : 1, static_cast<std::uint32_t>(address), buffer + address,
                     std::min(kDataBytesPerRecord, size - address));
        ++records;
    }
    AppendRecord(text, records > 0xFFFF ? 6 : 5, records, nullptr, 0);
    AppendRecord(text, wide ? 8 : 9, 0, nullptr, 0);
    return text;
}

LoadResult ParseSRecord(std::string_view text, std::uint8_t* buffer, int size) {
    SRecordState state;
    return ReadRecordLines(text, buffer, size, [&state](std::string_view line, RecordImage& image) {
        return ReadRecord(line, state, image);
    });
}

LoadResult ReadSRecord(const std::string& name, std::uint8_t* buffer, int size) {
    const Result<std::string> text = ReadFileContents(name);
    if (!text) {
        return LoadFailed(LoadFailure::Unreadable, TextId::FileCannotBeRead, {text.error().reason});
    }
    return ParseSRecord(*text, buffer, size);
}

Result<void> WriteSRecord(const std::string& name, const std::uint8_t* buffer, int size) {
    return WriteFileAtomically(name, FormatSRecord(buffer, size));
}

}  // namespace pellam
