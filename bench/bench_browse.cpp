// What browsing costs in the window beyond the work it cannot avoid.
//
// Opens the main window offscreen over a corpus made in a temporary directory and times,
// in alternating rounds:
//   (a) re-reading a directory of 100 000 empty files (N with --files N): from setting the
//       file list's Directory (switching from an empty directory) until the setter has
//       returned and the list has been laid out and its rows painted;
//   (b) the floor: the Qt-free file list function over the same directory.
// Then it times selecting a file with four tables (ItemIndex and the change handler), with
// the time spent inside the application's ProcessMessages left out (TApplication::Yields).
// Prints the medians and `select4: median N us`; the last line is the ratio a/b.
//
// Usage: bench_browse [--files N]
// Run at several N, (a) and (b) divided by N show how the re-read grows with the directory.
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WindowBenchSupport.h"
#include "platform/core/FileList.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr std::size_t BigDirectoryFiles = 100000;  // without --files
constexpr int FourTableFiles = 8;
constexpr int BrowseRounds = 11;
constexpr int Selections = 2000;
constexpr int MaxYields = 10;  // a paint that has not come by then is not coming

// Files of 64 KiB of random bytes in the subdirectory `four` of `root`, each with four full
// tables of random capital letters in its first 20 KB. Returns the first name of each file's
// first table.
std::vector<std::string> MakeFourTableFiles(const TempDir& root) {
    std::mt19937 random(4);
    std::vector<std::string> firstNames;
    std::string bytes(64 * 1024, '\0');
    for (int i = 0; i < FourTableFiles; ++i) {
        FillRandom(bytes, random);
        for (std::size_t t = 0; t < 4; ++t) {
            const std::size_t at = 200 + t * 5000 + random() % 4000;
            PlaceTable(bytes, at, random);
            if (t == 0) firstNames.push_back(bytes.substr(at + 1, 8));
        }
        root.Write("four/tables" + std::to_string(i) + ".dat", bytes);
    }
    return firstNames;
}

// Counts the rows the file list's view draws (forwarding to the delegate it had) and the
// paint events its viewport gets: proof that the list was painted, not only filled. The
// view owns it.
class PaintProbe : public QAbstractItemDelegate {
public:
    explicit PaintProbe(QAbstractItemView& view)
        : QAbstractItemDelegate(&view), inner_(view.itemDelegate()) {
        view.setItemDelegate(this);
        view.viewport()->installEventFilter(this);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++rowsPainted;
        inner_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return inner_->sizeHint(option, index);
    }

    mutable long rowsPainted = 0;
    long viewportPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++viewportPaints;
        return QAbstractItemDelegate::eventFilter(watched, event);
    }

private:
    QAbstractItemDelegate* inner_;
};

struct Reread {
    double seconds;
    int yields;   // ProcessMessages calls until the rows were painted
    long paints;  // viewport paint events in them
};

// Sets the file list to `big` (it shows `empty` before) and lets events through until
// rows of the new list have been painted.
Reread TimeReread(TForm1& form, PaintProbe& probe, const std::string& empty, const std::string& big,
                  std::size_t files) {
    form.flb.SetDirectory(empty);
    Settle();
    const long rowsBefore = probe.rowsPainted;
    const long paintsBefore = probe.viewportPaints;
    int yields = 0;
    const Clock::time_point start = Clock::now();
    form.flb.SetDirectory(big);
    while (probe.rowsPainted == rowsBefore && yields < MaxYields) {
        Application().ProcessMessages();
        ++yields;
    }
    const Clock::time_point end = Clock::now();
    if (probe.rowsPainted == rowsBefore) {
        Fail("the file list was not painted after " + std::to_string(MaxYields) + " yields");
    }
    if (static_cast<std::size_t>(form.flb.Items().Count()) != files) {
        Fail("the file list misses files");
    }
    return {Seconds(end - start), yields, probe.viewportPaints - paintsBefore};
}

double TimeFloor(const std::string& big, std::size_t files) {
    const Clock::time_point start = Clock::now();
    const std::vector<std::string> names = ListFiles(big, "*.*");
    const Clock::time_point end = Clock::now();
    if (names.size() != files) Fail("ListFiles misses files");
    return Seconds(end - start);
}

int Run(std::size_t files) {
    const TempDir root;
    const TempDir settings;
    TemporaryDirectories = {root.Path(), settings.Path()};
    const std::string big = root.MakeDir("big");
    const std::string empty = root.MakeDir("empty");
    const std::string four = root.MakeDir("four");
    MakeBigDirectory(big, files);
    const std::vector<std::string> firstNames = MakeFourTableFiles(root);

    TForm1& form = OpenWindow(empty, settings / "CONFIG.INI");
    auto* view = static_cast<QAbstractItemView*>(form.flb.Widget());
    PaintProbe& probe = *new PaintProbe(*view);
    Settle();

    // (a) and (b), alternating which runs first; the first round warms the caches.
    TimeReread(form, probe, empty, big, files);
    TimeFloor(big, files);
    std::vector<double> reread, floor;
    int minYields = MaxYields, maxYields = 0;
    long minPaints = 1L << 30, maxPaints = 0;
    for (int round = 0; round < BrowseRounds; ++round) {
        if (round % 2 == 1) floor.push_back(TimeFloor(big, files));
        const Reread r = TimeReread(form, probe, empty, big, files);
        reread.push_back(r.seconds);
        minYields = std::min(minYields, r.yields);
        maxYields = std::max(maxYields, r.yields);
        minPaints = std::min(minPaints, r.paints);
        maxPaints = std::max(maxPaints, r.paints);
        if (round % 2 == 0) floor.push_back(TimeFloor(big, files));
    }

    // Selecting files with four tables, one after another, each from a settled window.
    form.flb.SetDirectory(four);
    Settle();
    if (form.flb.Items().Count() != FourTableFiles) Fail("the four-table files are not listed");
    std::vector<double> select, inside;
    for (int k = 0; k < Selections; ++k) {
        const int index = k % FourTableFiles;
        const auto yieldsBefore = Application().Yields();
        const Clock::time_point start = Clock::now();
        form.flb.SetItemIndex(index);
        form.flbChange();
        const Clock::time_point end = Clock::now();
        const auto yieldsAfter = Application().Yields();
        const Clock::duration insideYield = yieldsAfter.time - yieldsBefore.time;
        if (yieldsAfter.calls - yieldsBefore.calls != 1) {
            Fail("selecting a file did not let events through once");
        }
        if (form.lb4.Items().Count() != 32 ||
            form.lb1.Items()[0] != firstNames[static_cast<std::size_t>(index)]) {
            Fail("selecting a file did not show its four tables");
        }
        select.push_back(Seconds(end - start - insideYield));
        inside.push_back(Seconds(insideYield));
        Settle();
    }

    const double a = Median(reread);
    const double b = Median(floor);
    std::printf("bench_browse: %zu files; medians of %d rounds\n", files, BrowseRounds);
    std::printf(
        "bench_browse: (a) Directory set, laid out, painted %8.2f ms "
        "(rows painted after %d to %d ProcessMessages, %ld to %ld viewport paints)\n",
        a * 1e3, minYields, maxYields, minPaints, maxPaints);
    std::printf("bench_browse: (b) floor, ListFiles                %8.2f ms\n", b * 1e3);
    std::printf("bench_browse: select4 ProcessMessages inside it, median %.0f us (left out)\n",
                Median(inside) * 1e6);
    std::printf("select4: median %.0f us (goal <= 200)\n", Median(select) * 1e6);
    PrintRatio(a / b, 2);

    CloseWindow();
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables::bench;
    const std::size_t files = FilesOption("bench_browse", argc, argv, BigDirectoryFiles);
    return RunOffscreen("bench_browse", argc, argv, [files] { return Run(files); });
}
