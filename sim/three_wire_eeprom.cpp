/*
 * Collects received bytes in pairs, since a command and a data word are two bytes each, and lets
 * phase_ decide what a finished pair means. Execute moves a frame on to WriteData, ReadData or
 * Ignore, and Ignore then holds until the next BeginFrame. Receive and Send share byteCount_ as
 * their index into the pair.
 */
#include "three_wire_eeprom.h"

namespace pellam::sim {

void ThreeWireEeprom::BeginFrame() {
    phase_ = Phase::Command;
    byteCount_ = 0;
}

// Nothing is left to commit here, because Receive programs a word as soon as its second byte
// arrives.
void ThreeWireEeprom::EndFrame(std::int64_t) {
    DropFrame();
}

void ThreeWireEeprom::DropFrame() {
    phase_ = Phase::Ignore;
}

void ThreeWireEeprom::PowerOff() {
    DropFrame();
    writeEnabled_ = false;
}

void ThreeWireEeprom::Receive(std::uint8_t byte, std::int64_t nowUs) {
    if (phase_ != Phase::Command && phase_ != Phase::WriteData) {
        return;
    }
    bytes_[static_cast<std::size_t>(byteCount_++)] = byte;
    if (byteCount_ < 2) {
        return;
    }
    // Back to zero before the pair is used, so that a data word or Send starts at index 0.
    byteCount_ = 0;
    if (phase_ == Phase::WriteData) {
        const Word word = DecodeData(bytes_[0], bytes_[1]);
        Program(2 * wordAddress_, word.low);
        Program(2 * wordAddress_ + 1, word.high);
        StartCycle(nowUs, timing().writeCycleUs);
        phase_ = Phase::Ignore;
        return;
    }
    // A command that completes during a write cycle is dropped, along with the rest of its frame.
    if (Busy(nowUs)) {
        phase_ = Phase::Ignore;
        return;
    }
    Execute(DecodeCommand(bytes_[0], bytes_[1]));
}

void ThreeWireEeprom::Execute(const Command& command) {
    // Surplus address bits wrap: with 128 bytes there are 64 words, so word 70 becomes word 6.
    wordAddress_ = command.wordAddress % (type().size / 2);
    phase_ = Phase::Ignore;
    switch (command.operation) {
        case Operation::Read:
            phase_ = Phase::ReadData;
            break;
        case Operation::Write:
            if (writeEnabled_) {
                phase_ = Phase::WriteData;
            }
            break;
        case Operation::Enable:
            writeEnabled_ = true;
            break;
        case Operation::Disable:
            writeEnabled_ = false;
            break;
        case Operation::Unknown:
            break;
    }
}

std::uint8_t ThreeWireEeprom::Send(std::int64_t) {
    if (phase_ != Phase::ReadData) {
        return 0xFF;
    }
    const Word word{At(2 * wordAddress_), At(2 * wordAddress_ + 1)};
    const std::uint8_t value = EncodeData(word)[static_cast<std::size_t>(byteCount_++)];
    if (byteCount_ == 2) {
        phase_ = Phase::Ignore;  // one word per frame; the line idles high afterwards
    }
    return value;
}

bool ThreeWireEeprom::DataOutHigh(std::int64_t nowUs) const {
    return !Busy(nowUs);
}

}  // namespace pellam::sim
