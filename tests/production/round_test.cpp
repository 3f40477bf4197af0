// A production round driven through the core as a window would drive it: per-unit events from the
// units' threads, a cancel, counts, the serial file and the log, over the simulated bench.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "catalogue/catalogue.h"
#include "production/file_lock.h"
#include "production/production_log.h"
#include "production/production_round.h"
#include "production/round_runner.h"
#include "production/serial_numbers.h"
#include "production/unit_names.h"
#include "sim/simulated_bench.h"
#include "temp_folder.h"

namespace pellam {
namespace {

// Keeps what the round reported, as a view would, and where it came from.
class RecordingHost final : public RoundHost {
public:
    explicit RecordingHost(sim::SimulatedBench& bench) : bench_(bench) {}

    ProgrammerDriver& driver() override { return bench_; }
    Clock& clock() override { return bench_.clock(); }
    std::unique_ptr<UserInterface> InterfaceFor(const RoundUnit&) override {
        return std::make_unique<SilentInterface>();
    }
    void Say(const RoundUnit& unit, UnitChannel, const std::string& text) override {
        std::lock_guard lock(mutex_);
        said[unit.name].push_back(text);
    }
    void UnitStarted(const RoundUnit& unit) override {
        std::lock_guard lock(mutex_);
        threads.insert(std::this_thread::get_id());
        started.insert(unit.name);
    }
    void UnitProgress(const RoundUnit& unit, int percent) override {
        {
            std::lock_guard lock(mutex_);
            highest[unit.name] = std::max(highest[unit.name], percent);
        }
        if (cancelAt && unit.name == cancelAt->first && percent >= cancelAt->second) {
            cancel = true;  // as Stop in the window, from whatever thread reports it
        }
    }
    void UnitEnded(const RoundUnit& unit, const UnitReport& report) override {
        std::lock_guard lock(mutex_);
        ended[unit.name] = report.code;
    }

    std::atomic<bool> cancel = false;
    std::optional<std::pair<std::string, int>> cancelAt;
    std::set<std::thread::id> threads;
    std::set<std::string> started;
    std::map<std::string, int> highest;
    std::map<std::string, ExitCode> ended;
    std::map<std::string, std::vector<std::string>> said;

private:
    sim::SimulatedBench& bench_;
    std::mutex mutex_;
};

class ProductionRoundTest : public testing::Test {
protected:
    // `count` units with a 25C020 and an image file each; unit `failing` has `fault`, a line of
    // the bench file.
    std::unique_ptr<sim::SimulatedBench> Bench(int count, int failing,
                                               const std::string& fault = "never_ready = 1") {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "[unit BRASK-" + std::string(i < 10 ? "20 " : "10 ") + std::to_string(i % 10) +
                    "]\n" + (i < 10 ? "name = U" + std::to_string(i) + "\n" : "") +
                    "chip = 25C020\nimage = " + folder.Path("u" + std::to_string(i) + ".bin") +
                    "\n" + (i == failing ? fault + "\n" : "");
        }
        folder.WriteFile("bench.ini", text);
        auto bench = sim::SimulatedBench::Load(folder.Path("bench.ini"));
        EXPECT_TRUE(bench) << bench.error().reason;
        return bench ? std::move(bench).value() : nullptr;
    }

    RoundSettings Settings(SerialOnFailure onFailure) {
        RoundSettings settings;
        settings.command = RoundCommand::Program;
        settings.commandName = "run";
        settings.chipRow = FindChipRow("25C020");
        settings.image.fill(0xFF);
        const auto bytes = RandomBytes(256, 51);
        std::copy(bytes.begin(), bytes.end(), settings.image.begin());
        settings.serial = SerialPlan{{SerialFormat::Kind::LittleEndian, 4}, 0x10, 500, 1, true};
        settings.request.serial.file = folder.Path("next.txt");
        settings.request.serialOnFailure = onFailure;
        settings.request.log = folder.Path("log.csv");
        settings.jobName = "line.pjob";
        return settings;
    }

    // Keeps each unit's report as the outputs hear of it, in unit order.
    class KeptReports final : public RoundOutput {
    public:
        Result<void> Unit(const RoundSettings&, const UnitRecord& record) override {
            codes.push_back(record.report.code);
            return {};
        }
        std::vector<ExitCode> codes;
    };

    // One round over every unit, logged, as the front ends run it: each unit's exit code.
    std::vector<ExitCode> Round(RecordingHost& host, const RoundSettings& settings,
                                const DeviceList& programmers) {
        const auto chosen = ChooseRoundUnits("all", programmers, MessageTexts(false));
        EXPECT_TRUE(chosen.ok());
        ProductionLog log(settings.request.log);
        KeptReports kept;
        RoundOutput* const outputs[] = {&log, &kept};
        const auto ran = RunRound(host, settings, programmers, chosen->units, outputs, host.cancel,
                                  [](const std::string&) {});
        EXPECT_TRUE(ran.ok()) << ran.error().reason;
        return kept.codes;
    }
    static int Passed(const std::vector<ExitCode>& codes) {
        return static_cast<int>(std::count(codes.begin(), codes.end(), kExitSuccess));
    }

    // The number on the chip of the unit named U<n> (u<n>.bin) or BRASK-10-<n> (u<10+n>.bin).
    std::uint32_t SerialOnChip(const std::string& name) {
        const int unit = name.starts_with("U") ? std::stoi(name.substr(1))
                                               : 10 + std::stoi(name.substr(name.rfind('-') + 1));
        const std::string chip = folder.ReadFile("u" + std::to_string(unit) + ".bin");
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) {
            number = number << 8 | static_cast<std::uint8_t>(chip.at(0x10 + i));
        }
        return number;
    }

    TempFolder folder;
};

// A failed unit's number goes back to the pool only when no write reached its chip: one whose
// programmer never opened gives it to the next round's first unit; one whose write began keeps it
// for ever, whatever the policy.
TEST_F(ProductionRoundTest, TwentyUnitsReportFromTheirThreadsAndOnlyAnUnwrittenNumberIsReused) {
    struct Case {
        const char* fault;
        ExitCode code;
        bool reused;
        const char* said;
    };
    const Case cases[] = {
        {"fail_ioctl = 0x222070", kExitNoProgrammer, true,
         "is kept for the next unit"},  // no power
        {"never_ready = 1", kExitChipFailed, false, "may be on the chip and is never given again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        for (const char* file : {"next.txt", "next.txt.reuse", "log.csv"}) {
            std::remove(folder.Path(file).c_str());
        }
        auto bench = Bench(20, 7, c.fault);
        RecordingHost host(*bench);
        DeviceList programmers;
        programmers.Enumerate(*bench);
        ASSERT_EQ(programmers.count(), 20);
        const RoundSettings settings = Settings(SerialOnFailure::Reuse);
        const std::vector<std::string> names = UnitLabels(programmers);
        const auto failing =
            static_cast<int>(std::find(names.begin(), names.end(), "U7") - names.begin());
        std::set<std::uint32_t> passed;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::vector<ExitCode> codes = Round(host, settings, programmers);
            EXPECT_EQ(Passed(codes), 19);
            for (int i = 0; i < 20; ++i) {
                const std::string& name = names[static_cast<std::size_t>(i)];
                EXPECT_EQ(codes.at(static_cast<std::size_t>(i)), i == failing ? c.code : 0) << name;
                EXPECT_EQ(host.ended.at(name), codes.at(static_cast<std::size_t>(i)));
                if (i != failing) {
                    EXPECT_EQ(host.highest.at(name), 100) << name;
                    EXPECT_TRUE(passed.insert(SerialOnChip(name)).second) << "number given twice";
                }
            }
            EXPECT_THAT(host.said.at("U7"), testing::Contains(testing::HasSubstr(c.said)));
        }
        EXPECT_EQ(host.started.size(), 20u);
        EXPECT_GT(host.threads.size(), 1u) << "the units report from their own threads";
        // The first round gives 500 to 519 in unit order. Reused, U7's number goes to the first
        // unit of the second round, whose others take 520 on, and U7's second number waits for
        // the next round; kept, both of U7's numbers are gone and the second round takes 520 on.
        const std::uint32_t first = 500 + static_cast<std::uint32_t>(failing);
        const std::uint32_t second = (c.reused ? 519 : 520) + static_cast<std::uint32_t>(failing);
        std::set<std::uint32_t> expected;
        for (std::uint32_t number = 500; number <= (c.reused ? 538 : 539); ++number) {
            if (number != second && (c.reused || number != first)) {
                expected.insert(number);
            }
        }
        EXPECT_EQ(passed, expected);
        EXPECT_EQ(folder.ReadFile("next.txt"), c.reused ? "539\n" : "540\n");
        EXPECT_EQ(folder.ReadFile("next.txt.reuse"), c.reused ? std::to_string(second) + "\n" : "");
    }
    std::istringstream log(folder.ReadFile("log.csv"));
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line,
              "time,unit,model,index,chip,command,image,image_crc32,serial,result,exit_code,"
              "pages_written,wire_ms,job,station");
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        EXPECT_THAT(line, testing::HasSubstr(",run,"));
        EXPECT_THAT(line, testing::HasSubstr(",line.pjob," + StationName()));
    }
    EXPECT_EQ(lines, 40);
}

TEST_F(ProductionRoundTest, StopCancelsEveryUnitAtItsNextStep) {
    auto bench = Bench(3, -1);
    RecordingHost host(*bench);
    host.cancelAt = std::pair<std::string, int>("U1", 30);
    DeviceList programmers;
    programmers.Enumerate(*bench);
    const std::vector<ExitCode> codes =
        Round(host, Settings(SerialOnFailure::Discard), programmers);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[1], kExitInterrupted);
    EXPECT_LT(host.highest.at("U1"), 100);
    for (const ExitCode code : codes) {
        EXPECT_TRUE(code == kExitSuccess || code == kExitInterrupted) << code;
    }
    EXPECT_EQ(folder.ReadFile("next.txt"), "503\n") << "a discarded number is not given back";
    EXPECT_THAT(host.said.at("U1"),
                testing::Contains("serial number 501 may be on the chip and is never given again"));
}

// The next number a window shows is read as a run beside it leaves the files, never in the middle
// of its reservation: the read waits for the serial file's lock (on Windows an open file there
// would also make that run's rename fail).
TEST_F(ProductionRoundTest, TheNextNumberIsReadUnderTheSerialFilesLock) {
    const std::string file = folder.Path("next.txt");
    folder.WriteFile("next.txt", "1000\n");
    auto running = std::make_unique<FileLock>();
    ASSERT_TRUE(
        running->LockPath(file + ".lock", MessageTexts(false), std::atomic<bool>(false), [] {})
            .ok());
    std::future<std::uint64_t> next = std::async(
        std::launch::async, [&] { return NextSerialNumber(file, 1, false, MessageTexts(false)); });
    EXPECT_EQ(next.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "read while the run held the lock";
    folder.WriteFile("next.txt", "1020\n");  // the run took twenty numbers
    running.reset();
    EXPECT_EQ(next.get(), 1020u);
}

}  // namespace
}  // namespace pellam
