#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/core/Volumes.h"
#include "platform/qt/Application.h"
#include "platform/qt/Form.h"

namespace nametables::testing {

// The middle of a list's row, where a user would click it (scrolled into view first).
inline QPoint RowCenter(QAbstractItemView& view, int row) {
    const QModelIndex index = view.model()->index(row, 0);
    view.scrollTo(index);
    return view.visualRect(index).center();
}

// Clicks a list's row as a user would.
inline void ClickRow(QAbstractItemView& view, int row) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, RowCenter(view, row));
}

// A test of the platform layer: its form is created in a directory the test chooses (the
// browse controls start in the process's current directory), over drives the test feeds,
// with errors recorded instead of shown. The process's directory is restored afterwards.
// Drives that come and go: the list the test holds is the one the panel reads.
class ChangingVolumes : public VolumeSource {
public:
    explicit ChangingVolumes(std::shared_ptr<std::vector<std::string>> drives)
        : drives_(std::move(drives)) {}
    std::vector<std::string> Drives() override { return *drives_; }

private:
    std::shared_ptr<std::vector<std::string>> drives_;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        previousDirectory_ = buffer;
        Application().SetErrorReport([this](const std::string& message) {
            errors.push_back(message);
            if (onReport) onReport();
        });
        Application().SetMessageReport([this](const std::string& message,
                                              const std::string& detail) {
            messages.push_back(message + "\n" + detail);
        });
        Application().SetVolumeFactory([this] { return std::make_unique<FixedVolumes>(drives); });
    }

    void TearDown() override {
        Application().ReleaseMainForm();
        Application().SetErrorReport([](const std::string& message) {
            ADD_FAILURE() << "unexpected error report: " << message;
        });
        Application().SetMessageReport([](const std::string& message, const std::string&) {
            ADD_FAILURE() << "unexpected message: " << message;
        });
        Application().SetErrorQuestion([](const std::string& message, const std::string&) {
            ADD_FAILURE() << "unexpected question after: " << message;
            return false;
        });
        Application().SetSaveFileDialog([](const std::string& proposed) {
            ADD_FAILURE() << "unexpected file dialog proposing: " << proposed;
            return std::string();
        });
        Application().SetVolumeFactory(MakeMountInfoVolumes);
        ASSERT_EQ(::chdir(previousDirectory_.c_str()), 0);
    }

    // Creates the application's main form with the process's current directory at
    // `directory`; the form is shown and lives until the test ends.
    template <class Form, class... Args>
    Form& Create(const std::string& directory, Args&&... args) {
        EXPECT_EQ(::chdir(directory.c_str()), 0) << directory;
        return *Application().CreateForm<Form>(std::forward<Args>(args)...);
    }

    TempDir root;
    std::vector<std::string> drives{"/"};
    std::vector<std::string> errors;  // the messages that reached the error report
    // What reached the message report: each message and its detail, on two lines.
    std::vector<std::string> messages;
    std::function<void()> onReport;   // runs inside the report, after the message is recorded

private:
    std::string previousDirectory_;
};

}  // namespace nametables::testing
