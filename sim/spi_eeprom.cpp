/*
 * Plays an SPI memory chip as a state machine fed one byte at a time. Receive moves a frame
 * through its instruction, address and data phases, and Send answers for the instruction in hand.
 * Writes and erases are only gathered while bytes arrive; EndFrame carries them out, so a frame
 * cut off by DropFrame alters no memory. The write enable latch and the status bits outlast a
 * frame, which lets an enable frame permit the write frame after it.
 */
#include "spi_eeprom.h"

namespace pellam::sim {
namespace {

constexpr std::uint8_t kWriteStatus = 0x01;
constexpr std::uint8_t kWrite = 0x02;
constexpr std::uint8_t kRead = 0x03;
constexpr std::uint8_t kWriteDisable = 0x04;
constexpr std::uint8_t kReadStatus = 0x05;
constexpr std::uint8_t kWriteEnable = 0x06;
// On parts that carry address bit 8 in the instruction, this bit turns read 0x03 into 0x0B and
// write 0x02 into 0x0A.
constexpr std::uint8_t kNinthAddressBit = 0x08;
constexpr std::uint8_t kReadIdentifier = 0x15;
constexpr std::uint8_t kSectorErase = 0x52;
constexpr std::uint8_t kChipErase = 0x62;

constexpr std::uint8_t kBusyBit = 0x01;
constexpr std::uint8_t kWriteEnableBit = 0x02;
constexpr std::uint8_t kStoredStatusBits = 0x8C;  // SRWD, BP1, BP0
constexpr int kSectorSize = 32768;

}  // namespace

SpiEeprom::SpiEeprom(const SimChipType& type, const ChipTiming& timing, std::uint16_t identifier)
    : ChipModel(type, timing), identifier_(identifier) {}

void SpiEeprom::BeginFrame() {
    instruction_ = Instruction::None;
    phase_ = Phase::Instruction;
    address_ = 0;
    dataCount_ = 0;
    newStatus_.reset();
}

// The address, data count, new status and page buffer keep their values. EndFrame relies on that,
// as it calls this first and uses them afterwards.
void SpiEeprom::DropFrame() {
    instruction_ = Instruction::None;
    phase_ = Phase::Ignore;
}

void SpiEeprom::PowerOff() {
    DropFrame();
    writeEnabled_ = false;
}

void SpiEeprom::Receive(std::uint8_t byte, std::int64_t nowUs) {
    switch (phase_) {
        case Phase::Instruction:
            // A part in its write cycle only answers the status read.
            if (Busy(nowUs) && byte != kReadStatus) {
                phase_ = Phase::Ignore;
            } else {
                Decode(byte);
            }
            break;
        case Phase::Address:
            TakeAddressByte(byte);
            break;
        case Phase::Data:
            TakeDataByte(byte);
            break;
        case Phase::Ignore:
            break;
    }
}

void SpiEeprom::Decode(std::uint8_t byte) {
    const bool ninthBit =
        type().ninthBitInInstruction && (byte & kNinthAddressBit) != 0 &&
        ((byte & ~kNinthAddressBit) == kRead || (byte & ~kNinthAddressBit) == kWrite);
    if (ninthBit) {
        byte &= ~kNinthAddressBit;
        address_ = 1;  // becomes address bit 8 once the address byte is shifted in
    }
    const bool erasePart = type().hasErase;
    // EndFrame acts only on frames that have reached the data phase, so even an instruction
    // without data, such as write enable, belongs there. Those that need an address are moved to
    // the address phase below.
    phase_ = Phase::Data;
    if (byte == kRead) {
        instruction_ = Instruction::Read;
    } else if (byte == kWrite) {
        instruction_ = Instruction::Write;
    } else if (byte == kReadStatus) {
        instruction_ = Instruction::ReadStatus;
    } else if (byte == kWriteStatus) {
        instruction_ = Instruction::WriteStatus;
    } else if (byte == kWriteEnable) {
        instruction_ = Instruction::Enable;
    } else if (byte == kWriteDisable) {
        instruction_ = Instruction::Disable;
    } else if (erasePart && byte == kSectorErase) {
        instruction_ = Instruction::SectorErase;
    } else if (erasePart && byte == kChipErase) {
        instruction_ = Instruction::ChipErase;
    } else if (erasePart && byte == kReadIdentifier) {
        instruction_ = Instruction::ReadIdentifier;
    } else {
        phase_ = Phase::Ignore;
        return;
    }
    if (instruction_ == Instruction::Read || instruction_ == Instruction::Write) {
        phase_ = Phase::Address;
        addressBytesLeft_ = type().addressBits / 8;
    } else if (instruction_ == Instruction::SectorErase) {
        phase_ = Phase::Address;
        addressBytesLeft_ = 3;
    }
}

void SpiEeprom::TakeAddressByte(std::uint8_t byte) {
    // After instruction 0x0B on a ninth-bit part address_ is already 1, so address byte 0x20 makes
    // it 0x120.
    address_ = (address_ << 8) | byte;
    if (--addressBytesLeft_ > 0) {
        return;
    }
    // Address bits above the chip's size are not decoded.
    address_ %= type().size;
    if (instruction_ == Instruction::Write) {
        // Empty entries stand for bytes the frame has not sent, which ProgramPage leaves
        // unchanged.
        pageBuffer_.assign(static_cast<std::size_t>(type().page), std::nullopt);
    }
    phase_ = Phase::Data;
}

void SpiEeprom::TakeDataByte(std::uint8_t byte) {
    if (instruction_ == Instruction::Write) {
        // The buffer index wraps inside the page: bytes past its end land on its start.
        const int page = type().page;
        // With a 16-byte page and address 30, the first byte goes to index 14 and the third to (14
        // + 2) % 16 = 0. Data longer than a page overwrites its own earliest bytes.
        const int index = (address_ % page + dataCount_) % page;
        pageBuffer_[static_cast<std::size_t>(index)] = byte;
        ++dataCount_;
    } else if (instruction_ == Instruction::WriteStatus && !newStatus_) {
        newStatus_ = byte;
    }
}

std::uint8_t SpiEeprom::Send(std::int64_t nowUs) {
    if (phase_ != Phase::Data) {
        return 0xFF;
    }
    switch (instruction_) {
        case Instruction::Read: {
            const std::uint8_t value = At(address_);
            address_ = (address_ + 1) % type().size;
            return value;
        }
        case Instruction::ReadStatus:
            // The status is worked out afresh for each byte, so one open frame can poll until the
            // cycle ends.
            return Status(nowUs);
        case Instruction::ReadIdentifier: {
            const int index = dataCount_++;
            if (index == 0) {
                return static_cast<std::uint8_t>(identifier_ >> 8);
            }
            return index == 1 ? static_cast<std::uint8_t>(identifier_) : 0xFF;
        }
        default:
            return 0xFF;
    }
}

void SpiEeprom::EndFrame(std::int64_t nowUs) {
    // A frame still short of address bytes counts as no instruction. The copy is needed because
    // DropFrame clears instruction_.
    const Instruction instruction = phase_ == Phase::Data ? instruction_ : Instruction::None;
    DropFrame();
    switch (instruction) {
        case Instruction::Enable:
            writeEnabled_ = true;
            return;
        case Instruction::Disable:
            writeEnabled_ = false;
            return;
        case Instruction::Write:
            // A write that sent no data starts no cycle and leaves the latch set.
            if (writeEnabled_ && dataCount_ > 0) {
                ProgramPage(nowUs);
            }
            return;
        case Instruction::WriteStatus:
            if (writeEnabled_ && newStatus_) {
                status_ = *newStatus_ & kStoredStatusBits;
                MarkChanged();
                writeEnabled_ = false;
                StartCycle(nowUs, timing().writeCycleUs);
            }
            return;
        case Instruction::SectorErase:
            if (writeEnabled_) {
                // Integer division finds the start of the sector: address 40000 gives 32768, and
                // the erase stops before 65536.
                const int begin = address_ / kSectorSize * kSectorSize;
                EraseRange(nowUs, begin, begin + kSectorSize, timing().sectorEraseUs);
            }
            return;
        case Instruction::ChipErase:
            if (writeEnabled_) {
                EraseRange(nowUs, 0, type().size, timing().chipEraseUs);
            }
            return;
        case Instruction::None:
        case Instruction::Read:
        case Instruction::ReadStatus:
        case Instruction::ReadIdentifier:
            return;
    }
}

void SpiEeprom::ProgramPage(std::int64_t nowUs) {
    const int page = type().page;
    const int pageStart = address_ - address_ % page;
    bool programmed = false;
    for (int index = 0; index < page; ++index) {
        const auto& value = pageBuffer_[static_cast<std::size_t>(index)];
        // Protection is checked byte by byte, unlike in an erase. If nothing could be programmed,
        // the latch is still spent but no cycle starts, so the part does not turn busy.
        if (value && pageStart + index < ProtectedFrom()) {
            Program(pageStart + index, *value);
            programmed = true;
        }
    }
    writeEnabled_ = false;
    if (programmed) {
        StartCycle(nowUs, timing().writeCycleUs);
    }
}

void SpiEeprom::EraseRange(std::int64_t nowUs, int begin, int end, std::int64_t durationUs) {
    writeEnabled_ = false;
    // An erase that would touch a protected byte is refused as a whole.
    if (end > ProtectedFrom()) {
        // With 131072 bytes and the top quarter protected, the boundary is 98304: the sector
        // ending there is erased, the next one refused. The latch is spent either way.
        return;
    }
    for (int address = begin; address < end; ++address) {
        Program(address, 0xFF);
    }
    StartCycle(nowUs, durationUs);
}

int SpiEeprom::ProtectedFrom() const {
    const int size = type().size;
    // Status bits 2 and 3 choose the protected top part. With 131072 bytes, 0x04 protects from
    // 98304, 0x08 from 65536 and 0x0C from 0; with neither bit set, the boundary is the size and
    // nothing is protected.
    switch ((status_ >> 2) & 0x03) {
        case 1:
            return size - size / 4;
        case 2:
            return size / 2;
        case 3:
            return 0;
        default:
            return size;
    }
}

void SpiEeprom::RestoreStatus(std::uint8_t status) {
    // The mask keeps a busy or enable bit in the given byte from sticking in status_, where no
    // cycle would clear it.
    status_ = status & kStoredStatusBits;
}

std::uint8_t SpiEeprom::Status(std::int64_t nowUs) const {
    const bool busy = Busy(nowUs);
    // The latch reads as set until the cycle it enabled has finished.
    const bool enabled = writeEnabled_ || busy;
    // With 0x0C stored, the status reads 0x0F during a cycle and 0x0C once it is over.
    return static_cast<std::uint8_t>(status_ | (enabled ? kWriteEnableBit : 0) |
                                     (busy ? kBusyBit : 0));
}

}  // namespace pellam::sim
