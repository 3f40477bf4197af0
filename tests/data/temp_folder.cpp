/*
 * Gives a test its own directory under the system's temporary path, with whole-file access by
 * name. The constructor creates it and the destructor deletes it. RandomBytes supplies repeatable
 * contents.
 */
#include "temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

namespace pellam {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // Null when no test is running, so construct a TempFolder only inside one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        fs::temp_directory_path() / ("pellam-" + std::string(test->test_suite_name()) + "-" +
                                     test->name() + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the program.
    fs::remove_all(folder_, error);
}

std::string TempFolder::Path(const std::string& name) const {
    return (folder_ / name).string();
}

void TempFolder::WriteFile(const std::string& name, const std::string& contents) const {
    // Binary mode keeps line ends untranslated; the temporary stream closes with this statement.
    std::ofstream(folder_ / name, std::ios::binary) << contents;
}

std::string TempFolder::ReadFile(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempFolder::FileNames() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> RandomBytes(int count, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (std::uint8_t& byte : bytes) {
        // Keeps the low 8 bits; equal seeds give equal bytes.
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

}  // namespace pellam
