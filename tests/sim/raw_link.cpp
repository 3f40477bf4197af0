/*
 * Turns line, mode and supply changes into the two-byte requests of the unit's model and passes
 * data bytes straight to the bench. PowerUp comes first: it records whether the bus is 3-wire, and
 * Select and Deselect take their line images from that. Frame then wraps a write and an optional
 * read between those two. Most steps ignore a failed request, so tests of failures use Send,
 * Query, Write and ReadInto.
 */
#include "raw_link.h"

namespace pellam::sim::testing {

RawLink::RawLink(SimulatedBench& bench, UnitModel model, int number)
    : bench_(bench),
      model_(model),
      handle_(bench.Open(model == UnitModel::Brask10 ? Brask10Path(number) : Brask20Path(number))) {
}

RawLink::~RawLink() {
    Close();
}

// Clearing the handle makes a second Close, or the destructor after it, do nothing.
void RawLink::Close() {
    if (is_open()) {
        bench_.Close(handle_);
        handle_ = kInvalidHandle;
    }
}

bool RawLink::Send(std::uint32_t code, std::uint16_t value) {
    // Low byte first: 0xFECA is sent as CA FE.
    const std::uint8_t in[2] = {static_cast<std::uint8_t>(value),
                                static_cast<std::uint8_t>(value >> 8)};
    return bench_.Control(handle_, code, in, {});
}

int RawLink::Query(std::uint32_t code) {
    std::uint8_t out[2] = {};
    if (!bench_.Control(handle_, code, {}, out)) {
        return -1;
    }
    return out[0] | (out[1] << 8);
}

int RawLink::Write(const std::vector<std::uint8_t>& bytes) {
    return bench_.Write(handle_, bytes);
}

int RawLink::ReadInto(std::vector<std::uint8_t>& buffer) {
    return bench_.Read(handle_, buffer);
}

std::vector<std::uint8_t> RawLink::Read(int count) {
    Send(IOCTL_SET_READ_LENGTH, static_cast<std::uint16_t>(count));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    const int received = bench_.Read(handle_, bytes);
    // A failed read gives an empty vector and a short one only the bytes received.
    bytes.resize(static_cast<std::size_t>(std::max(received, 0)));
    return bytes;
}

void RawLink::PowerUp(BusKind bus) {
    threeWire_ = bus == BusKind::ThreeWire;
    if (model_ == UnitModel::Brask10) {
        Send(IOCTL_SET_LINES, threeWire_ ? 0xFEEA : 0xFECA);
        Send(IOCTL_SET_MODE, threeWire_ ? 0x0240 : 0x0208);
    } else {
        Send(IOCTL_SET_LINES_20, threeWire_ ? 0x07 : 0x03);
        Send(IOCTL_SET_MODE_20, threeWire_ ? 5 : 9);
        Send(IOCTL_SET_VOLTAGE, 3);
        Send(IOCTL_SET_ENABLE, 1);
    }
}

void RawLink::PowerDown() {
    if (model_ == UnitModel::Brask10) {
        Send(IOCTL_SET_LINES, 0xFFFF);
        Send(IOCTL_SET_MODE, 0);
    } else {
        Send(IOCTL_SET_ENABLE, 0);
        Send(IOCTL_SET_LINES_20, 0x03);
        Send(IOCTL_SET_VOLTAGE, 0);
        Send(IOCTL_SET_MODE_20, 0);
        Send(IOCTL_SET_MODE_20, 8);
    }
}

void RawLink::Select() {
    if (model_ == UnitModel::Brask10) {
        Send(IOCTL_SET_LINES, threeWire_ ? 0xFEEE : 0xFECE);
    } else {
        // Selected means bit 3 clear here, but bit 2 set on a BRASK-10.
        Send(IOCTL_SET_LINES_20, threeWire_ ? 0x07 : 0x03);
    }
}

void RawLink::Deselect() {
    if (model_ == UnitModel::Brask10) {
        Send(IOCTL_SET_LINES, threeWire_ ? 0xFEEA : 0xFECA);
    } else {
        Send(IOCTL_SET_LINES_20, threeWire_ ? 0x0F : 0x0B);
    }
}

std::vector<std::uint8_t> RawLink::Frame(const std::vector<std::uint8_t>& out, int in) {
    Select();
    Write(out);
    std::vector<std::uint8_t> received;
    // Without this check a plain write would request a read length of 0, which the unit refuses.
    if (in > 0) {
        received = Read(in);
    }
    Deselect();
    return received;
}

bool RawLink::DataOutHigh() {
    return (Query(IOCTL_GET_LINES) & 0x10) != 0;
}

std::uint8_t Mirror(std::uint8_t byte) {
    std::uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // The lowest bit is taken first and ends up highest: 0x06 becomes 0x60.
        mirrored = static_cast<std::uint8_t>((mirrored << 1) | ((byte >> bit) & 1));
    }
    return mirrored;
}

}  // namespace pellam::sim::testing
