/*
 * Sets up a simulated unit with a chip for tests and condenses the driver trace into one short
 * string per chip-select frame. TakeTrace hands out the lines added since its last call, and
 * TakeFrames builds on it, so either call uses up the lines for both. Frame joins expected tokens
 * with the same separator, so that tests can compare the strings directly.
 */
#include "chip_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "catalogue/catalogue.h"

namespace pellam::chiptest {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "write 3 -> 3 : 00 00 00" -> "w 00 00 00"; "write 128 -> 128 : ..." -> "w #128".
std::string WriteToken(const std::string& line) {
    // The count starts after the six characters of "write ", and stoi stops at the space behind
    // it.
    const int count = std::stoi(line.substr(6));
    if (count > 16) {
        return "w #" + std::to_string(count);
    }
    const std::size_t colon = line.find(" : ");
    return "w " + (colon == std::string::npos ? "" : line.substr(colon + 3));
}

// Whether a line request leaves chip select asserted, or nullopt for other lines.
std::optional<bool> ChipSelectOf(const std::string& line) {
    const std::size_t value = line.find("in=");
    if (value == std::string::npos) {
        return std::nullopt;
    }
    // Reads the four hex digits after "in=", so "in=0004" gives 4.
    const unsigned word = std::stoul(line.substr(value + 3, 4), nullptr, 16);
    if (StartsWith(line, "ioctl 222000 ")) {
        return (word & 0x0004) != 0;  // BRASK-10: chip select is bit 2, active high
    }
    if (StartsWith(line, "ioctl 222060 ")) {
        return (word & 0x0008) == 0;  // BRASK-20 line image: bit 3, active low
    }
    return std::nullopt;
}

}  // namespace

// Cuts short the first write that begins with the armed bytes: its last byte is held back, or with
// failCut nothing is passed on and -1 is returned.
int ShortWriteDriver::Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) {
    const std::size_t prefix = cutWriteStartingWith.size();
    // An empty prefix means disarmed; without this test it would match every write.
    if (prefix == 0 || bytes.size() < prefix ||
        !std::equal(cutWriteStartingWith.begin(), cutWriteStartingWith.end(), bytes.begin())) {
        return inner_.Write(handle, bytes);
    }
    // Disarms before forwarding, so a retry of the same write goes through whole.
    cutWriteStartingWith.clear();
    return failCut ? -1 : inner_.Write(handle, bytes.first(bytes.size() - 1));
}

ChipBench::ChipBench(std::string_view chip, sim::UnitModel model)
    : unit(bench.Attach(model, 0, chip)) {
    selection.chipRow = FindChipRow(chip);
    EXPECT_GE(selection.chipRow, 0) << chip;
    EXPECT_NE(unit, nullptr) << chip;
    session.programmers.Enumerate(driver);
    // Drops the lines traced during set-up, so a test's first TakeTrace starts after them.
    TakeTrace();
}

int ChipBench::Size() const {
    return ChipAt(selection.chipRow).size;
}

void ChipBench::Connect() {
    EXPECT_TRUE(session.connection.ConnectProgrammer(type()));
    TakeTrace();
}

std::vector<std::uint8_t> ChipBench::Pattern(int seed) const {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(Size()));
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The remainder keeps values within 0 to 254, so 0xFF never occurs and an image differs
        // everywhere from a chip filled with it. The i / 251 term breaks the 255-byte repeat that
        // i * 7 alone would have. Byte 0 is 13 for seed 1 and 26 for seed 2.
        image[i] = static_cast<std::uint8_t>(
            (i * 7 + i / 251 + static_cast<std::size_t>(seed) * 13) % 255);
    }
    return image;
}

void ChipBench::SetChip(const std::vector<std::uint8_t>& contents) {
    EXPECT_TRUE(unit->SetChipMemory(contents));
}

std::vector<std::string> ChipBench::TakeTrace() {
    const std::string text = traceText.str();
    std::vector<std::string> lines;
    std::istringstream stream(text.substr(traceTaken_));
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    // The trace text is never cleared; this offset marks how much has been handed out.
    traceTaken_ = text.size();
    return lines;
}

// Tokens seen while chip select is off are discarded. A frame still open when the trace ends is
// not returned, and its lines are already used up.
std::vector<std::string> ChipBench::TakeFrames() {
    std::vector<std::string> frames;
    std::optional<std::string> open;
    auto add = [&open](const std::string& token) {
        if (open) {
            *open += (open->empty() ? "" : " ; ") + token;
        }
    };
    for (const std::string& line : TakeTrace()) {
        if (std::optional<bool> selected = ChipSelectOf(line)) {
            // Asserting chip select again inside an open frame changes nothing, so the frame is
            // not split.
            if (*selected && !open) {
                open = "";
            } else if (!*selected && open) {
                frames.push_back(*open);
                open.reset();
            }
        } else if (StartsWith(line, "write ")) {
            add(WriteToken(line));
        } else if (StartsWith(line, "read ")) {
            add("r " + line.substr(5, line.find(' ', 5) - 5));
        } else if (StartsWith(line, "ioctl 22200C ")) {
            add("poll");
        }
    }
    return frames;
}

std::string Frame(std::initializer_list<std::string_view> parts) {
    std::string frame;
    for (std::string_view part : parts) {
        frame += (frame.empty() ? "" : " ; ") + std::string(part);
    }
    return frame;
}

}  // namespace pellam::chiptest
