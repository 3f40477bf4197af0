// A chip change the simulated bench cannot save into its image is reported in the window.
#include "main_window_fixture.h"

namespace pellam {
namespace {

TEST_F(MainWindowTest, ImageThatCannotBeSavedIsReportedAfterTheCommand) {
    // No folder "none": every save of this chip's image fails.
    bench.Attach(sim::UnitModel::Brask10, 0, "25C020")
        ->SetImageFile(QDir(folder.path()).filePath("none/chip.bin").toStdString());
    bench.SetSaveFailureHandler(
        [this](const std::string& error) { window->reportImageSaveFailure(error); });
    start();
    chooseChip(FindChipRow("25C020"));
    window->dataBuffer().fill(0x5A);

    window->mnWrite->trigger();
    EXPECT_TRUE(watcher.messages.empty()) << "not in the middle of the command";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }));
    EXPECT_EQ(watcher.messages.size(), 1u);
    const std::string writeError = window->session().texts.MessageText(kFileWriteError);
    EXPECT_EQ(watcher.messages[0].rfind(writeError + "\n", 0), 0u) << watcher.messages[0];
    EXPECT_NE(watcher.messages[0].find("none/chip.bin"), std::string::npos) << "says which file";
}

}  // namespace
}  // namespace pellam
