// The settings file: whatever a file holds, saving the program's values keeps it readable, the
// values read back are the ones written, and the hand-written FileName stays as it was.
#include <string>

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "fuzz_support.h"

namespace {

const ScratchFile kFile(".ini");

bool SameValues(const pellam::SettingsValues& a, const pellam::SettingsValues& b) {
    return a.chipRow == b.chipRow && a.bitLenMode == b.bitLenMode && a.voltageRow == b.voltageRow &&
           a.editLock == b.editLock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    if (length < 4) {
        return 0;
    }
    // The first four bytes choose the values the program saves; the rest is the file as found.
    pellam::SettingsValues saved;
    saved.chipRow = data[0] % pellam::kChipTypeCount;
    saved.bitLenMode = data[1] % 2;
    saved.voltageRow = data[2] % 5 - 1;
    saved.editLock = (data[3] & 1) != 0;
    const std::string& path = kFile.Write(data + 4, length - 4);

    const pellam::SettingsValues atStart = pellam::LoadSettings(path, "/folder", {});
    FUZZ_CHECK(pellam::IsValidChipRow(atStart.chipRow));
    FUZZ_CHECK(pellam::SaveSettings(path, saved));
    const pellam::SettingsValues readBack = pellam::LoadSettings(path, "/folder", {});
    FUZZ_CHECK(SameValues(readBack, saved));
    FUZZ_CHECK(readBack.startupFileName == atStart.startupFileName);
    return 0;
}
