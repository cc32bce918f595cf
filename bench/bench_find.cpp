// How fast the Find window answers a key.
//
// Makes a catalogue of 20 000 files in 20 folders (N with --files N), each with one to four
// tables whose names are a word of five letters and three random ones, then opens the main
// window and its Find window offscreen over it and times, from the key that completes a
// three-letter text (the field's text changed) to its results painted:
//   common:    the start of a word, which one name in sixteen holds;
//   selective: three letters that few names hold.
// The floor is what a user runs without the window: `nametables-catalogue find` with the
// same text, a fresh process, its answer to /dev/null. Prints each median and its ratio to
// the floor; the last line is the worse of the two ratios.
//
// Usage: bench_find [--files N]
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "WindowBenchSupport.h"
#include "window/FileCatalogue.h"
#include "window/FindWindow.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr std::size_t DefaultFiles = 20000;
constexpr std::size_t Folders = 20;
constexpr int Rounds = 9;
const char* const Words[] = {"PIANO", "ORGAN", "BRASS", "CHOIR", "STRNG", "GUITR",
                             "FLUTE", "DRUMS", "SYNTH", "VOICE", "BELLS", "SWEEP",
                             "WINDS", "HARPS", "CELLO", "BASSO"};

// The corpus: small files (a little filler, then their tables), a fixed seed.
void MakeFiles(const TempDir& root, std::size_t files) {
    std::mt19937 random(2200);
    for (std::size_t folder = 0; folder < Folders; ++folder) {
        root.MakeDir("f" + std::to_string(folder));
    }
    for (std::size_t i = 0; i < files; ++i) {
        std::string bytes(64, '.');
        const std::size_t tables = 1 + random() % 4;
        for (std::size_t t = 0; t < tables; ++t) {
            bytes += '\0';
            for (int j = 0; j < 32; ++j) {
                bytes += Words[random() % 16];
                for (int k = 0; k < 3; ++k) bytes += static_cast<char>('A' + random() % 26);
            }
            bytes.append("\0\xFD\0", 3);
            bytes += "....";
        }
        root.Write("f" + std::to_string(i % Folders) + "/bank" + std::to_string(i) + ".img", bytes);
    }
}

// Lets events through until the Find window has shown the answer to its text, then paints it.
void AwaitPainted(TForm1& form) {
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (form.Finder()->Searching()) {
        if (Clock::now() > until) Fail("no answer in a minute");
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (form.Finder()->Searching()) std::this_thread::yield();
    }
    form.Finder()->View().Widget()->repaint();
}

// The median time from typing the last letter of `text` to its results painted.
double KeyToPainted(TForm1& form, const std::string& text, std::size_t& results) {
    FindWindowView& view = form.Finder()->View();
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        view.SetText(text.substr(0, 2));
        view.OnTextChanged();
        AwaitPainted(form);
        const Clock::time_point start = Clock::now();
        view.SetText(text);
        view.OnTextChanged();
        AwaitPainted(form);
        times.push_back(Seconds(Clock::now() - start));
        results = static_cast<std::size_t>(view.RowCount());
    }
    return Median(times);
}

double CommandSeconds(const std::string& catalogue, const std::string& text) {
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        times.push_back(RunProcessSeconds(
            {NAMETABLES_CATALOGUE_EXE, "--catalogue=" + catalogue, "find", text}));
    }
    return Median(times);
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables;
    using namespace nametables::bench;
    const std::size_t files = FilesOption("bench_find", argc, argv, DefaultFiles);
    return RunOffscreen("bench_find", argc, argv, [&] {
        TempDir corpus;
        TempDir home;
        TemporaryDirectories = {corpus.Path(), home.Path()};
        MakeFiles(corpus, files);
        const std::string catalogue = home / "catalogue.sqlite";
        {
            const std::atomic<bool> stop{false};
            FileCatalogue(catalogue).Add(
                corpus.Path(), "*.*", [](const AddFolderProgress&) {}, stop);
        }

        TForm1Options options;
        options.openCatalogue = [catalogue] { return std::make_unique<FileCatalogue>(catalogue); };
        Application().SetVolumeFactory(
            [] { return std::make_unique<FixedVolumes>(std::vector<std::string>{"/"}); });
        Application().SetErrorReport(
            [](const std::string& message) { Fail("error report: " + message); });
        if (::chdir(corpus.Path().c_str()) != 0) Fail("cannot enter the corpus");
        TForm1& form = *Application().CreateForm<TForm1>(options);
        form.FindNameClick();
        form.Finder()->View().Resize(640, 400);
        Settle();

        double worst = 0;
        for (const auto& [label, text] :
             {std::pair<const char*, std::string>{"common", "PIA"}, {"selective", "QZX"}}) {
            std::size_t results = 0;
            const double window = KeyToPainted(form, text, results);
            const double floor = CommandSeconds(catalogue, text);
            const double ratio = window / floor;
            worst = std::max(worst, ratio);
            std::printf(
                "bench_find: %s \"%s\": %zu names, key to painted %.1f ms, "
                "nametables-catalogue find %.1f ms, ratio %.2f\n",
                label, text.c_str(), results, window * 1e3, floor * 1e3, ratio);
        }
        CloseWindow();
        PrintRatio(worst, 1.0);
        return 0;
    });
}
