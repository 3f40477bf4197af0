// --json: one document on standard output, read back with a JSON reader as a test station would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"

namespace pellam {
namespace {

using nlohmann::json;
using testing::HasSubstr;

// Runs the command-line program with --json on a simulated bench of three units and checks the
// parsed document against the exit code, the units and the messages. SetUp writes a bench whose
// unit B never gets ready, plus a random image the size of the whole chip. Document puts the fixed
// options in front, runs the program in the shared folder and hands back the parsed output
// together with the exit code. Chip contents live in files of that folder, so what one run
// programs is what the next run in the same test reads.
class CliJsonTest : public testing::Test {
protected:
    void SetUp() override {
        folder.WriteFile("bench.ini",
                         "[unit BRASK-20 0]\nname = A\nchip = 25C1024\nimage = a.bin\n"
                         "[unit BRASK-20 1]\nname = B\nchip = 25C1024\nimage = b.bin\n"
                         "never_ready = 1\n"
                         "[unit BRASK-20 2]\nname = C\nchip = 25C1024\nimage = c.bin\n");
        folder.WriteFile("fw.bin", Bytes(RandomBytes(0x20000, 70)));
    }
    // The run's standard output as a document; a failure when it is anything else.
    json Document(const std::vector<std::string>& arguments, int& exitCode,
                  std::string* err = nullptr) {
        // The fixed options come before the caller's words, so a case may begin with another
        // option, such as --lang, ahead of its command.
        std::vector<std::string> all{"--sim", "bench.ini", "--json"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const CliRun run = RunCli(folder, all);
        exitCode = run.exitCode;
        if (err) {
            *err = run.err;
        }
        // With exceptions turned off, text that is not JSON gives a discarded value instead of a
        // throw, so the next line can report both output streams.
        const json document = json::parse(run.out, nullptr, false);
        // The fatal ASSERT macros need a function returning void; this one returns the document,
        // so the check is an EXPECT and the test goes on.
        EXPECT_FALSE(document.is_discarded()) << run.out << run.err;
        return document;
    }

    TempFolder folder;
};

TEST_F(CliJsonTest, ARunOfAJobIsOneDocumentWithEveryUnit) {
    // The four-byte number at 1FFFC fills the last bytes of the chip, 1FFFC to 1FFFF.
    folder.WriteFile("line.pjob",
                     "[job]\nchip = 25C1024\nprogrammer = all\nimage = fw.bin\nserial = 7\n"
                     "serial-at = 1FFFC\nserial-file = next.txt\n");
    int exitCode = 0;
    std::string err;
    const json document = Document({"run", "line.pjob"}, exitCode, &err);
    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(document["command"], "run");
    EXPECT_EQ(document["chip"], "25C1024(1024K)");
    EXPECT_EQ(document["job"], "line.pjob");
    EXPECT_EQ(document["exit_code"], 5);
    // A list of pairs that each begin with a string becomes a JSON object, so the order of the two
    // keys does not matter.
    EXPECT_EQ(document["counts"], json({{"passed", 2}, {"failed", 1}}));
    ASSERT_EQ(document["units"].size(), 3u);
    for (const json& unit : document["units"]) {
        SCOPED_TRACE(unit.dump());
        const bool failed = unit["name"] == "B";
        EXPECT_EQ(unit["index"], unit["name"] == "A" ? 0 : failed ? 1 : 2);
        EXPECT_EQ(unit["result"], failed ? "chip operation failed" : "ok");
        EXPECT_EQ(unit["exit_code"], failed ? 5 : 0);
        // Numbers go out in index order from the job's 7: A has 7, B 8 and C 9. B's 8 is the
        // number the message on standard error must name.
        EXPECT_EQ(unit["serial"], unit["index"].get<int>() + 7);
        EXPECT_THAT(unit["image_crc32"].get<std::string>(), testing::MatchesRegex("[0-9A-F]{8}"));
        // The chip's 0x20000 bytes make 1024 pages of 128. A failed unit has null here, not 0.
        // Both branches are wrapped in json because nullptr and an int have no common type.
        EXPECT_EQ(unit["written"], failed ? json(nullptr) : json(1024));
        EXPECT_EQ(unit["differences"], json({{"count", 0}, {"first", json::array()}}));
        EXPECT_EQ(unit["error"], failed ? json("Data write error.") : json(nullptr));
    }
    EXPECT_THAT(err, HasSubstr("B: serial number 8 may be on the chip and is never given again"))
        << "messages stay on stderr";
}

TEST_F(CliJsonTest, EveryDeviceCommandPrintsOneDocumentInsteadOfItsLines) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        json output;  // of unit A
    };
    folder.WriteFile("a.bin", std::string(0x20000, '\xFF'));
    // The order matters, for the cases share chip A. It starts blank, is programmed with fw.bin,
    // then verified and read back, and only later changed by modify and erase. The second modify
    // has no --set and reads back the 5A that the first one stored.
    const Case cases[] = {
        {{"blank", "-c", "25C1024", "-p", "A", "--start", "1FF00"}, 0, "blank=yes"},
        {{"program", "-c", "25C1024", "-p", "A", "fw.bin"}, 0, nullptr},
        {{"verify", "-c", "25C1024", "-p", "A", "fw.bin"}, 0, nullptr},
        {{"read", "-c", "25C1024", "-p", "A", "out.bin"}, 0, nullptr},
        {{"write", "-c", "25C1024", "-p", "A", "--start", "0", "--length", "100", "fw.bin"},
         0,
         nullptr},
        {{"status", "-c", "25C1024", "-p", "A"},
         0,
         "status=00 SRWD=0 BP1=0 BP0=0 WEL=0 WIP=0 protected=none"},
        {{"id", "-c", "25C1024", "-p", "A"}, 0, "DeviceID:2910"},
        {{"modify", "-c", "25C1024", "-p", "A", "--address", "1F", "--set", "5A"}, 0, nullptr},
        {{"modify", "-c", "25C1024", "-p", "A", "--address", "1F"}, 0, "5A"},
        {{"erase", "-c", "25C1024", "-p", "A", "--sector", "4"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The last argument tells the two modify cases apart: "modify 5A" writes and "modify 1F"
        // reads.
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        int exitCode = 0;
        const json document = Document(c.arguments, exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(document["command"], c.arguments.front());
        EXPECT_EQ(document["exit_code"], c.exitCode);
        ASSERT_EQ(document["units"].size(), 1u);
        EXPECT_EQ(document["units"][0]["name"], "A");
        EXPECT_EQ(document["units"][0]["output"], c.output);
    }
    // Comparing after the loop is sound because out.bin was read before modify and erase changed
    // the chip.
    EXPECT_EQ(folder.ReadFile("out.bin"), folder.ReadFile("fw.bin"));
}

TEST_F(CliJsonTest, DifferencesAreCountedAndTheFirstListed) {
    folder.WriteFile("a.bin", std::string(0x20000, '\0'));
    int exitCode = 0;
    const json document = Document({"verify", "-c", "25C1024", "-p", "A", "fw.bin"}, exitCode);
    EXPECT_EQ(exitCode, 1);
    const json& differences = document["units"][0]["differences"];
    // The chip is all zeros, so only zero bytes of the image match. At about one in 256 that is
    // some 512 of 131072 bytes, which leaves the count well above 0x1F000 (126976).
    EXPECT_GT(differences["count"].get<int>(), 0x1F000);
    ASSERT_FALSE(differences["first"].empty());
    const std::string image = folder.ReadFile("fw.bin");
    const json& first = differences["first"][0];
    const int address = first["address"];
    // The JSON holds the byte as 0 to 255, while a plain char may be signed: 0x90 would compare as
    // -112 instead of 144 without the cast.
    EXPECT_EQ(first["image"],
              static_cast<std::uint8_t>(image.at(static_cast<std::size_t>(address))));
    EXPECT_EQ(first["chip"], 0);
    EXPECT_EQ(document["units"][0]["error"], "Data compare error.");
}

TEST_F(CliJsonTest, ACommandEndedBeforeAnyUnitStillGivesADocumentWithItsReason) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string error;
    };
    // The codes tell the causes apart: 3 for a programmer that is not attached, 4 for a file that
    // cannot be read. The last case shows that the reason inside the document follows --lang.
    const Case cases[] = {
        {{"verify", "-c", "25C1024", "-p", "Z", "fw.bin"}, 3, "programmer Z is not attached"},
        {{"verify", "-c", "25C1024", "-p", "A", "gone.bin"}, 4, "gone.bin"},
        {{"run", "gone.pjob"}, 4, "cannot read the job file gone.pjob"},
        {{"--lang", "ja", "run", "gone.pjob"}, 4, "ジョブファイル gone.pjob を読み込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        int exitCode = 0;
        const json document = Document(c.arguments, exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(document["exit_code"], c.exitCode);
        EXPECT_TRUE(document["units"].empty());
        EXPECT_THAT(document["error"].get<std::string>(), HasSubstr(c.error));
    }
}

}  // namespace
}  // namespace pellam
