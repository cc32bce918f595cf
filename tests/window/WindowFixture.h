#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "window/Unit1.h"

namespace nametables::testing {

// A fresh main window per test: started in its own temporary directory, with the drives fed
// by the test, errors recorded instead of shown, and its settings in its own directory.
class WindowTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        data = root.MakeDir("data");
    }

    // Opens the window as the program does, started in `directory`.
    TForm1& Open(const std::string& directory) {
        TForm1Options options;
        options.settingsPath = settings.Path() + "/CONFIG.INI";
        return Create<TForm1>(directory, options);
    }

    // Clicks entry `row` of a list as a user would.
    static void ClickRow(TControl& list, int row) {
        testing::ClickRow(*static_cast<QAbstractItemView*>(list.Widget()), row);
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

    TempDir settings;
    std::string data;  // root/data, where the data files of a test lie
};

}  // namespace nametables::testing
