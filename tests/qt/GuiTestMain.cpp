// The main of the window tests: Qt's offscreen platform, chosen before the application
// exists, so the tests (and their discovery by ctest) never need a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/Application.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    nametables::TApplication application(argc, argv);
    application.Initialize();
    // No test ever opens a message box: a report that reaches this one fails the test.
    application.SetErrorReport([](const std::string& message) {
        ADD_FAILURE() << "unexpected error report: " << message;
    });
    application.SetMessageReport([](const std::string& message, const std::string&) {
        ADD_FAILURE() << "unexpected message: " << message;
    });
    application.SetErrorQuestion([](const std::string& message, const std::string&) {
        ADD_FAILURE() << "unexpected question after: " << message;
        return false;
    });
    application.SetSaveFileDialog([](const std::string& proposed) {
        ADD_FAILURE() << "unexpected file dialog proposing: " << proposed;
        return std::string();
    });
    const int status = RUN_ALL_TESTS();
    application.ReleaseMainForm();
    return status;
}
