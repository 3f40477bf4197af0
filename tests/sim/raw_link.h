// Drives one unit of the bench with raw requests and bytes, the way a programmer would,
// without the program's own connection or bus code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/driver.h"
#include "sim/simulated_bench.h"

namespace pellam::sim::testing {

class RawLink {
public:
    RawLink(SimulatedBench& bench, UnitModel model, int number = 0);
    ~RawLink();
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    bool is_open() const { return handle_ != kInvalidHandle; }
    void Close();

    bool Send(std::uint32_t code, std::uint16_t value);
    int Query(std::uint32_t code);  // -1 when the request fails
    int Write(const std::vector<std::uint8_t>& bytes);
    // One read into the whole buffer, without setting the read length; the driver's result.
    int ReadInto(std::vector<std::uint8_t>& buffer);
    // Sets the read length, then reads once.
    std::vector<std::uint8_t> Read(int count);

    // Supply on with the bus of the given kind, chip select released (BRASK-10) or asserted
    // (BRASK-20, whose line image after power-up selects the chip).
    void PowerUp(BusKind bus);
    void PowerDown();
    void Select();
    void Deselect();
    // One frame: select, write `out`, read `in` bytes, deselect.
    std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& out, int in = 0);
    bool DataOutHigh();

private:
    SimulatedBench& bench_;
    UnitModel model_;
    DeviceHandle handle_;
    bool threeWire_ = false;
};

std::uint8_t Mirror(std::uint8_t byte);

}  // namespace pellam::sim::testing
