// Renders the Find window with results beside the main window into a PNG, as a user would
// see them after adding a folder and typing part of a name:
//   find_screenshot OUTPUT.png
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "TableBytes.h"
#include "ScreenshotSupport.h"
#include "TempDir.h"
#include "platform/qt/Application.h"
#include "window/FileCatalogue.h"
#include "window/FindWindow.h"
#include "window/Unit1.h"

namespace {

using nametables::testing::ByteBuilder;

// Lays out a bank as 32 bytes of filler, then each table of words followed by 7 more bytes of
// filler, and writes it under `name` inside the temporary home.
void WriteBank(const nametables::testing::TempDir& home, const std::string& name,
               std::initializer_list<std::initializer_list<const char*>> tables) {
    ByteBuilder bytes;
    bytes.Filler(32);
    for (const auto& words : tables) bytes.WordTable(words).Filler(7);
    home.Write(name, bytes.Data());
}

// Lets events through until `done` holds (at most ten seconds).
template <typename Done>
bool Settle(Done done) {
    // The deadline is fixed once, so a `done` that never holds ends the wait with false after ten
    // seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once `done` holds, three more passes let events posted along the way, such as repaints, be
    // handled before the windows are grabbed.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage; every later failure exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: find_screenshot OUTPUT.png\n");
        return 2;
    }
    const std::string output = argv[1];
    // Comes before the application is constructed, which is when Qt picks its platform.
    nametables::testing::ChooseOffscreenUnlessSet();
    nametables::TApplication application(argc, argv);
    nametables::testing::PrepareScreenshot(application);

    nametables::testing::TempDir home;
    const std::string dir = home.MakeDir("banks");
    home.MakeDir("banks/live");
    // Names holding PIANO sit in all three banks, one of them in the subfolder live, so typing pia
    // finds rows from every file.
    WriteBank(home, "banks/bank01.img",
              {{"PIANO", "E.PIANO", "HARPSI", "CLAVI", "VIBES", "ORGAN 1", "STRINGS", "BRASS"},
               {"WARM PAD", "GLASS", "SWEEP", "PIANO 2", "RAIN"}});
    WriteBank(home, "banks/bank02.img",
              {{"BASS", "SYN BASS", "PIZZ", "PIANO ST", "CHOIR"},
               {"KICK", "SNARE", "HAT"},
               {"GRAND PNO", "PIANO 3", "UPRIGHT"}});
    WriteBank(home, "banks/live/stage.img", {{"STAGE PN", "PIANO LV", "EP LIVE", "PIPES"}});

    // The block ends this catalogue object's life before the window opens its own on the same
    // file.
    const std::string catalogue = home / "catalogue.sqlite";
    {
        const std::atomic<bool> stop{false};
        nametables::FileCatalogue(catalogue).Add(
            dir, "*.*", [](const nametables::AddFolderProgress&) {}, stop);
    }

    if (::chdir(dir.c_str()) != 0) return 1;
    nametables::TForm1Options options;
    options.settingsPath = home / "CONFIG.INI";
    options.openCatalogue = [catalogue] {
        return std::make_unique<nametables::FileCatalogue>(catalogue);
    };
    auto* form = application.CreateForm<nametables::TForm1>(options);
    // Opens the Find window, so Finder() is no longer null after this.
    form->FindNameClick();
    nametables::FindWindowView& view = form->Finder()->View();
    view.Resize(560, 300);
    view.SetText("pia");
    // The search starts from the text-changed handler, not from SetText alone.
    view.OnTextChanged();
    // A finished search is not enough: the screenshot needs at least one row.
    if (!Settle([&] { return !form->Finder()->Searching() && view.RowCount() > 0; })) {
        std::fprintf(stderr, "no results\n");
        return 1;
    }
    view.OnOpen(3);  // the main window shows the fourth result, its name selected
    // A condition that holds at once still runs the three extra event passes, so the main window
    // draws the opened file.
    Settle([] { return true; });

    const QPixmap main = form->Widget()->grab();
    const QPixmap find = view.Widget()->grab();
    const int gap = 16;
    // The image is wide enough for both windows and the 16-pixel gap, and as tall as the taller
    // one.
    QPixmap both(main.width() + gap + find.width(), std::max(main.height(), find.height()));
    both.fill(QColor(0x5a, 0x6e, 0x7f));  // a desktop behind them
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width() + gap, 0, find);
    }
    if (!both.save(QString::fromStdString(output))) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    application.ReleaseMainForm();
    return 0;
}
