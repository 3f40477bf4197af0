/*
 * Models one programmer box as a set of control registers in front of an optional chip. Control
 * changes the registers, and FollowLevels compares the levels before and after to tell the chip
 * when a frame begins, ends or is cut off; Write and Read carry bytes inside that frame. Time
 * comes in with each driver call as nowUs and is passed on to the chip. Public methods lock the
 * mutex before touching changeable state, and the private helpers expect it to be held already.
 */
#include "simulated_unit.h"

#include <algorithm>
#include <climits>

#include "chip_factory.h"
#include "image_file.h"
#include "link/driver.h"

namespace pellam::sim {
namespace {

constexpr std::uint16_t kDataOutLine = 0x0010;

void PutWord(std::span<std::uint8_t> out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

// Beside the image: the chip's non-volatile status bits, one byte.
std::filesystem::path StatusFileOf(const std::filesystem::path& image) {
    std::filesystem::path status = image;
    // Appending keeps the image's extension, so chip.bin gives chip.bin.status and does not share
    // a status file with chip.hex.
    status += ".status";
    return status;
}

}  // namespace

SimulatedUnit::SimulatedUnit(UnitModel model, int number) : model_(model), number_(number) {}

std::string SimulatedUnit::path() const {
    return ModelOf(model_).Path(number_);
}

bool SimulatedUnit::InsertChip(std::string_view chipName, const ChipTiming& timing,
                               std::optional<std::uint16_t> identifier) {
    std::unique_ptr<ChipModel> chip;
    if (!chipName.empty()) {
        const SimChipType* type = FindSimChipType(chipName);
        if (type == nullptr) {
            return false;
        }
        chip = CreateChip(*type, timing, identifier.value_or(type->identifier));
    }
    std::lock_guard lock(mutex_);
    chip_ = std::move(chip);
    if (chip_) {
        // The fault belongs to the unit and outlasts a chip, so a new chip must be told of it.
        // SetFaults tells one already in the socket.
        chip_->SetNeverReady(faults_.neverReady);
    }
    return true;
}

std::string SimulatedUnit::chipName() const {
    std::lock_guard lock(mutex_);
    return chip_ ? std::string(chip_->type().name) : std::string();
}

bool SimulatedUnit::SetName(std::string name) {
    if (name.size() > static_cast<std::size_t>(kUnitNameLength)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
    return true;
}

void SimulatedUnit::SetFaults(UnitFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    transfers_ = 0;
    bytesDelivered_ = 0;
    if (chip_) {
        chip_->SetNeverReady(faults_.neverReady);
    }
}

UnitFaults SimulatedUnit::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

UnitState SimulatedUnit::state() const {
    std::lock_guard lock(mutex_);
    return {registers_, readLength_, SupplyOn(), ChipSelectAsserted(), Bus()};
}

std::vector<std::uint8_t> SimulatedUnit::ChipMemory() const {
    std::lock_guard lock(mutex_);
    if (!chip_) {
        return {};
    }
    const auto memory = chip_->memory();
    return {memory.begin(), memory.end()};
}

bool SimulatedUnit::SetChipMemory(std::span<const std::uint8_t> contents) {
    std::lock_guard lock(mutex_);
    return chip_ && chip_->SetMemory(contents);
}

void SimulatedUnit::SetImageFile(std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    imageFile_ = std::move(path);
}

Result<void> SimulatedUnit::LoadImage() {
    std::lock_guard lock(mutex_);
    if (!chip_ || imageFile_.empty()) {
        return {};
    }
    // A chip without lasting status bits returns nothing here, and no status file is read. A bad
    // status file fails the load before the memory is touched.
    if (chip_->StoredStatus()) {
        const auto status = ReadImageFile(StatusFileOf(imageFile_), 1);
        if (!status) {
            return Failure{status.error()};
        }
        if (*status) {
            chip_->RestoreStatus((*status)->front());
        }
    }
    const auto contents = ReadImageFile(imageFile_, chip_->memory().size());
    if (!contents) {
        return Failure{contents.error()};
    }
    if (*contents) {
        chip_->SetMemory(**contents);
        chip_->ClearChanged();
    }
    return {};
}

Result<void> SimulatedUnit::SaveImageIfChanged() {
    std::lock_guard lock(mutex_);
    if (!chip_ || imageFile_.empty() || !chip_->changed()) {
        return {};
    }
    if (Result<void> written = WriteImageFile(imageFile_, chip_->memory()); !written) {
        return written;  // still marked changed, so the next close tries again
    }
    // The status file appears once a status bit is set, and follows every change after that.
    const std::optional<std::uint8_t> status = chip_->StoredStatus();
    const std::filesystem::path statusFile = StatusFileOf(imageFile_);
    std::error_code missing;
    // A zero status must still replace an existing file: if 0x0C was saved and the bits were
    // cleared later, skipping the write would bring 0x0C back at the next load.
    if (status && (*status != 0 || std::filesystem::exists(statusFile, missing))) {
        if (Result<void> written = WriteImageFile(statusFile, std::span(&*status, 1)); !written) {
            return written;
        }
    }
    // The mark goes only after both files are written, so a failed status write makes the next
    // save repeat both.
    chip_->ClearChanged();
    return {};
}

bool SimulatedUnit::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

void SimulatedUnit::Unplug() {
    std::lock_guard lock(mutex_);
    plugged_ = false;
    if (chip_) {
        chip_->PowerOff();
    }
}

bool SimulatedUnit::Open() {
    std::lock_guard lock(mutex_);
    return plugged_ && !faults_.failOpen;
}

bool SimulatedUnit::CountTransfer() {
    if (!plugged_) {
        return false;
    }
    // Control, Write and Read each count as one transfer, even when the request then fails. With
    // unplugAfter at 3, three transfers pass; the fourth cuts the chip's power and fails, as do
    // those after it.
    ++transfers_;
    if (faults_.unplugAfter && transfers_ > *faults_.unplugAfter) {
        plugged_ = false;
        if (chip_) {
            chip_->PowerOff();
        }
        return false;
    }
    return true;
}

bool SimulatedUnit::Control(std::uint32_t code, std::span<const std::uint8_t> in,
                            std::span<std::uint8_t> out, std::int64_t nowUs) {
    std::lock_guard lock(mutex_);
    if (!CountTransfer() || std::ranges::count(faults_.failingRequests, code) > 0) {
        return false;
    }
    if (code == IOCTL_GET_LINES || code == IOCTL_GET_NAME) {
        return Query(code, out, nowUs);
    }
    if (in.size() != 2) {
        return false;
    }
    // The levels are taken before Apply changes the registers, or FollowLevels would see no edge.
    // The value arrives low byte first: 0x34, 0x12 give 0x1234.
    const Levels before = CurrentLevels();
    if (!Apply(code, static_cast<std::uint16_t>(in[0] | (in[1] << 8)))) {
        return false;
    }
    FollowLevels(before, nowUs);
    return true;
}

bool SimulatedUnit::Query(std::uint32_t code, std::span<std::uint8_t> out,
                          std::int64_t nowUs) const {
    if (code == IOCTL_GET_LINES) {
        if (out.size() < 2) {
            return false;
        }
        // The data output idles high; a 3-wire part pulls it low while it is busy.
        const bool dataOutHigh = !ChipSeesBus() || chip_->DataOutHigh(nowUs);
        PutWord(out, dataOutHigh ? kDataOutLine : 0);
        return true;
    }
    if (!ModelOf(model_).HasName() || faults_.nameFails ||
        out.size() < static_cast<std::size_t>(kUnitNameLength)) {
        return false;
    }
    // Zeros pad a short name, so "SIM-20" is followed by two of them, while a name of full length
    // has no terminator. The limit in SetName keeps the copy within bounds.
    std::fill_n(out.begin(), kUnitNameLength, std::uint8_t{0});
    std::ranges::copy(name_, out.begin());
    return true;
}

bool SimulatedUnit::Apply(std::uint32_t code, std::uint16_t value) {
    switch (code) {
        case IOCTL_SET_PARAM_1:
        case IOCTL_SET_PARAM_2:
            return true;
        case IOCTL_SET_READ_LENGTH:
            if (value == 0 || value > kMaxReadLength) {
                return false;
            }
            readLength_ = value;
            return true;
        default:
            break;
    }
    return ModelOf(model_).Apply(code, value, registers_);
}

void SimulatedUnit::FollowLevels(Levels before, std::int64_t nowUs) {
    if (!chip_) {
        return;
    }
    const Levels now = CurrentLevels();
    // Selected means powered, chip select asserted and the bus matching the chip, so it can end in
    // three ways. Only releasing chip select with the other two intact completes the frame and
    // lets a gathered write start. Losing the supply or changing the bus drops the frame, even if
    // the same request releases chip select.
    if (before.selected && !now.selected) {
        if (now.powered && BusMatchesChip() && !ChipSelectAsserted()) {
            chip_->EndFrame(nowUs);
        } else {
            chip_->DropFrame();
        }
    }
    if (before.powered && !now.powered) {
        chip_->PowerOff();
    }
    // Also when the supply comes on with chip select already asserted: no edge is needed.
    if (!before.selected && now.selected) {
        chip_->BeginFrame();
    }
}

bool SimulatedUnit::SupplyOn() const {
    return ModelOf(model_).SupplyOn(registers_);
}

bool SimulatedUnit::ChipSelectAsserted() const {
    return ModelOf(model_).ChipSelectAsserted(registers_);
}

std::optional<BusKind> SimulatedUnit::Bus() const {
    return ModelOf(model_).Bus(registers_);
}

bool SimulatedUnit::BusMatchesChip() const {
    return chip_ && Bus() == BusOf(chip_->type().protocol);
}

bool SimulatedUnit::ChipSeesBus() const {
    // A true result implies that chip_ is set, so Query, Write and Read use the pointer after this
    // test alone.
    return SupplyOn() && ChipSelectAsserted() && BusMatchesChip();
}

int SimulatedUnit::Write(std::span<const std::uint8_t> bytes, std::int64_t nowUs) {
    std::lock_guard lock(mutex_);
    if (!CountTransfer() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return -1;
    }
    if (faults_.shortWrites) {
        bytes = bytes.first(std::min(bytes.size(), static_cast<std::size_t>(*faults_.shortWrites)));
    }
    // Bytes sent while the chip cannot see the bus are lost, yet still count as written.
    if (ChipSeesBus()) {
        for (const std::uint8_t byte : bytes) {
            chip_->Receive(byte, nowUs);
        }
    }
    return static_cast<int>(bytes.size());
}

int SimulatedUnit::Read(std::span<std::uint8_t> bytes, std::int64_t nowUs) {
    std::lock_guard lock(mutex_);
    if (!CountTransfer()) {
        return -1;
    }
    // The smallest limit wins: a 64-byte buffer, 20 bytes of read length and shortReads at 16 give
    // 16, leaving 4 for the next read. With no read length left the result is 0, not the -1 of a
    // failure.
    std::int64_t count =
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), readLength_);
    if (faults_.shortReads) {
        count = std::min<std::int64_t>(count, *faults_.shortReads);
    }
    if (faults_.stopAfterBytes) {
        // With the limit at 100 and 90 bytes delivered, at most 10 more pass; after that each read
        // returns 0.
        count = std::clamp<std::int64_t>(*faults_.stopAfterBytes - bytesDelivered_, 0, count);
    }
    const bool seen = ChipSeesBus();
    for (std::int64_t index = 0; index < count; ++index) {
        // A chip that cannot see the bus is not asked for a byte, so its read position stays where
        // it was.
        bytes[static_cast<std::size_t>(index)] = seen ? chip_->Send(nowUs) : 0xFF;
    }
    readLength_ -= static_cast<int>(count);
    bytesDelivered_ += count;
    return static_cast<int>(count);
}

}  // namespace pellam::sim
