/*
 * Moves instructions, values and data blocks between the core and the chip through the
 * connection's driver, changing bit or byte order where the chip's family asks for it. The shift
 * and block calls do not touch the chip select, so their caller frames them with SelectChip and
 * DeselectChip; the write enable and disable calls frame themselves. Data comes in through
 * ReceiveBytes, which announces the length first. The family is looked up at each call, so a new
 * chip in the connection takes effect at once.
 */
#include "link/bus.h"

#include <algorithm>
#include <vector>

#include "link/connection.h"

namespace pellam {
namespace {

// Mirrors each index: 0x03 has bits 0 and 1 set, which become 0x80 and 0x40, so its entry is 0xC0.
constexpr std::array<std::uint8_t, 256> MakeBitReversal() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (i & (1 << bit)) {
                reversed |= 0x80 >> bit;
            }
        }
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(reversed);
    }
    return table;
}

constexpr std::uint16_t kDataOutLine = 0x0010;
constexpr std::uint8_t kReadStatusInstruction = 0x05;
constexpr std::uint8_t kBusyStatusBit = 0x01;

std::uint8_t Reverse(std::uint8_t byte) {
    return kBitReversal[byte];
}

}  // namespace

const std::array<std::uint8_t, 256> kBitReversal = MakeBitReversal();

Bus::Bus(Connection& connection, Clock& clock) : connection_(connection), clock_(clock) {}

const ChipFamilyInfo& Bus::Family() const {
    return *connection_.chip().family;
}

bool Bus::SelectChip() {
    return connection_.SetChipSelect(true);
}

bool Bus::DeselectChip() {
    return connection_.SetChipSelect(false);
}

bool Bus::ShiftOut(std::uint32_t value, int bits) {
    // Whole bytes only, four at most, the highest first: 0x1234 with 16 bits goes out as 12 34.
    int count = std::min(bits / 8, 4);
    std::array<std::uint8_t, 4> frame{};
    const bool reverse = Family().bitReversed;
    for (int i = 0; i < count; ++i) {
        auto byte = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
        frame[static_cast<std::size_t>(i)] = reverse ? Reverse(byte) : byte;
    }
    // An instruction or address cut short would read or write another address.
    return connection_.driver().Write(connection_.deviceHandle(),
                                      std::span(frame.data(), static_cast<std::size_t>(count))) ==
           count;
}

Bus::Word Bus::ShiftIn(int bits) {
    int count = std::clamp(bits / 8, 1, 2);  // the value holds two bytes at most
    std::array<std::uint8_t, 2> received{};  // bytes that do not arrive stay 0
    bool complete = ReceiveBytes(received.data(), count) == count;
    if (Family().bitReversed) {
        // The first byte received is the low one here: 80 40 is mirrored to 01 02 and gives
        // 0x0201. Without mirroring the first byte is the high one, so 12 34 gives 0x1234.
        return {static_cast<std::uint16_t>(Reverse(received[0]) | (Reverse(received[1]) << 8)),
                complete};
    }
    if (count == 2) {
        return {static_cast<std::uint16_t>((received[0] << 8) | received[1]), complete};
    }
    return {received[0], complete};
}

int Bus::ReceiveBytes(std::uint8_t* destination, int count) {
    // Without the length the box would deliver what is left of an earlier one.
    if (!connection_.SendRequest(IOCTL_SET_READ_LENGTH, static_cast<std::uint16_t>(count))) {
        return 0;
    }
    int received = 0;
    // A read may deliver fewer bytes than asked, so the loop asks for the rest. Bytes that came
    // before a failed or empty read still count.
    while (received < count) {
        int got = connection_.driver().Read(
            connection_.deviceHandle(),
            std::span(destination + received, static_cast<std::size_t>(count - received)));
        if (got <= 0) {
            break;
        }
        received += got;
    }
    return received;
}

int Bus::WriteBlock(const std::uint8_t* source, int count) {
    if (count <= 0) {
        return 0;
    }
    std::span<const std::uint8_t> bytes(source, static_cast<std::size_t>(count));
    std::vector<std::uint8_t> copy;  // the caller's bytes stay as they are
    const ChipFamilyInfo& family = Family();
    if (family.bitReversed) {
        copy.assign(bytes.begin(), bytes.end());
        std::transform(copy.begin(), copy.end(), copy.begin(), Reverse);
        bytes = copy;
    } else if (family.dataWordsSwapped) {
        copy.assign(bytes.begin(), bytes.end());
        // Swaps each pair: 12 34 56 goes out as 34 12 56, an odd last byte keeping its place.
        for (std::size_t k = 0; k + 1 < copy.size(); k += 2) {
            std::swap(copy[k], copy[k + 1]);
        }
        bytes = copy;
    }
    // A negative driver result is returned as 0 bytes written.
    return std::max(connection_.driver().Write(connection_.deviceHandle(), bytes), 0);
}

int Bus::ReadBlock(std::uint8_t* destination, int count) {
    if (count <= 0) {
        return 0;
    }
    // A count above kMaxReadLength is cut to it, so callers must go by the returned count. Bytes
    // past that count are left as they were.
    int received = ReceiveBytes(destination, std::min(count, kMaxReadLength));
    if (Family().bitReversed) {
        std::transform(destination, destination + received, destination, Reverse);
    }
    return received;
}

Bus::Sample Bus::SampleBusy() {
    // A sample that could not be taken says nothing about the chip, so it is neither state.
    if (Family().threeWire) {
        Result<std::uint16_t> lines = connection_.QueryWord(IOCTL_GET_LINES);
        if (!lines) {
            return Sample::Failed;
        }
        return (*lines & kDataOutLine) != 0 ? Sample::Ready : Sample::Busy;
    }
    bool framed = SelectChip() && ShiftOut(kReadStatusInstruction, 8);
    Word status = framed ? ShiftIn(8) : Word{0, false};
    // Runs even when the framing failed, so that the chip is not left selected for the next frame.
    bool closed = DeselectChip();
    if (!framed || !status.complete || !closed) {
        return Sample::Failed;
    }
    return (status.value & kBusyStatusBit) != 0 ? Sample::Busy : Sample::Ready;
}

bool Bus::WaitReady(int timeoutSeconds) {
    // One sample is taken even with a timeout of 0. The clock counts whole seconds, so a timeout
    // of 5 begun at 10.9 s has its deadline at 15, not 15.9.
    std::int64_t deadline = clock_.WallSeconds() + timeoutSeconds;
    Sample sample = SampleBusy();
    while (sample == Sample::Busy && clock_.WallSeconds() < deadline) {
        sample = SampleBusy();
    }
    return sample == Sample::Ready;
}

bool Bus::SendInstructionFrame(std::uint8_t instruction) {
    // The instruction is the high byte of a 16-bit frame on the 3-wire parts.
    bool sent =
        SelectChip() && ShiftOut(instruction, 8) && (!Family().threeWire || ShiftOut(0x00, 8));
    // The deselect stands before the && so that a failed step cannot skip it.
    return DeselectChip() && sent;
}

bool Bus::WriteEnable() {
    return SendInstructionFrame(Family().writeEnable);
}

bool Bus::WriteDisable() {
    return SendInstructionFrame(Family().writeDisable);
}

}  // namespace pellam
