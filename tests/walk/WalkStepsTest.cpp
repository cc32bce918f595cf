// What a walk gives its front end, step by step: records in order, the stat before the
// read, problems in their turn, the listing of each directory once its files are given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExpectError.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "WalkRecorder.h"

namespace nametables::testing {
namespace {

using ::testing::ElementsAre;

std::string Bank(std::string_view prefix) {
    return ByteBuilder().Filler(20).FullTable(prefix).String();
}

// A small tree: top.img and low.dat at the top, sub/in.img below, sub/deeper empty.
struct SmallTree {
    TempDir temp;
    std::string root = temp.MakeDir("tree");
    SmallTree() {
        temp.MakeDir("tree/sub/deeper");
        temp.Write("tree/top.img", Bank("T"));
        temp.Write("tree/low.dat", "no tables here");
        temp.Write("tree/sub/in.img", Bank("I"));
    }
};

TEST(WalkSteps, FilesComeInListOrderAndEachDirectoryIsListedAfterItsFiles) {
    const SmallTree tree;
    WalkOptions options;
    options.recursive = true;
    EXPECT_THAT(WalkLines(Paths({tree.root}), options),
                ElementsAre("record " + tree.root + "/low.dat (0 tables)",
                            "record " + tree.root + "/top.img (1 tables)", "listed " + tree.root,
                            "record " + tree.root + "/sub/in.img (1 tables)",
                            "listed " + tree.root + "/sub", "listed " + tree.root + "/sub/deeper"));

    options.recursive = false;
    options.mask = "*.img";
    EXPECT_THAT(WalkLines(Paths({tree.root}), options),
                ElementsAre("record " + tree.root + "/top.img (1 tables)", "listed " + tree.root));
}

// The stat comes before the read, relative to the file's directory; a skipped file is not
// read; the record carries the stat of the file as it was read.
TEST(WalkSteps, FoundGivesTheStatAndMaySkipTheRead) {
    const SmallTree tree;
    struct stat expected {};
    ASSERT_EQ(::stat((tree.root + "/top.img").c_str(), &expected), 0);

    WalkRecorder recorder;
    std::vector<std::string> found;
    recorder.found = [&](const FoundFile& file) {
        found.push_back(file.path);
        EXPECT_TRUE(file.status.has_value()) << file.path;
        if (file.path.ends_with("top.img") && file.status) {
            EXPECT_EQ(file.status->device, expected.st_dev);
            EXPECT_EQ(file.status->inode, expected.st_ino);
            EXPECT_EQ(file.status->size, expected.st_size);
            EXPECT_EQ(file.status->modified.tv_sec, expected.st_mtim.tv_sec);
            EXPECT_EQ(file.status->modified.tv_nsec, expected.st_mtim.tv_nsec);
            EXPECT_EQ(file.status->changed.tv_nsec, expected.st_ctim.tv_nsec);
            EXPECT_TRUE(S_ISREG(file.status->mode));
        }
        return file.path.ends_with(".dat") ? WalkSteps::Choice::Skip : WalkSteps::Choice::Read;
    };
    EXPECT_THAT(WalkLines(Paths({tree.root}), WalkOptions{}, recorder),
                ElementsAre("record " + tree.root + "/top.img (1 tables)", "listed " + tree.root));
}

// A file of a directory's list that vanished before its turn gets nothing; a named file
// that cannot be read is reported, and the walk goes on.
TEST(WalkSteps, VanishedFileOfADirectoryIsSkippedSilently) {
    const SmallTree tree;
    WalkRecorder recorder;
    recorder.found = [&](const FoundFile& file) {
        if (file.path.ends_with("low.dat")) ::unlink((tree.root + "/top.img").c_str());
        return WalkSteps::Choice::Read;
    };
    const std::string gone = tree.temp / "gone.img";
    EXPECT_THAT(
        WalkLines(Paths({tree.root, gone, tree.root + "/sub/in.img"}), WalkOptions{}, recorder),
        ElementsAre("record " + tree.root + "/low.dat (0 tables)", "listed " + tree.root,
                    "unreadable " + gone + ": No such file or directory",
                    "record " + tree.root + "/sub/in.img (1 tables)"));
}

// The system reads a path only up to a NUL byte, so a path holding one would name another
// file: it is refused in its turn. So is a directory that cannot be read.
TEST(WalkSteps, RefusedOperandsAndUnreadableDirectoriesAreProblemsInTheirTurn) {
    const SmallTree tree;
    const std::string top = tree.root + "/top.img";
    Operand refused{top + std::string("\0/x", 3)};
    refused.refusal = Error(refused.path, "a path cannot hold a NUL byte");
    std::vector<Operand> operands;
    operands.push_back(refused);
    operands.push_back(Operand{top});
    operands.push_back(Operand{tree.temp / "tree/top.img/under"});
    EXPECT_THAT(
        WalkLines(std::move(operands), WalkOptions{}),
        ElementsAre("problem " + refused.path + ": a path cannot hold a NUL byte",
                    "record " + top + " (1 tables)",
                    "unreadable " + tree.temp / "tree/top.img/under" + ": Not a directory"));
}

// The export's choice: the first file that cannot be read ends the walk with its error. Any
// front end can stop after a file.
TEST(WalkSteps, CallerChoosesWhatAnUnreadableFileDoes) {
    const SmallTree tree;
    const std::string missing = tree.temp / "missing.img";
    {
        OperandList source(Paths({tree.root + "/top.img", missing, tree.root + "/sub/in.img"}));
        ScanReader reader;
        WalkRecorder recorder;
        ExpectError(
            [&] { Walk(source, WalkOptions{}, reader, recorder, WhenUnreadable::StopTheWalk); },
            missing, ErrorText(ENOENT));
        EXPECT_THAT(recorder.lines, ElementsAre("record " + tree.root + "/top.img (1 tables)"));
    }
    {
        WalkRecorder recorder;
        recorder.fileDone = [](const FoundFile&) { return false; };
        EXPECT_THAT(WalkLines(Paths({tree.root}), WalkOptions{}, recorder),
                    ElementsAre("record " + tree.root + "/low.dat (0 tables)"));
    }
}

// Operands that arrive one at a time (a stream of names) are walked as they come: the walk
// asks for the next one only once it has nothing else to do.
TEST(WalkSteps, OperandsAreTakenOnlyAsTheWalkNeedsThem) {
    const SmallTree tree;
    struct Trickle : OperandSource {
        std::vector<std::string> names;
        std::vector<std::string>* lines = nullptr;
        std::size_t next = 0;
        std::optional<Operand> Next() override {
            if (next == names.size()) return std::nullopt;
            lines->push_back("take " + names[next]);
            return Operand{names[next++]};
        }
        bool Ready() const override { return false; }  // each name still on its way
    };
    WalkRecorder recorder;
    Trickle source;
    source.names = {tree.root + "/top.img", tree.root + "/sub/in.img"};
    source.lines = &recorder.lines;
    ScanReader reader;
    Walk(source, WalkOptions{}, reader, recorder, WhenUnreadable::ReportAndGoOn);
    EXPECT_THAT(
        recorder.lines,
        ElementsAre("take " + source.names[0], "record " + source.names[0] + " (1 tables)",
                    "take " + source.names[1], "record " + source.names[1] + " (1 tables)"));
}

// The files a window's list showed are walked as shown: no directory read again, nothing
// listed; a name gone since gets nothing.
TEST(WalkSteps, ShownFilesAreWalkedAsShown) {
    const SmallTree tree;
    const std::vector<std::string> shown = {"top.img", "gone.img", "low.dat"};
    tree.temp.Write("tree/new.img", Bank("N"));  // came after the list was read
    Operand directory{tree.root};
    directory.shownFiles = &shown;
    std::vector<Operand> operands;
    operands.push_back(directory);
    EXPECT_THAT(WalkLines(std::move(operands), WalkOptions{}),
                ElementsAre("record " + tree.root + "/top.img (1 tables)",
                            "record " + tree.root + "/low.dat (0 tables)"));
}

}  // namespace
}  // namespace nametables::testing
