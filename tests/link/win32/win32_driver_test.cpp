// The Win32 driver's own checks, with its system calls answered by the simulated bench.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "link/device_list.h"
#include "link/win32_driver.h"
#include "sim/simulated_bench.h"
#include "win32_bench_shim.h"  // tests/support

namespace pellam::testing {
namespace {

using sim::UnitModel;

struct Win32Bench {
    Win32Bench() { bench.Attach(UnitModel::Brask20, 0, "25C020")->SetName("NAMED"); }

    sim::SimulatedBench bench;
    Win32BenchShim shim{bench};
    Win32Driver driver{Win32BenchShim::Api()};
};

TEST(Win32Driver, AnAnswerMustFillTheWholeBuffer) {
    struct Case {
        std::uint32_t code;
        std::size_t outSize;
        bool answered;
    };
    const Case cases[] = {
        {IOCTL_GET_LINES, 2, true},
        {IOCTL_GET_NAME, 8, true},
        {IOCTL_GET_LINES, 1, false},  // the unit refuses a buffer too small for its answer
        {IOCTL_GET_NAME, 4, false},
        {IOCTL_GET_LINES, 4, false},   // two bytes answered, two left as they were
        {IOCTL_GET_NAME, 9, true},     // a name may come back shorter than the buffer
        {IOCTL_SET_ENABLE, 2, false},  // a request that answers nothing
    };
    Win32Bench win32;
    const DeviceHandle handle = win32.driver.Open(Brask20Path(0));
    ASSERT_NE(handle, kInvalidHandle);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " into " + std::to_string(c.outSize));
        std::vector<std::uint8_t> out(c.outSize, 0xEE);
        const std::array<std::uint8_t, 2> in{};
        const std::span<const std::uint8_t> sent = c.code == IOCTL_SET_ENABLE
                                                       ? std::span<const std::uint8_t>(in)
                                                       : std::span<const std::uint8_t>();
        EXPECT_EQ(win32.driver.Control(handle, c.code, sent, out), c.answered);
    }
    std::array<std::uint8_t, 8> name{};
    ASSERT_TRUE(win32.driver.Control(handle, IOCTL_GET_NAME, {}, name));
    EXPECT_EQ(std::string(name.begin(), name.begin() + 5), "NAMED");
    win32.driver.Close(handle);
}

TEST(Win32Driver, ANameAnsweredWithItsOwnLengthIsTheWholeName) {
    struct Case {
        std::string name;
        std::string listed;
    };
    const Case cases[] = {
        {"NAMED", "NAMED"},
        {"EIGHT-CH", "EIGHT-CH"},  // all 8 bytes, no zero after them
        {"", "BRASK-20-0"},        // no byte at all: no name, as an empty one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatedBench bench;
        bench.Attach(UnitModel::Brask20, 0, "25C020")->SetName(c.name);
        Win32BenchShim shim{bench, NameAnswer::OwnLength};
        Win32Driver driver{Win32BenchShim::Api()};

        const DeviceHandle handle = driver.Open(Brask20Path(0));
        std::array<std::uint8_t, 8> name;
        name.fill(0xEE);  // what the answer does not cover must not become part of the name
        ASSERT_TRUE(driver.Control(handle, IOCTL_GET_NAME, {}, name));
        std::array<std::uint8_t, 8> expected{};
        std::copy(c.name.begin(), c.name.end(), expected.begin());
        EXPECT_EQ(name, expected);
        driver.Close(handle);

        DeviceList programmers;
        ASSERT_EQ(programmers.Enumerate(driver), 1);
        EXPECT_EQ(programmers.NameAt(0), c.listed);
    }
}

TEST(Win32Driver, AClosedOrInvalidHandleReachesNoUnit) {
    Win32Bench win32;
    const DeviceHandle handle = win32.driver.Open(Brask20Path(0));
    ASSERT_NE(handle, kInvalidHandle);
    EXPECT_EQ(win32.driver.Open(Brask20Path(1)), kInvalidHandle) << "no unit 1";
    EXPECT_EQ(win32.driver.Open("\\\\.\\Elsewhere0"), kInvalidHandle);
    win32.driver.Close(handle);
    const std::uint64_t callsBefore = win32.bench.DriverCallCount();

    std::array<std::uint8_t, 2> word{};
    std::array<std::uint8_t, 4> bytes{};
    for (const DeviceHandle stale : {handle, kInvalidHandle}) {
        SCOPED_TRACE(stale);
        EXPECT_FALSE(win32.driver.Control(stale, IOCTL_SET_ENABLE, word, {}));
        EXPECT_FALSE(win32.driver.Control(stale, IOCTL_GET_LINES, {}, word));
        EXPECT_EQ(win32.driver.Write(stale, bytes), -1);
        EXPECT_EQ(win32.driver.Read(stale, bytes), -1);
        win32.driver.Close(stale);
    }
    EXPECT_EQ(win32.bench.DriverCallCount(), callsBefore);
}

}  // namespace
}  // namespace pellam::testing
