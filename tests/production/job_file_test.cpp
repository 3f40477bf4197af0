// Job files: what is read, what is refused with its line and reason, and what is written back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "production/production_job.h"
#include "temp_folder.h"

namespace pellam {
namespace {

using testing::HasSubstr;

// False selects the English texts, which the reasons below are matched against; the one check of
// Japanese wording passes true instead.
const MessageTexts kEnglish(false);

TEST(JobFile, AGoodJobTakesEveryKeyAndResolvesItsFilesBesideIt) {
    TempFolder folder;
    // The file has CRLF line ends, a comment line and a comment after a value. The blanks before
    // that ';' must go too, since programmer has to read as plain "all". In fw;1.hex no blank
    // stands before the ';', and it stays part of the name.
    folder.WriteFile("line.pjob",
                     "; prepared by the engineer\r\n"
                     "[job]\r\n"
                     "chip = 25C256\r\n"
                     "programmer = all            ; or names\r\n"
                     "voltage = 5.0\r\n"
                     "image = fw;1.hex\r\n"
                     "image-crc32 = 1a2b3c4d\r\n"
                     "changed-only = yes\r\n"
                     "start = 0\r\n"
                     "length = 7FF4\r\n"
                     "serial = 1000\r\n"
                     "serial-at = 7FF0\r\n"
                     "serial-format = bcd:4\r\n"
                     "serial-step = 2\r\n"
                     "serial-file = ../serials.txt\r\n"
                     "serial-on-failure = reuse\r\n"
                     "log = logs/production.csv\r\n"
                     "max-diff = 5\r\n"
                     "format = hex\r\n");
    const auto job = ReadJobFile(folder.Path("line.pjob"), kEnglish);
    ASSERT_TRUE(job.ok()) << job.error().reason;
    EXPECT_EQ(job->chip, "25C256");
    EXPECT_EQ(job->programmer, "all");
    EXPECT_EQ(job->voltage, "5.0");
    EXPECT_EQ(job->image, folder.Path("fw;1.hex")) << "a ';' inside a name is no comment";
    // The CRC is kept as a number, read from hexadecimal in either case, while start, length and
    // the serial settings stay as the text that was typed.
    EXPECT_EQ(job->imageCrc, 0x1A2B3C4Du);
    EXPECT_TRUE(job->changedOnly);
    EXPECT_EQ(job->start, "0");
    EXPECT_EQ(job->length, "7FF4");
    EXPECT_EQ(job->serial.start, "1000");
    EXPECT_EQ(job->serial.at, "7FF0");
    EXPECT_EQ(job->serial.format, "bcd:4");
    EXPECT_EQ(job->serial.step, "2");
    // The first parent_path() only drops the separator at the end of the folder's path, the second
    // goes up one level. The expected path has no ".." left in it, so the reader must fold it away
    // and not just join the two parts.
    EXPECT_EQ(job->serial.file,
              (std::filesystem::path(folder.Path("")).parent_path().parent_path() / "serials.txt")
                  .string());
    EXPECT_EQ(job->serialOnFailure, SerialOnFailure::Reuse);
    EXPECT_EQ(job->log, folder.Path("logs/production.csv"));
    EXPECT_EQ(job->maxDifferences, 5);
    EXPECT_EQ(job->format, "hex");
}

TEST(JobFile, AbsentKeysTakeProgramsDefaults) {
    TempFolder folder;
    folder.WriteFile("min.pjob", "[job]\nchip = 25C020\nimage = /abs/fw.bin\n");
    const auto job = ReadJobFile(folder.Path("min.pjob"), kEnglish);
    ASSERT_TRUE(job.ok()) << job.error().reason;
    // An absolute path is taken as it stands; only relative ones are joined to the job's folder.
    EXPECT_EQ(job->image, "/abs/fw.bin");
    EXPECT_EQ(job->programmer, "0");
    // These keys have no default value: the field stays empty, so later code can tell "not given"
    // from any value given.
    EXPECT_FALSE(job->voltage);
    EXPECT_FALSE(job->imageCrc);
    EXPECT_FALSE(job->changedOnly);
    EXPECT_FALSE(job->serial.start);
    // Format and step have their defaults even though the job numbers no chips; it is the empty
    // serial.start that says so.
    EXPECT_EQ(job->serial.format, "le32");
    EXPECT_EQ(job->serial.step, "1");
    EXPECT_EQ(job->serialOnFailure, SerialOnFailure::Discard);
    EXPECT_TRUE(job->log.empty());
}

// A file name in the job as a Japanese Windows' Notepad saves it (code page 932) or as UTF-8.
TEST(JobFile, JapaneseNamesReadInUtf8AndCodePage932) {
    TempFolder folder;
    // The same two characters are E8 A3 BD E5 93 81 in UTF-8 and 90 BB 95 69 in code page 932.
    // Both files must give the UTF-8 form. A hex escape runs on to the first character that is not
    // a hex digit, so the '.' after it matters: a name going on with a digit or a to f would be
    // swallowed.
    const std::string name = "\xE8\xA3\xBD\xE5\x93\x81.bin";  // 製品.bin
    // The three bytes in front are the UTF-8 byte order mark; it has to be skipped, or the first
    // line would not read as [job].
    folder.WriteFile("utf8.pjob", "\xEF\xBB\xBF[job]\nchip = 25C020\nimage = " + name + "\n");
    folder.WriteFile("cp932.pjob", "[job]\nchip = 25C020\nimage = \x90\xBB\x95\x69.bin\n");
    for (const char* file : {"utf8.pjob", "cp932.pjob"}) {
        SCOPED_TRACE(file);
        const auto job = ReadJobFile(folder.Path(file), kEnglish);
        ASSERT_TRUE(job.ok()) << job.error().reason;
        EXPECT_EQ(job->image, folder.Path(name));
    }
}

TEST(JobFile, BadJobsAreRefusedWithTheirLineAndReason) {
    struct Case {
        std::string text;
        std::string reason;  // after "bad.pjob, line N: " or "bad.pjob: "
    };
    const std::string good = "[job]\nchip = 25C020\nimage = fw.bin\n";
    // Reasons may be cut short, as they are matched as part of the message. The empty text must
    // stay last, because the Japanese check after the loop reads the file it leaves behind.
    const Case cases[] = {
        {good + "colour = red\n", "line 4: unknown key colour (the keys are: chip, programmer"},
        {good + "chip = 25C040\n", "line 4: the key chip is given twice"},
        {good + "chip\n", "line 4: not a key = value line"},
        {"chip = 25C020\n[job]\nimage = fw.bin\n", "line 1: a key before the section [job]"},
        {good + "[other]\n", "line 4: unknown section [other] (a job has only [job])"},
        {good + "voltage = 4.0\n", "line 4: voltage takes 1.8, 2.5, 3.3, 5.0"},
        {good + "image-crc32 = 12345678A\n", "line 4: image-crc32 takes 1A2B3C4D"},
        {good + "image-crc32 = xyz\n", "line 4: image-crc32 takes 1A2B3C4D"},
        {good + "changed-only = maybe\n", "line 4: changed-only takes yes, no"},
        {good + "start = 10k\n", "line 4: --start and --length take hexadecimal numbers"},
        {good + "serial = -1\n", "line 4: --serial and --serial-step take decimal numbers"},
        {good + "serial-step = 0\n", "line 4: --serial and --serial-step take decimal numbers"},
        {good + "serial-at = G\n", "line 4: --serial-at takes the hexadecimal address"},
        {good + "serial-format = le24\n", "line 4: unknown serial format le24"},
        {good + "serial-on-failure = keep\n", "line 4: serial-on-failure takes discard, reuse"},
        {good + "max-diff = many\n", "line 4: max-diff takes 0, 1, 2, ..."},
        {good + "format = elf\n", "line 4: format takes hex, bin, srec"},
        {good + "log =\n", "line 4: log has no value"},
        {"[job]\nchip = 26C999\nimage = fw.bin\n", "line 2: unknown chip type 26C999"},
        {"[job]\nchip = 25C020\n", ": image is missing"},
        {"[job]\nimage = fw.bin\n", ": chip is missing"},
        // Numbers kept nowhere would start again every round.
        {good + "serial-at = 10\nserial = 1000\n",
         "line 5: a job that numbers chips needs a serial file"},
        {"", ": chip is missing"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.WriteFile("bad.pjob", c.text);
        const auto job = ReadJobFile(folder.Path("bad.pjob"), kEnglish);
        // Leaves the whole test at the first job wrongly accepted, since there would be no error
        // to look at below.
        ASSERT_FALSE(job.ok());
        EXPECT_EQ(job.error().code, kExitUsage);
        const std::string where =
            c.reason.front() == ':' ? folder.Path("bad.pjob") : folder.Path("bad.pjob") + ", ";
        EXPECT_THAT(job.error().reason, HasSubstr(where + c.reason));
    }
    // A file that cannot be read has an exit code of its own, apart from the usage error of a bad
    // job.
    const auto missing = ReadJobFile(folder.Path("none.pjob"), kEnglish);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, kExitFileError);
    EXPECT_THAT(missing.error().reason, HasSubstr("cannot read the job file"));
    const auto japanese = ReadJobFile(folder.Path("bad.pjob"), MessageTexts(true));
    ASSERT_FALSE(japanese.ok());
    EXPECT_THAT(japanese.error().reason, HasSubstr("chip がありません"));
}

TEST(JobFile, AWrittenJobReadsBackAsItWas) {
    TempFolder folder;
    ProgramRequest job;
    job.chip = "25C1024";
    job.programmer = "LINE-A,LINE-B";
    job.voltage = "3.3";
    job.image = folder.Path("images/fw.hex");
    // The leading zeros show that the CRC is written with all eight digits: 0000ABCD, not ABCD.
    job.imageCrc = 0x0000ABCD;
    job.changedOnly = true;
    job.serial.start = "1000";
    job.serial.at = "1FFFC";
    job.serial.format = "ascii:8";
    // Needed once serial.start is set: a job that numbers chips without a serial file is refused
    // on reading.
    job.serial.file = folder.Path("serials.txt");
    job.serialOnFailure = SerialOnFailure::Reuse;
    job.log = "/var/log/line.csv";
    ASSERT_TRUE(WriteJobFile(folder.Path("saved.pjob"), job).ok());
    const std::string text = folder.ReadFile("saved.pjob");
    EXPECT_THAT(text, HasSubstr("image = images/fw.hex\n")) << "relative, so the job moves";
    EXPECT_THAT(text, HasSubstr("image-crc32 = 0000ABCD\n"));
    const auto read = ReadJobFile(folder.Path("saved.pjob"), kEnglish);
    ASSERT_TRUE(read.ok()) << read.error().reason;
    // Comparing both jobs as text covers the fields that have no check of their own here, such as
    // the programmer names and the serial settings.
    EXPECT_EQ(JobFileText(*read, folder.Path("")), JobFileText(job, folder.Path("")));
    // The path was written relative and must come back absolute, joined to the job's folder again.
    EXPECT_EQ(read->image, job.image);
    EXPECT_EQ(read->log, job.log);
}

}  // namespace
}  // namespace pellam
