// What nametables-list writes for its paths: records, their order, and what it reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ListerFixture.h"

namespace nametables::testing {
namespace {

// One lister run and what it must give. Cases fill the fields in declaration order, so a case that
// needs a working directory must also spell out err and exitCode before it. An empty
// workingDirectory leaves the child in the test's own directory.
struct RecordsCase {
    std::string name;
    std::vector<std::string> args;
    std::string out;
    std::string err = "";
    int exitCode = 0;
    std::string workingDirectory = "";  // empty: the test's own
};

// Runs the lister with the case's arguments and working directory, then compares exit code,
// standard output and standard error exactly. The trace carries the case name, so a failing
// comparison shows which case it came from.
void Check(const RecordsCase& c) {
    SCOPED_TRACE(c.name);
    ProcessSetup setup;
    setup.workingDirectory = c.workingDirectory;
    const ProcessResult result = RunLister(c.args, setup);
    EXPECT_TRUE(result.ExitedWith(c.exitCode)) << "status " << result.status;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

// Records come in argument order, and a directory expands in place to its listing. A path named
// twice is listed twice, not merged. A relative path resolves against the child's working
// directory: from Temp(), "data/beta.img" is the fixture's beta file.
TEST(ListerRecords, WritesTheRecordsOfItsPathsInOrder) {
    const ListerFixture fixture;
    const std::string& data = fixture.Data();
    using F = ListerFixture;
    // The third case runs with no PATH from inside data, so its output must equal the explicit
    // directory listing.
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

// The mask filters only files met while walking a directory; a file named on the command line is
// listed whatever the mask. Patterns are split on ';' and trimmed, and they ignore case. So "
// *.IMG ; gamma.* " selects Alpha.img, beta.img, gamma.dat and the non-UTF-8 z?ro.img, but not
// sub/inner.img, since there is no -r.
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
    // "the last mask wins": -m *.img followed by -m *.dat leaves only gamma.dat.
    for (const RecordsCase& c : cases) Check(c);
}

// Each path that fails gives one line on standard error, and the run goes on with the next path.
// Any failure makes the exit code 1, even when other paths gave records. An empty string argument
// is a path too, reported as missing. After "--", "-m" is a file name, not an option.
TEST(ListerRecords, ReportsPathsItCannotListAndGoesOn) {
    const ListerFixture fixture;
    const std::string beta = fixture.DataFile("beta.img");
    const std::string missing = fixture.DataFile("missing.img");
    using F = ListerFixture;
    const RecordsCase cases[] = {
        {"a path that does not exist",
         {beta, missing, fixture.DataFile("Alpha.img")},
         F::BetaRecord() + F::AlphaRecord(),
         "nametables-list: '" + missing + "': No such file or directory\n",
         1},
        {"a path under a regular file",
         {beta + "/x", beta},
         F::BetaRecord(),
         "nametables-list: '" + beta + "/x': Not a directory\n",
         1},
        {"a file that cannot be scanned",
         {"/dev/null", beta},
         F::BetaRecord(),
         "nametables-list: '/dev/null': not a regular file\n",
         1},
        {"after --, an option is a path",
         {"--", "-m", beta},
         F::BetaRecord(),
         "nametables-list: '-m': No such file or directory\n",
         1},
        {"every path missing",
         {missing},
         "",
         "nametables-list: '" + missing + "': No such file or directory\n",
         1},
        {"messages in the order of the paths",
         {"/dev/null", missing, fixture.Temp() / "a b.img", beta, "", "/dev/zero"},
         F::BetaRecord(),
         "nametables-list: '/dev/null': not a regular file\n"
         "nametables-list: '" +
             missing +
             "': No such file or directory\n"
             "nametables-list: '" +
             fixture.Temp() / "a b.img" +
             "': No such file or directory\n"
             "nametables-list: '': No such file or directory\n"
             "nametables-list: '/dev/zero': not a regular file\n",
         1},
        {"control bytes of a name shown as '?', one line per message",
         {fixture.DataFile("line\nbreak\x1b[2J\x7f.img")},
         "",
         "nametables-list: '" + fixture.DataFile("line?break?[2J?.img") +
             "': No such file or directory\n",
         1},
    };
    for (const RecordsCase& c : cases) Check(c);
}

// `record` under another caption line.
std::string WithCaption(const std::string& record, const std::string& caption) {
    // Keeps everything from the record's first CR LF onward and puts `caption` in front of it. The
    // record must contain CR LF; otherwise find gives npos and substr throws std::out_of_range.
    return caption + record.substr(record.find("\r\n"));
}

// The CSV rows of a full table made with `prefix` (names as ByteBuilder::Name gives them).
std::string CsvRows(const std::string& path, char system, std::string_view prefix) {
    // One CSV row per slot, 1 to 32, each "path,system,slot,name" ended by CR LF. For example, the
    // first row of CsvRows(p, 'A', "BETA") is p + ",A,1," + ByteBuilder::Name("BETA", 1).
    std::string rows;
    for (int j = 1; j <= 32; ++j) {
        rows += path + "," + system + "," + std::to_string(j) + "," + ByteBuilder::Name(prefix, j) +
                "\r\n";
    }
    return rows;
}

// The JSON array of a full table made with `prefix`.
std::string JsonNames(std::string_view prefix) {
    // Quoted names for slots 1 to 32 joined with ", " inside brackets. This matches one table's
    // share of a jsonl "tables" array; two tables are joined with a further ", ".
    std::string names = "[";
    for (int j = 1; j <= 32; ++j) {
        if (j > 1) names += ", ";
        names += "\"" + ByteBuilder::Name(prefix, j) + "\"";
    }
    return names + "]";
}

// In csv, a file without tables still gets one row, its path followed by ",,,", while a failed
// file gets no row, only its message. In jsonl, a failure does get an object, with an "error"
// field. gamma.dat holds two tables, under systems A and B, so it gives 64 rows or two JSON
// arrays.
TEST(ListerRecords, FormatsAndPaths) {
    const ListerFixture fixture;
    const std::string& data = fixture.Data();
    const std::string beta = fixture.DataFile("beta.img");
    const std::string alpha = fixture.DataFile("Alpha.img");
    const std::string Header = "path,system,slot,name\r\n";
    using F = ListerFixture;
    // In the non-UTF-8 jsonl case, the 0xE9 byte in "path" becomes U+FFFD (EF BF BD), and a
    // path_base64 field sits alongside it. With -r or --full-path, the caption names the path as
    // given, so "." yields "./beta.img" but no PATH yields the bare name.
    const RecordsCase cases[] = {
        {"csv: a row per name, one row for a file without tables, no row for a failure",
         {"--format=csv", beta, "/dev/null", fixture.DataFile("gamma.dat"), alpha},
         Header + CsvRows(beta, 'A', "BETA") +
             CsvRows(fixture.DataFile("gamma.dat"), 'A', "GAMMA1") +
             CsvRows(fixture.DataFile("gamma.dat"), 'B', "GAMMA2") + alpha + ",,,\r\n",
         "nametables-list: '/dev/null': not a regular file\n",
         1},
        {"csv: nothing listed is the header alone", {"--format=csv", "-m", "*.none", data}, Header},
        {"csv: a path that is not UTF-8 keeps its bytes",
         {"--format", "csv", fixture.DataFile("z\xE9ro.img")},
         Header + fixture.DataFile("z\xE9ro.img") + ",,,\r\n"},
        {"jsonl: an object per file, failures included",
         {"--format=jsonl", beta, "/dev/null", fixture.DataFile("gamma.dat"), alpha},
         "{\"path\": \"" + beta + "\", \"tables\": [" + JsonNames("BETA") + "]}\n" +
             "{\"path\": \"/dev/null\", \"error\": \"not a regular file\"}\n" + "{\"path\": \"" +
             fixture.DataFile("gamma.dat") + "\", \"tables\": [" + JsonNames("GAMMA1") + ", " +
             JsonNames("GAMMA2") + "]}\n" + "{\"path\": \"" + alpha + "\", \"tables\": []}\n",
         "nametables-list: '/dev/null': not a regular file\n",
         1},
        {"jsonl: a path that is not UTF-8",
         {"--format=jsonl", "z\xE9ro.img"},
         "{\"path\": \"z\xEF\xBF\xBDro.img\", \"path_base64\": \"eulyby5pbWc=\", \"tables\": []}\n",
         "",
         0,
         data},
        {"jsonl: a missing path is a file that cannot be scanned",
         {"--format=jsonl", "missing.img"},
         "{\"path\": \"missing.img\", \"error\": \"No such file or directory\"}\n",
         "nametables-list: 'missing.img': No such file or directory\n",
         1,
         data},
        {"--full-path: the caption names the path",
         {"--full-path", beta},
         F::BetaRecord("Content of  " + beta)},
        {"--fu, a prefix of --full-path",
         {"--fu", "data/beta.img"},
         F::BetaRecord("Content of  data/beta.img"),
         "",
         0,
         fixture.Temp().Path()},
        {"-r names the path of a named file too",
         {"-r", beta},
         F::BetaRecord("Content of  " + beta)},
        {"--full-path without a PATH: no leading ./",
         {"--full-path", "-m", "beta*"},
         F::BetaRecord(),
         "",
         0,
         data},
        {"--full-path with '.': the path as given",
         {"--full-path", "-m", "beta*", "."},
         F::BetaRecord("Content of  ./beta.img"),
         "",
         0,
         data},
        {"-r: the mask picks files at every level",
         {"-r", "--mask=*.img", data},
         WithCaption(F::AlphaRecord(), "Content of  " + alpha) +
             F::BetaRecord("Content of  " + beta) +
             WithCaption(F::ZeroRecord(), "Content of  " + fixture.DataFile("z\xE9ro.img")) +
             WithCaption(F::InnerRecord(), "Content of  " + fixture.DataFile("sub/inner.img"))},
        {"--format=text is the default", {"--format=text", data}, F::DataListing()},
    };
    // Each case runs its own lister process, with expectations built before any run.
    for (const RecordsCase& c : cases) Check(c);
}

// A file name holding CR LF would break the caption line and could forge the record of
// another file, here real.img with evil's tables.
TEST(ListerRecords, FileNameCannotForgeARecord) {
    // The evil file gets a full BETA table between fillers of 300 and 200 bytes; real.img is 64
    // filler bytes and has no table.
    const TempDir temp;
    const std::string evilName = "evil.img\r\n\r\n\r\nContent of  real.img";
    const std::string evil =
        temp.Write(evilName, ByteBuilder().Filler(300).FullTable("BETA").Filler(200).String());
    temp.Write("real.img", ByteBuilder().Filler(64).String());
    // Its name holds three CR LF pairs, six control bytes, so the caption shows six '?' and stays
    // on one line.
    const std::string evilRecord =
        ListerFixture::BetaRecord("Content of  evil.img??????Content of  real.img");
    // A tableless file's record is its caption and two empty lines. In the directory case evil's
    // record comes before real's.
    const std::string realRecord = CrLf({"Content of  real.img", "", ""});
    const RecordsCase cases[] = {
        {"the directory", {temp.Path()}, evilRecord + realRecord},
        {"the file", {evil}, evilRecord},
    };
    for (const RecordsCase& c : cases) Check(c);
}

// --files0-from=F: the paths are F's NUL-ended names, in order; nothing else is listed.
TEST(ListerRecords, Files0FromNamesThePaths) {
    // Each case runs twice: once with F read by relative name from the lists directory, and once
    // with the same bytes on standard input through "--files0-from=-".
    const ListerFixture fixture;
    const TempDir lists;
    const std::string beta = fixture.DataFile("beta.img");
    const std::string missing = fixture.DataFile("missing.img");
    using F = ListerFixture;
    struct Case {
        std::string name;
        std::string names;  // F's bytes
        std::vector<std::string> options;
        std::string out;
        std::string err;
        int exitCode;
    };
    // Empty names are counted from 1. In "\0" + missing + "\0\0" + beta the names are "", missing,
    // "" and beta, so messages for names 1 and 3 surround the missing file's line. A final name
    // without its NUL still counts, and an empty F lists nothing at all.
    const Case cases[] = {
        {"a file and a directory",
         beta + '\0' + fixture.Data() + '\0',
         {},
         F::BetaRecord() + F::DataListing(),
         "",
         0},
        {"the last name without its NUL", beta, {}, F::BetaRecord(), "", 0},
        {"no name lists nothing, not the current directory", "", {}, "", "", 0},
        {"empty names are reported in their turn and skipped",
         std::string("\0", 1) + missing + '\0' + '\0' + beta,
         {},
         F::BetaRecord(),
         "nametables-list: 'F': name 1 is empty\n"
         "nametables-list: '" +
             missing +
             "': No such file or directory\n"
             "nametables-list: 'F': name 3 is empty\n",
         1},
        {"a name with a line break is one path",
         lists / "new\nline.img" + '\0' + beta + '\0',
         {"--format=csv"},
         "path,system,slot,name\r\n\"" + lists / "new\nline.img" + "\",,,\r\n" +
             CsvRows(beta, 'A', "BETA"),
         "",
         0},
        {"with -r and --mask",
         fixture.Data() + '\0',
         {"-r", "-m", "*.dat;inner*"},
         WithCaption(F::GammaRecord(), "Content of  " + fixture.DataFile("gamma.dat")) +
             WithCaption(F::InnerRecord(), "Content of  " + fixture.DataFile("sub/inner.img")),
         "",
         0},
    };
    // Created before the loop so that the line-break case finds a real, tableless file; csv then
    // quotes the path because it holds a newline.
    lists.Write("new\nline.img", ByteBuilder().Filler(10).String());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // F is rewritten for every case, and the child runs in lists so that the bare name "F"
        // resolves there.
        lists.Write("F", c.names);
        std::vector<std::string> args = c.options;
        args.push_back("--files0-from=F");
        ProcessSetup setup;
        setup.workingDirectory = lists.Path();
        ProcessResult result = RunLister(args, setup);
        EXPECT_TRUE(result.ExitedWith(c.exitCode)) << "status " << result.status;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);

        // The same names from standard input.
        const int input = ::open((lists / "F").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        // The descriptor stays open until the child has finished and is closed only afterwards.
        setup.stdinFd = input;
        args.back() = "--files0-from=-";
        result = RunLister(args, setup);
        ::close(input);
        EXPECT_TRUE(result.ExitedWith(c.exitCode)) << "status " << result.status;
        EXPECT_EQ(result.out, c.out);
        // On standard input, messages name the list '-' instead of 'F'. The loop searches from the
        // start each time; it still ends, because the inserted "'-'" never contains "'F'".
        std::string err = c.err;
        for (std::size_t at; (at = err.find("'F'")) != std::string::npos;)
            err.replace(at, 3, "'-'");
        EXPECT_EQ(result.err, err);
    }

    // A --files0-from file that cannot be opened gives exit 1 and one message naming it, with
    // nothing on standard output.
    const ProcessResult result = RunLister({"--files0-from", lists / "none"});
    EXPECT_TRUE(result.ExitedWith(1));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "nametables-list: '" + lists / "none" + "': No such file or directory\n");
}

}  // namespace
}  // namespace nametables::testing
