// Bench descriptions: the built-in bench, every key, clear errors for bad files, and chip
// images that keep their contents between runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "raw_link.h"

namespace pellam::sim {
namespace {

using testing::RawLink;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Bench descriptions are written as text into a temporary folder, loaded, and judged either by the
// bench they produce or by the reason for refusal. Loaded serves tests that need a bench, Refusal
// those that want the error. Units are examined through their own accessors and through device
// calls or raw bus frames. For chip images the order matters: a changed chip reaches its file when
// the device is closed, so the tests change, close and then read the file. Relative image names
// are found beside the bench file, which keeps them in the folder removed after each test.
class BenchFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so different tests running at once do not share
        // files. Leftovers of an aborted run are removed first, since an old image would be loaded
        // into the chip.
        folder_ = fs::temp_directory_path() /
                  ("pellam-sim-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string WriteBench(const std::string& text) {
        const fs::path path = folder_ / "bench.ini";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. An earlier bench.ini is replaced, which lets a test call
        // this in a loop.
        std::ofstream(path) << text;
        return path.string();
    }
    // A file that cannot be opened gives an empty result, not a failure; the test with two writers
    // counts on that before the first save.
    static Bytes ReadFile(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    // The bench the file describes; the test fails, saying why, when it does not load.
    static std::unique_ptr<SimulatedBench> Loaded(const std::string& path) {
        Result<std::unique_ptr<SimulatedBench>> bench = SimulatedBench::Load(path);
        EXPECT_TRUE(bench) << bench.error().reason;
        // A null bench reaches the caller after a failed load, so each caller must check it before
        // use: a fatal assertion cannot be used in a function that returns a value.
        return bench ? std::move(bench).value() : nullptr;
    }
    // Why the file does not load; empty when it loads.
    static std::string Refusal(const std::string& path) {
        const Result<std::unique_ptr<SimulatedBench>> bench = SimulatedBench::Load(path);
        return bench ? std::string() : bench.error().reason;
    }

    fs::path folder_;
};

TEST(DefaultBench, HoldsOneUnitOfEachModel) {
    auto bench = SimulatedBench::Default();
    const auto brask10 = bench->Unit(UnitModel::Brask10, 0);
    const auto brask20 = bench->Unit(UnitModel::Brask20, 0);
    ASSERT_NE(brask10, nullptr);
    ASSERT_NE(brask20, nullptr);
    EXPECT_EQ(brask10->chipName(), "25C020(2K)");
    EXPECT_EQ(brask20->chipName(), "25C1024(1024K)");
    // 1024 Kbit are 131072 bytes, and a new chip reads as erased, 0xFF throughout.
    EXPECT_EQ(brask20->ChipMemory(), Bytes(131072, 0xFF));
    std::array<std::uint8_t, 8> name{};
    ASSERT_TRUE(bench->Control(bench->Open(Brask20Path(0)), IOCTL_GET_NAME, {}, name));
    // Read as a C string: the name has six characters and the buffer eight, so a zero ends it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), "SIM-20");
    // Device numbers run from 0 to 9; only 0 is taken for each model.
    for (int number = 1; number <= 9; ++number) {
        EXPECT_EQ(bench->Unit(UnitModel::Brask10, number), nullptr);
        EXPECT_EQ(bench->Unit(UnitModel::Brask20, number), nullptr);
    }
}

// The text varies the spelling on purpose: comments with # and ;, headings and chip names in
// either case, decimal and hexadecimal numbers, yes, true and 1 for a switch. Each number is
// different, so values stored under the wrong key would show.
TEST_F(BenchFileTest, ReadsEveryKey) {
    auto bench = Loaded(WriteBench(R"(# a bench
[timing]
transfer_latency_us = 50
byte_time_us = 2
write_cycle_ms = 7
sector_erase_ms = 30
chip_erase_ms = 0x40

[unit BRASK-10 4]
chip = m95040
fail_open = yes
short_reads = 512
short_writes = 3
stop_after_bytes = 1000
never_ready = 1
unplug_after = 200
fail_ioctl = 0x222000, 0x222008

; a named unit
[Unit brask-20 9]
chip = 25c512(512k)
name = LINE-A
name_fails = true
id = 0xBEEF

[unit BRASK-20 1]

[unit BRASK-20 2]
name = <D7 B2 dd 2D 41>
)"));
    ASSERT_NE(bench, nullptr);
    const BenchTiming& timing = bench->timing();
    EXPECT_EQ(timing.transferLatencyUs, 50);
    EXPECT_EQ(timing.byteTimeUs, 2);
    // The file gives these three in milliseconds and the bench keeps microseconds: 7 becomes 7000,
    // and 0x40 is 64 and becomes 64000.
    EXPECT_EQ(timing.chip.writeCycleUs, 7000);
    EXPECT_EQ(timing.chip.sectorEraseUs, 30000);
    EXPECT_EQ(timing.chip.chipEraseUs, 64000);

    const auto first = bench->Unit(UnitModel::Brask10, 4);
    ASSERT_NE(first, nullptr);
    // The lower-case name without its size suffix finds the catalogue entry and is reported in
    // full.
    EXPECT_EQ(first->chipName(), "M95040(4K)");
    const UnitFaults faults = first->faults();
    EXPECT_TRUE(faults.failOpen);
    EXPECT_EQ(faults.shortReads, 512);
    EXPECT_EQ(faults.shortWrites, 3);
    EXPECT_EQ(faults.stopAfterBytes, 1000);
    EXPECT_TRUE(faults.neverReady);
    EXPECT_EQ(faults.unplugAfter, 200);
    EXPECT_EQ(faults.failingRequests, (std::vector<std::uint32_t>{0x222000, 0x222008}));

    const auto second = bench->Unit(UnitModel::Brask20, 9);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->faults().nameFails);
    EXPECT_FALSE(second->faults().failOpen);
    // The name fault was checked above and has to be cleared now, or the name request further down
    // would fail.
    second->SetFaults({});
    RawLink link(*bench, UnitModel::Brask20, 9);
    std::array<std::uint8_t, 8> name{};
    link.PowerUp(BusKind::Spi);
    // The id 0xBEEF is sent high byte first.
    EXPECT_EQ(link.Frame({0x15}, 2), (Bytes{0xBE, 0xEF}));
    ASSERT_TRUE(bench->Control(bench->Open(Brask20Path(9)), IOCTL_GET_NAME, {}, name));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()), 6), "LINE-A");

    ASSERT_TRUE(bench->Control(bench->Open(Brask20Path(2)), IOCTL_GET_NAME, {}, name));
    // The buffer still holds LINE-A from the request before. The new name has five bytes, so the
    // sixth, where the old A stood, must have been overwritten with zero. The explicit length
    // keeps that zero in the expected string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()), 6),
              std::string("\xD7\xB2\xDD\x2D\x41\0", 6));

    // A heading with no keys still makes a unit, one without a chip.
    const auto empty = bench->Unit(UnitModel::Brask20, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->chipName(), "");
}

TEST_F(BenchFileTest, BadFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[timing]\nwrite_cycle_ms = fast\n", "line 2: write_cycle_ms must be a number"},
        {"[timing]\nbyte_time_us = -1\n", "line 2: byte_time_us must be a number from 0"},
        {"[timing]\npace = fast\n", "line 2: pace must be real or virtual"},
        {"chip = 25C020\n", "line 1: 'chip' comes before any"},
        {"[unit BRASK-30 0]\n", "line 1: unknown programmer model 'BRASK-30'"},
        {"[unit BRASK-10 10]\n", "line 1: the device number must be 0 to 9"},
        {"[unit BRASK-10 1]\n\n[unit brask-10 1]\n",
         "line 3: BRASK-10 1 is already described on line 1"},
        {"[unit BRASK-20 0]\nchip = 25C021\n", "line 2: unknown chip '25C021'"},
        {"[unit BRASK-20 0]\nname = NINECHARS\n", "line 2: a unit name has at most 8 characters"},
        {"[unit BRASK-20 0]\nname = <41 42 43 44 45 46 47 48 49>\n",
         "line 2: a unit name has at most 8 characters"},
        {"[unit BRASK-20 0]\nname = <D7 B2 DD\n", "line 2: a unit name in bytes is up to 8"},
        {"[unit BRASK-20 0]\nname = <D7B2>\n", "line 2: a unit name in bytes is up to 8"},
        {"[unit BRASK-20 0]\nname = <D7 XY>\n", "line 2: a unit name in bytes is up to 8"},
        {"[unit BRASK-20 0]\nname = \xEF\xBE\x97\n", "line 2: a unit name as text is ASCII"},
        {"[unit BRASK-10 0]\nname = X\n", "line 2: 'name' applies to BRASK-20 units only"},
        {"[unit BRASK-10 0]\nname_fails = 1\n", "line 2: 'name_fails' applies to BRASK-20"},
        {"[unit BRASK-10 0]\nchip = 25C020\nid = 0x1234\n", "line 1: BRASK-10 0: id applies only"},
        {"[unit BRASK-10 0]\nfail_ioctl = 0x222054, nope\n",
         "line 2: fail_ioctl takes request codes"},
        {"[unit BRASK-10 0]\nshort_reads = 0\n",
         "line 2: short_reads must be a number from 1 to 4096"},
        {"[unit BRASK-10 0]\nshort_writes = 4097\n",
         "line 2: short_writes must be a number from 0 to 4096"},
        {"[unit BRASK-10 0]\ncolour = red\n", "line 2: unknown unit key 'colour'"},
        {"[timing\n", "line 1: a section heading must end with ']'"},
        {"[units]\n", "line 1: unknown section [units]"},
        {"[unit BRASK-10 0]\njust words\n", "line 2: expected 'key = value'"},
        {"[unit BRASK-10 0]\nimage = x.bin\n", "line 2: BRASK-10 0: an image needs a chip"},
        {"[unit BRASK-10 0]\nnever_ready = maybe\n", "line 2: never_ready must be 1 or 0"},
        {"[unit BRASK-10 0]\nchip = 25C020\nimage = a.bin\n[unit BRASK-20 0]\nchip = "
         "25C020\nimage = a.bin\n",
         "line 6: BRASK-20 0: image a.bin is already named on line 3"},
        {"[unit BRASK-10 0]\nchip = 25C020\nimage = a.bin\n[unit BRASK-20 0]\nchip = "
         "25C020\nimage = ./none/../a.bin\n",
         "line 6: BRASK-20 0: image ./none/../a.bin is already named on line 3"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteBench(c.text);
        const std::string error = Refusal(path);
        // Searching backwards from position 0 can match only at the start, so this demands that
        // the message begin with the path. A case that loads gives an empty reason and fails here
        // as well.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.text << "\n" << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A file that cannot be opened has no line to name, so only the reason is looked for.
    const std::string error = Refusal((folder_ / "none.ini").string());
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(BenchFileTest, EveryExampleLoads) {
    int examples = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(PELLAM_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".ini") {
            continue;
        }
        ++examples;
        const auto bench = Loaded(entry.path().string());
        EXPECT_NE(bench, nullptr);
    }
    // Without this an empty or wrong folder would pass, because the loop would have nothing to
    // check.
    EXPECT_GE(examples, 2) << "one example per chip family";
}

TEST_F(BenchFileTest, ImageKeepsTheChipBetweenRuns) {
    const std::string benchPath =
        WriteBench("[unit BRASK-10 0]\nchip = 25C020\nimage = chip0.bin\n");
    const fs::path image = folder_ / "chip0.bin";
    {
        // This bench is gone at the end of the block, so the second one can know the contents only
        // from the image file.
        auto bench = Loaded(benchPath);
        ASSERT_NE(bench, nullptr);
        // The image does not exist yet; that is no error, and the chip starts erased. 25C020 holds
        // 2 Kbit, which is 256 bytes.
        EXPECT_EQ(bench->Unit(UnitModel::Brask10, 0)->ChipMemory(), Bytes(256, 0xFF));
        RawLink link(*bench, UnitModel::Brask10);
        link.PowerUp(BusKind::Spi);
        // Instruction 0x03 reads from address 0x00. Reading alone must not mark the chip as
        // changed, as the check after the close shows.
        EXPECT_EQ(link.Frame({0x03, 0x00}, 1), Bytes{0xFF});
        link.Close();
        EXPECT_FALSE(fs::exists(image)) << "saved although nothing changed";

        RawLink writer(*bench, UnitModel::Brask10);
        writer.PowerUp(BusKind::Spi);
        // Write enable must be a frame of its own before the write; an SPI EEPROM ignores a write
        // while its enable latch is clear.
        writer.Frame({0x06});
        // Instruction 0x02, address 0x10, then two data bytes, which land at 0x10 and 0x11.
        writer.Frame({0x02, 0x10, 0x5A, 0xA5});
        writer.Close();
        const Bytes saved = ReadFile(image);
        ASSERT_EQ(saved.size(), 256u);
        EXPECT_EQ(saved[0x10], 0x5A);
        EXPECT_EQ(saved[0x11], 0xA5);
        // The two entries are bench.ini and chip0.bin.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 2) << "a temporary is left";
    }
    auto again = Loaded(benchPath);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Unit(UnitModel::Brask10, 0)->ChipMemory(), ReadFile(image));
}

TEST_F(BenchFileTest, ImageOfTheWrongSizeIsRefusedAndKept) {
    const std::string benchPath =
        WriteBench("[unit BRASK-20 0]\n\nimage = short.bin\nchip = AK6440\n");
    std::ofstream(folder_ / "short.bin", std::ios::binary) << std::string(100, 'x');
    const std::string error = Refusal(benchPath);
    EXPECT_NE(error.find("line 3: "), std::string::npos) << error;
    EXPECT_NE(error.find("512 bytes"), std::string::npos) << error;
    // A refused file keeps its 100 bytes; it is neither padded nor replaced by an erased chip.
    EXPECT_EQ(fs::file_size(folder_ / "short.bin"), 100u);
}

// A pipe or a folder as the image would make the load wait for ever or read nonsense.
TEST_F(BenchFileTest, ImageThatIsNotARegularFileIsRefused) {
    const std::string benchPath = WriteBench("[unit BRASK-10 0]\nchip = 25C010\nimage = other\n");
    for (const bool pipe : {true, false}) {
        // Does nothing on the first pass; on the second it clears away the pipe so that the folder
        // can take its name.
        fs::remove(folder_ / "other");
        if (pipe) {
            ASSERT_EQ(mkfifo((folder_ / "other").c_str(), 0600), 0);
        } else {
            fs::create_directory(folder_ / "other");
        }
        const std::string error = Refusal(benchPath);
        EXPECT_NE(error.find("line 3: "), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

TEST_F(BenchFileTest, FailedSaveKeepsTheChangeForTheNextClose) {
    const std::string benchPath =
        WriteBench("[unit BRASK-10 0]\nchip = 25C010\nimage = later/chip.bin\n");
    auto bench = Loaded(benchPath);
    ASSERT_NE(bench, nullptr);
    // 25C010 holds 1 Kbit, hence 128 bytes. This marks the chip as changed without any bus
    // traffic.
    bench->Unit(UnitModel::Brask10, 0)->SetChipMemory(Bytes(128, 0x42));
    RawLink(*bench, UnitModel::Brask10).Close();  // folder missing: the save fails
    EXPECT_FALSE(fs::exists(folder_ / "later" / "chip.bin"));
    fs::create_directories(folder_ / "later");
    // Nothing has been written since the failed save, so the file can appear only if the change
    // was still remembered as unsaved.
    RawLink(*bench, UnitModel::Brask10).Close();
    EXPECT_EQ(ReadFile(folder_ / "later" / "chip.bin"), Bytes(128, 0x42));
}

TEST_F(BenchFileTest, TwoProgramsSavingOneImageNeverExposeAHalfWrittenFile) {
    const std::string benchPath =
        WriteBench("[unit BRASK-20 0]\nchip = 25C1024\nimage = shared.bin\n");
    const fs::path image = folder_ / "shared.bin";
    constexpr std::size_t kSize = 131072;
    std::atomic<int> writersLeft = 2;
    std::atomic<int> failedSaves = 0;
    // Each thread loads a bench of its own and so shares nothing but the image file with the
    // other, as two programs would. A load may fall between the other's saves and has to find a
    // complete image then too.
    auto saveRepeatedly = [&](std::uint8_t fill) {
        auto bench = Loaded(benchPath);
        ASSERT_NE(bench, nullptr);
        bench->SetSaveFailureHandler([&](const std::string&) { ++failedSaves; });
        for (int save = 0; save < 40; ++save) {
            // Each round sets the whole chip to this thread's byte and then opens and closes the
            // device, since closing is what saves.
            bench->Unit(UnitModel::Brask20, 0)->SetChipMemory(Bytes(kSize, fill));
            bench->Close(bench->Open(Brask20Path(0)));
        }
        --writersLeft;
    };
    std::thread first(saveRepeatedly, std::uint8_t{0x11});
    std::thread second(saveRepeatedly, std::uint8_t{0x22});
    int halfWritten = 0;
    while (writersLeft > 0) {
        const Bytes seen = ReadFile(image);
        // Empty is allowed because the image does not exist before the first save. Otherwise the
        // file must have its full size and one byte throughout: a short file or a mixture of 0x11
        // and 0x22 counts as half written.
        const bool whole =
            seen.empty() ||
            (seen.size() == kSize && (seen == Bytes(kSize, 0x11) || seen == Bytes(kSize, 0x22)));
        halfWritten += whole ? 0 : 1;
    }
    // Both writers must have finished before the failures and the folder's entries are counted, or
    // a temporary still in use could be taken for one left behind.
    first.join();
    second.join();
    EXPECT_EQ(halfWritten, 0);
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 2) << "a temporary is left";
}

}  // namespace
}  // namespace pellam::sim
