// GoogleTest entry for the GUI tests: the program's own application object for the whole run.
#include <gtest/gtest.h>

#include "PellamApplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    pellam::PellamApplication application(argc, argv);
    // As the program does before its window exists: Japanese, its first language.
    pellam::PellamApplication::UseLanguage(pellam::Language::Japanese);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
