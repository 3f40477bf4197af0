// What one production command asks for, wherever it comes from: pellam-cli's options fill it,
// reading a job file returns it and saving a job writes it. A round is prepared from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "production/serial_numbers.h"

namespace pellam {

// What becomes of the number of a unit that failed before any write reached its chip.
enum class SerialOnFailure { Discard, Reuse };

struct ProgramRequest {
    std::string chip = "1";        // a chip type's name or row
    std::string programmer = "0";  // an index, a name, "all", or a list "U0, U1"
    std::optional<std::string> voltage;
    std::string image;                      // read: the file the chip goes into
    std::string format;                     // as --format names it; empty: by the extension
    std::optional<std::uint32_t> imageCrc;  // the image file's CRC-32 when the job was saved
    std::optional<std::string> start;       // hexadecimal
    std::optional<std::string> length;      // hexadecimal
    bool changedOnly = false;
    int maxDifferences = -1;  // -1: list them all
    SerialOptions serial;     // the plan, and the file that keeps the next number
    SerialOnFailure serialOnFailure = SerialOnFailure::Discard;
    // Outputs besides the terminal or the window: the production log (CSV), and one JSON
    // document on standard output.
    std::string log;
    bool json = false;
};

}  // namespace pellam
