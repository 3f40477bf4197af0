/*
 * Holds the fixed table of chip types and finds entries in it by name. The table is constant and
 * lives as long as the program, so the pointers and spans handed out stay valid and a ChipModel
 * can keep a reference to its row instead of a copy. A lookup tries both forms of each name
 * through EqualsIgnoringCase, while BusOf reduces a row's protocol to the kind of bus it needs.
 */
#include "chip_types.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pellam::sim {
namespace {

using enum ChipProtocol;

// clang-format off
constexpr auto kChipTypes = std::to_array<SimChipType>({
//   name               size    page kind  addr 9th   erase  identifier
    {"25C010(1K)",      128,    1,   Spi,  8,  false, false, 0},
    {"25C020(2K)",      256,    4,   Spi,  8,  false, false, 0},
    {"25C040(4K)",      512,    4,   Spi,  8,  true,  false, 0},
    {"25C080(8K)",      1024,   16,  Spi,  16, false, false, 0},
    {"25C160(16K)",     2048,   16,  Spi,  16, false, false, 0},
    {"25C320(32K)",     4096,   32,  Spi,  16, false, false, 0},
    {"25C640(64K)",     8192,   32,  Spi,  16, false, false, 0},
    {"25C128(128K)",    16384,  64,  Spi,  16, false, false, 0},
    {"25C256(256K)",    32768,  64,  Spi,  16, false, false, 0},
    {"25C512(512K)",    65536,  128, Spi,  24, false, true,  0x2905},
    {"25C1024(1024K)",  131072, 128, Spi,  24, false, true,  0x2910},
    {"M95010(1K)",      128,    1,   Spi,  8,  false, false, 0},
    {"M95020(2K)",      256,    4,   Spi,  8,  false, false, 0},
    {"M95040(4K)",      512,    4,   Spi,  8,  true,  false, 0},
    {"M95080(8K)",      1024,   16,  Spi,  16, false, false, 0},
    {"M95160(16K)",     2048,   16,  Spi,  16, false, false, 0},
    {"M95320(32K)",     4096,   32,  Spi,  16, false, false, 0},
    {"M95640(64K)",     8192,   32,  Spi,  16, false, false, 0},
    {"M95128(128K)",    16384,  64,  Spi,  16, false, false, 0},
    {"M95256(256K)",    32768,  64,  Spi,  16, false, false, 0},
    {"BR9010(1K)",      128,    2,   Br90, 8,  false, false, 0},
    {"BR9020(2K)",      256,    2,   Br90, 8,  false, false, 0},
    {"BR9040(4K)",      512,    2,   Br90, 8,  false, false, 0},
    {"BR9080(8K)",      1024,   2,   Br90, 9,  false, false, 0},
    {"BR9016(16K)",     2048,   2,   Br90, 10, false, false, 0},
    {"AK6420(2K)",      256,    2,   Ak64, 8,  false, false, 0},
    {"AK6440(4K)",      512,    2,   Ak64, 8,  false, false, 0},
    {"AK6480(8K)",      1024,   2,   Ak64, 9,  false, false, 0},
    {"AK6416(16K)",     2048,   2,   Ak64, 10, false, false, 0},
});
// clang-format on

}  // namespace

// Names of different lengths are unequal, so a prefix such as "25C0" matches nothing.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts matter because std::toupper is undefined for a negative char, which a
        // non-ASCII byte in a bench file can be.
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// The two 3-wire protocols share one bus kind; they differ in bit order and commands, which is the
// chip model's concern.
BusKind BusOf(ChipProtocol protocol) {
    switch (protocol) {
        case Spi:
            return BusKind::Spi;
        case Br90:
        case Ak64:
            return BusKind::ThreeWire;
    }
    return BusKind::Spi;
}

std::span<const SimChipType> SimChipTypes() {
    return kChipTypes;
}

const SimChipType* FindSimChipType(std::string_view name) {
    for (const SimChipType& type : kChipTypes) {
        // For "25C040(4K)" the bracket is at index 6, leaving "25C040". A name without a bracket
        // would be kept whole, since find then returns npos.
        const std::string_view shortName = type.name.substr(0, type.name.find('('));
        if (EqualsIgnoringCase(name, type.name) || EqualsIgnoringCase(name, shortName)) {
            // Points into the static table, so the caller must not free it.
            return &type;
        }
    }
    return nullptr;
}

}  // namespace pellam::sim
