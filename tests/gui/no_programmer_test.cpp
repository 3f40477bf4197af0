// With no programmer at all, the window says so from the start, and how to go on without one.
#include "PellamApplication.h"
#include "StartupDriver.h"
#include "app/command_line.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

class NoProgrammerTest : public MainWindowTest {
protected:
    // The language belongs to the application, not to the window, and the last case leaves it
    // English. Resetting it here also covers a test that ended early.
    void TearDown() override { PellamApplication::UseLanguage(Language::Japanese); }
};

TEST_F(NoProgrammerTest, AnEmptyBenchSaysWhereProgrammersComeFrom) {
    struct Case {
        Language language;
        const char* placeholder;
        const char* said;
    };
    const Case cases[] = {
        {Language::Japanese, "プログラマなし",
         "プログラマが見つかりません。メーカーのドライバを入れて BRASK をつなぐか、--try-bench か "
         "--sim ファイル で起動すれば試せます。"},
        {Language::English, "No programmer",
         "No programmer found: install the maker's driver and plug in a BRASK unit, or start "
         "with --try-bench or --sim FILE to try the program without one."},
    };
    const std::string benchFile = path("empty.bench");
    // The file has a [timing] section but no unit, so the driver opens as a simulated one that
    // lists no programmers.
    writeFile(benchFile, "# a bench with no units\n[timing]\nwrite_cycle_ms = 5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeholder);
        ASSERT_TRUE(PellamApplication::UseLanguage(c.language));
        std::vector<std::string> told;
        const auto host =
            OpenStartupDriver(ParseCommandLine({"--sim", benchFile}),
                              [&told](const QString& text) { told.push_back(text.toStdString()); });
        ASSERT_TRUE(host && host->simulated());
        // `told` gathers what opening the driver reports. front() is evaluated only when the
        // expectation fails, so it is not called on an empty list.
        EXPECT_TRUE(told.empty()) << told.front();
        // The window uses a driver owned by `host`, which lives for one pass of the loop, so
        // stop() has to come before the pass ends.
        driver = &host->driver();
        start();
        EXPECT_EQ(window->BRASKTYPE->count(), 0);
        EXPECT_EQ(window->BRASKTYPE->placeholderText().toStdString(), c.placeholder);
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(window->BRASKTYPE->toolTip().toStdString(), c.said);

        stop();

        // With a unit the hint is not there.
        bench.Attach(sim::UnitModel::Brask10, 0, "25C020");
        driver = nullptr;  // the fixture's bench
        start();
        EXPECT_EQ(window->BRASKTYPE->count(), 1);
        EXPECT_EQ(window->BRASKTYPE->toolTip(), "");
        EXPECT_EQ(status(), "");
        stop();
        // Frees the unit's place, so the pass for the next language can attach unit 0 again.
        bench.Detach(sim::UnitModel::Brask10, 0);
    }
}

}  // namespace
}  // namespace pellam
