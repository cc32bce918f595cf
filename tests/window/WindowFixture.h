#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "TableBytes.h"
#include "TempDir.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

namespace nametables::testing {

// A fresh window per test: started in its own temporary directory, with the drives fed
// by the test, errors recorded instead of shown, and its settings in its own directory.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        previousDirectory_ = buffer;
        Application().SetErrorReport(
            [this](const std::string& message) { errors.push_back(message); });
        Application().SetVolumeFactory([this] { return std::make_unique<FixedVolumes>(drives); });
        data = root.MakeDir("data");
    }

    void TearDown() override {
        Application().ReleaseMainForm();
        Application().SetErrorReport([](const std::string& message) {
            ADD_FAILURE() << "unexpected error report: " << message;
        });
        Application().SetVolumeFactory(MakeMountInfoVolumes);
        ASSERT_EQ(::chdir(previousDirectory_.c_str()), 0);
    }

    // Opens the window as the program does, started in `directory`.
    TForm1& Open(const std::string& directory) {
        EXPECT_EQ(::chdir(directory.c_str()), 0);
        TForm1Options options;
        options.settingsPath = settings.Path() + "/CONFIG.INI";
        return *Application().CreateForm<TForm1>(options);
    }

    // Clicks entry `row` of a list as a user would.
    static void ClickRow(TControl& list, int row) {
        auto* view = static_cast<QAbstractItemView*>(list.Widget());
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Clicks a control (a button) in its middle.
    static void Click(TControl& control) { QTest::mouseClick(control.Widget(), Qt::LeftButton); }

    static std::vector<std::string> Entries(const TListBox& column) {
        return column.Items().Entries();
    }

    // A data file with tables whose names start with the given prefixes.
    std::string WriteTables(const std::string& name, std::initializer_list<const char*> prefixes) {
        ByteBuilder bytes;
        bytes.Filler(16);
        for (const char* prefix : prefixes) bytes.FullTable(prefix).Filler(4);
        return Write(name, bytes.String());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        return root.Write("data/" + name, bytes);
    }

    TempDir root;
    TempDir settings;
    std::string data;  // root/data, where the data files of a test lie
    std::vector<std::string> drives{"/"};
    std::vector<std::string> errors;

private:
    std::string previousDirectory_;
};

}  // namespace nametables::testing
