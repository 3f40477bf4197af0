// One front end on a simulated bench with every driver call traced: a recording user interface,
// a selection the test sets directly, the programmer list and one connection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver_under_test.h"
#include "fake_ports.h"
#include "link/connection.h"
#include "link/device_list.h"
#include "link/tracing_driver.h"
#include "sim/simulated_bench.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam::testing {

// A bench whose every driver call is traced.
struct TracedBench {
    explicit TracedBench(const sim::BenchTiming& timing = {}) : bench(timing) {}

    // Plugs a unit in; the test fails when the bench refuses it.
    std::shared_ptr<sim::SimulatedUnit> Attach(sim::UnitModel model, int number,
                                               std::string_view chip) {
        auto unit = bench.Attach(model, number, chip);
        EXPECT_NE(unit, nullptr) << chip;
        return unit;
    }

    // The lines traced since the last call.
    std::vector<std::string> TakeTrace() {
        std::vector<std::string> lines;
        std::istringstream text(trace.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        trace.str("");
        return lines;
    }

    sim::SimulatedBench bench;
    DriverUnderTest underTest{bench};
    std::ostringstream trace;
    TracingDriver driver{underTest.driver, trace};
};

// What one front end holds: its ports, its programmer list and its connection.
struct FrontEnd {
    FrontEnd(ProgrammerDriver& driver, Clock& clock)
        : connection(driver, programmers, selection, ui, texts, clock) {}

    Bus& bus() { return connection.bus(); }

    RecordingInterface ui;
    FixedSelection selection;
    const MessageTexts texts{false};
    DeviceList programmers;
    Connection connection;
};

struct LinkBench : TracedBench, FrontEnd {
    explicit LinkBench(const sim::BenchTiming& timing = {})
        : TracedBench(timing), FrontEnd(driver, bench.clock()) {}

    // Lists the attached units without keeping the probe in the trace.
    void Enumerate() {
        programmers.Enumerate(driver);
        TakeTrace();
    }

    // Attaches one unit holding `chip`, lists it, selects it with the chip row and connects;
    // the trace starts empty afterwards.
    std::shared_ptr<sim::SimulatedUnit> Connect(sim::UnitModel model, std::string_view chip,
                                                int chipRow) {
        auto unit = Attach(model, 0, chip);
        Enumerate();
        selection.programmerIndex = 0;
        selection.chipRow = chipRow;
        EXPECT_TRUE(connection.ConnectProgrammer(ChipAt(chipRow))) << chip;
        TakeTrace();
        return unit;
    }
};

inline std::string Status(const MessageTexts& texts, int message) {
    return "status: " + texts.MessageText(message);
}

inline std::string Message(const MessageTexts& texts, int message) {
    return "message: " + texts.MessageText(message);
}

}  // namespace pellam::testing
