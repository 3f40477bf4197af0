#include "catalogue/catalogue.h"

#include <array>
#include <cctype>
#include <charconv>

namespace pellam {
namespace {

// clang-format off
constexpr std::array<ChipTypeInfo, kChipTypeCount> kCatalogue{{
    {"25C010(1K)", 128, 1, 8},
    {"25C020(2K)", 256, 4, 8},
    {"25C040(4K)", 512, 4, 8},
    {"25C080(8K)", 1024, 16, 16},
    {"25C160(16K)", 2048, 16, 16},
    {"25C320(32K)", 4096, 32, 16},
    {"25C640(64K)", 8192, 32, 16},
    {"25C128(128K)", 16384, 64, 16},
    {"25C256(256K)", 32768, 64, 16},
    {"25C512(512K)", 65536, 128, 24},
    {"25C1024(1024K)", 131072, 128, 24},
    {"M95010(1K)", 128, 1, 8},
    {"M95020(2K)", 256, 4, 8},
    {"M95040(4K)", 512, 4, 8},
    {"M95080(8K)", 1024, 16, 16},
    {"M95160(16K)", 2048, 16, 16},
    {"M95320(32K)", 4096, 32, 16},
    {"M95640(64K)", 8192, 32, 16},
    {"M95128(128K)", 16384, 64, 16},
    {"M95256(256K)", 32768, 64, 16},
    {"BR9010(1K)", 128, 2, 0},
    {"BR9020(2K)", 256, 2, 0},
    {"BR9040(4K)", 512, 2, 0},
    {"BR9080(8K)", 1024, 2, 0},
    {"BR9016(16K)", 2048, 2, 0},
    {"AK6420(2K)", 256, 2, 0},
    {"AK6440(4K)", 512, 2, 0},
    {"AK6480(8K)", 1024, 2, 0},
    {"AK6416(16K)", 2048, 2, 0},
}};
// clang-format on

constexpr int kFirstBitrev16Row = 20;
constexpr int kFirstSwap16Row = 25;

std::uint16_t Word(int high, int low) {
    return static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

// The two command words differ only in their instruction; build both from one rule.
std::uint16_t CommandWord(int row, int address, int spiInstruction, int bitrevOp, int swapOp) {
    switch (ChipFamilyOf(row)) {
        case ChipFamily::Spi8: {
            int instruction = spiInstruction;
            if (HasNinthAddressBit(row) && (address & 0x100)) {
                instruction |= 0x08;
            }
            return Word(0, instruction);
        }
        case ChipFamily::Bitrev16:
            if (row == 23) {
                return Word(bitrevOp + (address & 1) * 0x80, address >> 1);
            }
            if (row == 24) {
                return Word(bitrevOp + (address & 3) * 0x40, address >> 2);
            }
            return Word(bitrevOp, address);
        case ChipFamily::Swap16:
            if (row == 27) {
                return Word(swapOp + ((address >> 8) & 1), address);
            }
            if (row == 28) {
                return Word(swapOp + ((address >> 8) & 3), address);
            }
            return Word(swapOp, address);
    }
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsValidChipRow(int row) {
    return row >= 0 && row < kChipTypeCount;
}

const ChipTypeInfo& ChipAt(int row) {
    return kCatalogue[static_cast<std::size_t>(IsValidChipRow(row) ? row : kDefaultChipRow)];
}

ChipFamily ChipFamilyOf(int row) {
    if (!IsValidChipRow(row)) {
        row = kDefaultChipRow;  // the same fallback as ChipAt, so size and framing agree
    }
    if (row >= kFirstSwap16Row) {
        return ChipFamily::Swap16;
    }
    if (row >= kFirstBitrev16Row) {
        return ChipFamily::Bitrev16;
    }
    return ChipFamily::Spi8;
}

bool IsThreeWire(ChipFamily family) {
    return family != ChipFamily::Spi8;
}

bool HasNinthAddressBit(int row) {
    return row == 2 || row == 13;
}

bool HasEraseAndIdentifier(int row) {
    return row == 9 || row == 10;
}

std::uint16_t ReadCommand(int row, int address) {
    return CommandWord(row, address, 0x03, 0x15, 0xA8);
}

std::uint16_t WriteCommand(int row, int address) {
    return CommandWord(row, address, 0x02, 0x25, 0xA4);
}

int FindChipRow(std::string_view text) {
    int row = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error == std::errc() && end == text.data() + text.size()) {
        return IsValidChipRow(row) ? row : -1;
    }
    for (int i = 0; i < kChipTypeCount; ++i) {
        std::string_view name = kCatalogue[static_cast<std::size_t>(i)].name;
        std::string_view shortName = name.substr(0, name.find('('));
        if (EqualsIgnoreCase(text, name) || EqualsIgnoreCase(text, shortName)) {
            return i;
        }
    }
    return -1;
}

}  // namespace pellam
