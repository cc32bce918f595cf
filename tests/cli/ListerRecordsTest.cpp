// What nametables-list writes for its paths: records, their order, and what it reports.
#include <gtest/gtest.h>

#include "ListerFixture.h"
#include "cli/ListInputs.h"

namespace nametables::testing {
namespace {

struct RecordsCase {
    std::string name;
    std::vector<std::string> args;
    std::string out;
    std::string err = "";
    int exitCode = 0;
    std::string workingDirectory = "";  // empty: the test's own
};

void Check(const RecordsCase& c) {
    SCOPED_TRACE(c.name);
    ProcessSetup setup;
    setup.workingDirectory = c.workingDirectory;
    const ProcessResult result = RunLister(c.args, setup);
    EXPECT_TRUE(result.ExitedWith(c.exitCode)) << "status " << result.status;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

TEST(ListerRecords, WritesTheRecordsOfItsPathsInOrder) {
    const ListerFixture fixture;
    const std::string& data = fixture.Data();
    using F = ListerFixture;
    const RecordsCase cases[] = {
        {"a directory: its files in list order", {data}, F::DataListing()},
        {"a directory with a trailing slash", {data + "/"}, F::DataListing()},
        {"no path: the current directory", {}, F::DataListing(), "", 0, data},
        {"a file path: the file itself", {fixture.DataFile("gamma.dat")}, F::GammaRecord()},
        {"a relative file path", {"data/beta.img"}, F::BetaRecord(), "", 0, fixture.Temp().Path()},
        {"a file name that is not UTF-8", {fixture.DataFile("z\xE9ro.img")}, F::ZeroRecord()},
        {"several paths, in the order given",
         {data + "/sub", fixture.DataFile("beta.img"), data},
         F::InnerRecord() + F::BetaRecord() + F::DataListing()},
        {"the same file twice",
         {fixture.DataFile("beta.img"), fixture.DataFile("beta.img")},
         F::BetaRecord() + F::BetaRecord()},
    };
    for (const RecordsCase& c : cases) Check(c);
}

TEST(ListerRecords, MaskSelectsTheFilesOfDirectoriesOnly) {
    const ListerFixture fixture;
    const std::string& data = fixture.Data();
    using F = ListerFixture;
    const RecordsCase cases[] = {
        {"two patterns, blanks and case ignored",
         {"--mask", " *.IMG ; gamma.* ", data},
         F::AlphaRecord() + F::BetaRecord() + F::GammaRecord() + F::ZeroRecord()},
        {"a mask that matches nothing", {"-m", "*.none", data}, ""},
        {"a named file whatever the mask",
         {"-m", "*.img", fixture.DataFile("gamma.dat")},
         F::GammaRecord()},
        {"-mMASK", {"-m*.dat", data}, F::GammaRecord()},
        {"--mask=MASK", {"--mask=*.dat", data}, F::GammaRecord()},
        {"a long option by its prefix", {"--ma=*.dat", data}, F::GammaRecord()},
        {"an option after the path", {data, "-m", "*.dat"}, F::GammaRecord()},
        {"the last mask wins", {"-m", "*.img", "-m", "*.dat", data}, F::GammaRecord()},
    };
    for (const RecordsCase& c : cases) Check(c);
}

TEST(ListerRecords, ReportsPathsItCannotListAndGoesOn) {
    const ListerFixture fixture;
    const std::string beta = fixture.DataFile("beta.img");
    const std::string missing = fixture.DataFile("missing.img");
    using F = ListerFixture;
    const RecordsCase cases[] = {
        {"a path that does not exist",
         {beta, missing, fixture.DataFile("Alpha.img")},
         F::BetaRecord() + F::AlphaRecord(),
         "nametables-list: " + missing + ": No such file or directory\n",
         1},
        {"a path under a regular file",
         {beta + "/x", beta},
         F::BetaRecord(),
         "nametables-list: " + beta + "/x: Not a directory\n",
         1},
        {"a file that cannot be scanned",
         {"/dev/null", beta},
         F::BetaRecord(),
         "nametables-list: /dev/null: not a regular file\n",
         1},
        {"after --, an option is a path",
         {"--", "-m", beta},
         F::BetaRecord(),
         "nametables-list: -m: No such file or directory\n",
         1},
        {"every path missing",
         {missing},
         "",
         "nametables-list: " + missing + ": No such file or directory\n",
         1},
    };
    for (const RecordsCase& c : cases) Check(c);
}

// A file name holding CR LF would break the caption line and could forge the record of
// another file, here real.img with evil's tables.
TEST(ListerRecords, FileNameCannotForgeARecord) {
    const TempDir temp;
    const std::string evilName = "evil.img\r\n\r\n\r\nContent of  real.img";
    const std::string evil =
        temp.Write(evilName, ByteBuilder().Filler(300).FullTable("BETA").Filler(200).String());
    temp.Write("real.img", ByteBuilder().Filler(64).String());
    const std::string evilRecord =
        ListerFixture::BetaRecord("Content of  evil.img??????Content of  real.img");
    const std::string realRecord = CrLf({"Content of  real.img", "", ""});
    const RecordsCase cases[] = {
        {"the directory", {temp.Path()}, evilRecord + realRecord},
        {"the file", {evil}, evilRecord},
    };
    for (const RecordsCase& c : cases) Check(c);
}

// A file of a directory's list may vanish before its turn; that is no error. A file named
// on the command line that cannot be scanned is one.
TEST(ListerRecords, VanishedFileOfADirectoryIsSkippedSilently) {
    const TempDir temp;
    std::vector<std::string> reports;
    const ReportError report = [&reports](const Error& error) { reports.push_back(error.what()); };
    std::string out;

    EXPECT_FALSE(AppendRecord(out, {temp / "gone.img", true}, report));
    EXPECT_TRUE(reports.empty());

    EXPECT_FALSE(AppendRecord(out, {temp / "gone.img", false}, report));
    EXPECT_EQ(reports, std::vector<std::string>{temp / "gone.img: No such file or directory"});
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace nametables::testing
