// nametables-list over a tree: -r in every format, read back and compared with the scans.
//
// The lister runs as the user nobody (when the test runs as root), so that a directory
// without read permission stops it as it stops any user.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "ListerFixture.h"
#include "RecordParsers.h"
#include "contents/ScanContents.h"
#include "listing/FileRecord.h"
#include "listing/WriteListing.h"

namespace nametables::testing {
namespace {

// A directory under /tmp that the user nobody can enter and read, removed at the end.
class SharedDir {
public:
    SharedDir() {
        std::string pattern = "/tmp/nametables-tree-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~SharedDir() {
        std::error_code ignored;
        // A directory without permissions cannot be emptied until it gets them back.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                ::chmod(entry.path().c_str(), 0755);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    SharedDir(const SharedDir&) = delete;
    SharedDir& operator=(const SharedDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// 32 names of eight bytes that CSV must quote: a comma, a quote, a leading or a trailing
// blank; and a backslash that JSON must escape.
std::string AwkwardTable() {
    ByteBuilder table;
    table.Filler(100).Delimiter();
    for (int j = 1; j <= 32; ++j) {
        const std::string number = ByteBuilder::Name("", j).substr(6);
        table.Text(j % 2 == 1 ? " q\"u,\\" + number : number + "a,\"b  ");
    }
    return table.Marker().Filler(40).String();
}

// The tree, as the walk must meet it:
//
//   tree/b,"q<LF>r.img     two tables (a name with a comma, a quote and a line break)
//   tree/caf\xE9.img       no table; the name is Latin-1, not UTF-8
//   tree/top.img           one table
//   tree/locked/           no permissions: reported, the walk goes on
//   tree/one/same.img      one table
//   tree/one/deeper/x.dat  two tables whose names CSV must quote
//   tree/two/same.img      one table, the same file name as in one/
//   tree/link -> one       a link to a directory: not descended into
//   tree/.hid/h.img        hidden: not walked
const std::vector<std::string> WalkOrder = {
    "b,\"q\nr.img", "caf\xE9.img", "top.img", "one/same.img", "one/deeper/x.dat", "two/same.img",
};

// A file's path as the run names it, and what the scan finds in it.
struct Record {
    std::string path;
    FileContents contents;
    bool operator==(const Record&) const = default;
};

class ListerTree : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) {
            for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv"}) {
                if (::access(candidate, X_OK) == 0) setpriv_ = candidate;
            }
            if (setpriv_.empty() || ::getpwnam("nobody") == nullptr ||
                ::getgrnam("nogroup") == nullptr) {
                GTEST_SKIP() << "needs setpriv, the user nobody and the group nogroup";
            }
        }
        lister_ = shared_ / "nametables-list";
        std::filesystem::copy_file(ListerExe, lister_);
        ::chmod(lister_.c_str(), 0755);

        const std::string tree = shared_ / "tree";
        for (const char* dir : {"", "/one", "/one/deeper", "/two", "/locked", "/.hid"}) {
            std::filesystem::create_directories(tree + dir);
            ::chmod((tree + dir).c_str(), 0755);
        }
        Write("b,\"q\nr.img",
              ByteBuilder().Filler(200).FullTable("BQR1").Filler(30).FullTable("BQR2").String());
        Write("caf\xE9.img", ByteBuilder().Filler(64).String());
        Write("top.img", ByteBuilder().Filler(300).FullTable("TOP").Filler(10).String());
        Write("locked/inner.img", ByteBuilder().Filler(10).FullTable("LOCKED").String());
        Write("one/same.img", ByteBuilder().Filler(150).FullTable("ONE").String());
        Write("one/deeper/x.dat",
              AwkwardTable() + ByteBuilder().Filler(20).FullTable("X2").String());
        Write("two/same.img", ByteBuilder().Filler(150).FullTable("TWO").String());
        Write(".hid/h.img", ByteBuilder().Filler(150).FullTable("HIDDEN").String());
        ASSERT_EQ(::symlink("one", (tree + "/link").c_str()), 0);
        ASSERT_EQ(::chmod((tree + "/locked").c_str(), 0), 0);
    }

    void Write(const std::string& name, const std::string& bytes) {
        const std::string path = shared_ / ("tree/" + name);
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), 0644);
    }

    // Runs the copy of the lister as nobody (as the user itself when not root), in
    // `workingDirectory` below the shared directory.
    ProcessResult RunAsNobody(const std::string& program, const std::vector<std::string>& args,
                              std::string_view workingDirectory, ProcessSetup setup = {}) const {
        setup.workingDirectory = shared_ / workingDirectory;
        if (setpriv_.empty()) return RunProcess(program, args, setup);
        std::vector<std::string> wrapped = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                            "--", program};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return RunProcess(setpriv_, wrapped, setup);
    }

    // The records the walk must give, each path written below `prefix`.
    std::vector<Record> Expected(std::string_view prefix,
                                 const std::vector<std::string>& names = WalkOrder) const {
        std::vector<Record> records;
        for (const std::string& name : names) {
            records.push_back(
                {std::string(prefix) + name, ScanContents(shared_ / ("tree/" + name))});
        }
        return records;
    }

    SharedDir shared_;
    std::string setpriv_;  // empty: the test runs as a user permissions stop already
    std::string lister_;
};

std::string TextOf(const std::vector<Record>& records) {
    std::string text;
    for (const auto& record : records) {
        WriteListing(text, "Content of  " + record.path, TableColumns(record.contents).Columns());
    }
    return text;
}

// The table whose names, read back, are `names`: they must be what a table's text gives,
// eight characters each until the text ends.
SystemNames TableOfNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name;
    const SystemNames table(text);
    if (!std::equal(table.begin(), table.end(), names.begin(), names.end())) {
        throw std::runtime_error("names that no table's text gives");
    }
    return table;
}

// Reads CSV back into records: the header, then rows of PATH,SYSTEM,SLOT,NAME, each file's
// tables A, B... in order with slots 1 to 32, or "PATH,,," for a file without tables.
std::vector<Record> ReadCsv(const std::string& text) {
    const auto rows = ParseCsv(text);
    if (rows.empty() || rows[0] != std::vector<std::string>{"path", "system", "slot", "name"}) {
        throw std::runtime_error("no CSV header");
    }
    std::vector<Record> records;
    std::vector<std::string> names(NamesPerTable);  // the names of the last table so far
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.size() != 4) throw std::runtime_error("a row without four fields");
        if (names.size() != NamesPerTable && row[2] == "1") {
            throw std::runtime_error("a cut table");
        }
        if (row[1].empty()) {
            if (!row[2].empty() || !row[3].empty()) throw std::runtime_error("half a row");
            records.push_back({row[0], {}});
            continue;
        }
        const std::string slot = std::to_string(names.size() % NamesPerTable + 1);
        if (row[1] == "A" && row[2] == "1") records.push_back({row[0], {}});
        if (records.empty() || records.back().path != row[0] || row[2] != slot) {
            throw std::runtime_error("a row out of order: " + row[1] + "," + row[2]);
        }
        FileContents& tables = records.back().contents;
        if (slot == "1") names.clear();
        if (row[1] != std::string(1, static_cast<char>('A' + tables.size()))) {
            throw std::runtime_error("a table under the wrong letter: " + row[1]);
        }
        names.push_back(row[3]);
        if (names.size() == NamesPerTable) tables.push_back(TableOfNames(names));
    }
    if (names.size() != NamesPerTable) throw std::runtime_error("the last table is cut");
    return records;
}

// Reads JSON Lines back into records: one object per LF-ended line; "path_base64", when
// there, gives the path's bytes and "path" must then hold them with U+FFFD for bad bytes.
std::vector<Record> ReadJsonLines(const std::string& text) {
    std::vector<Record> records;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) throw std::runtime_error("a line without LF");
        const JsonValue object =
            JsonReader::Parse(std::string_view(text).substr(start, end - start));
        start = end + 1;
        const JsonValue* path = object.Find("path");
        const JsonValue* base64 = object.Find("path_base64");
        const JsonValue* tables = object.Find("tables");
        if (path == nullptr || tables == nullptr)
            throw std::runtime_error("path or tables missing");
        Record record{base64 ? DecodeBase64(base64->string) : path->string, {}};
        if (base64 && path->string.find("\xEF\xBF\xBD") == std::string::npos) {
            throw std::runtime_error("path_base64 beside a path without U+FFFD");
        }
        for (const JsonValue& table : tables->items) {
            if (table.items.size() != NamesPerTable) throw std::runtime_error("not 32 names");
            std::vector<std::string> names;
            for (const JsonValue& name : table.items) names.push_back(name.string);
            record.contents.push_back(TableOfNames(names));
        }
        records.push_back(std::move(record));
    }
    return records;
}

TEST_F(ListerTree, RecursiveListingInEveryFormatReadsBackAsTheScans) {
    enum class Format { Text, Csv, Jsonl };
    struct Case {
        std::string name;
        std::vector<std::string> args;
        Format format;
        std::string workingDirectory = "";  // below the shared directory
        std::string prefix = "tree/";       // what the paths begin with
    };
    const Case cases[] = {
        {"text", {"-r", "tree"}, Format::Text},
        {"csv", {"-r", "--format=csv", "tree"}, Format::Csv},
        {"jsonl", {"--recursive", "--format", "jsonl", "tree"}, Format::Jsonl},
        {"csv, the operand with a trailing slash", {"-r", "--fo=csv", "tree/"}, Format::Csv},
        {"text, no operand: paths without './'", {"-r"}, Format::Text, "tree", ""},
        {"jsonl, no operand", {"-r", "--format=jsonl"}, Format::Jsonl, "tree", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunAsNobody(lister_, c.args, c.workingDirectory);
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(result.err, "nametables-list: '" + c.prefix + "locked': Permission denied\n");
        const std::vector<Record> expected = Expected(c.prefix);
        try {
            switch (c.format) {
                case Format::Text:
                    EXPECT_TRUE(result.out == TextOf(expected)) << result.out;
                    break;
                case Format::Csv:
                    EXPECT_EQ(ReadCsv(result.out), expected) << result.out;
                    break;
                case Format::Jsonl:
                    EXPECT_EQ(ReadJsonLines(result.out), expected) << result.out;
                    break;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << result.out;
        }
    }
}

// find's list, NUL by NUL, names the files whatever bytes their names hold.
TEST_F(ListerTree, Files0FromReadsTheNamesFindPrints) {
    const ProcessResult find =
        RunAsNobody("find", {"tree", "-type", "f", "-print0"}, "", ProcessSetup{});
    std::vector<std::string> names;
    for (std::size_t start = 0; start < find.out.size();) {
        const std::size_t end = find.out.find('\0', start);
        ASSERT_NE(end, std::string::npos);
        names.push_back(find.out.substr(start + 5, end - start - 5));  // without "tree/"
        start = end + 1;
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> walked = WalkOrder;
    walked.push_back(".hid/h.img");  // named, so listed: hidden only matters in a directory
    std::sort(walked.begin(), walked.end());
    ASSERT_EQ(sorted, walked) << "find printed something else";

    const int input = CaptureFile("files0");
    ASSERT_EQ(::write(input, find.out.data(), find.out.size()),
              static_cast<ssize_t>(find.out.size()));
    for (const char* format : {"--format=jsonl", "--format=csv"}) {
        SCOPED_TRACE(format);
        ::lseek(input, 0, SEEK_SET);
        ProcessSetup setup;
        setup.stdinFd = input;
        const ProcessResult result =
            RunAsNobody(lister_, {"--files0-from=-", format, "-r"}, "", setup);
        EXPECT_TRUE(result.ExitedWith(0)) << result.err;
        EXPECT_EQ(result.err, "");
        try {
            const auto got = format == std::string("--format=csv") ? ReadCsv(result.out)
                                                                   : ReadJsonLines(result.out);
            EXPECT_EQ(got, Expected("tree/", names));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << result.out;
        }
    }
    ::close(input);
}

// A bind mount of a directory below itself would make the walk endless: the directory met
// again is reported and not entered. The mount lives in a mount namespace of its own, so
// nothing outlives the test.
TEST(ListerTreeMounts, DirectoryMountedBelowItselfIsNotEnteredAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    const TempDir temp;
    temp.MakeDir("tree/a/b");
    temp.Write("tree/a/x.img", ByteBuilder().Filler(20).FullTable("X").String());
    ProcessSetup inTemp;
    inTemp.workingDirectory = temp.Path();
    const ProcessResult result =
        RunProcess("unshare",
                   {"--mount", "--propagation", "private", "sh", "-c",
                    "mount --bind tree tree/a/b 2>/dev/null || exit 125; exec \"$0\" -r "
                    "--format=csv tree",
                    ListerExe},
                   inTemp);
    if (result.ExitedWith(125) || (result.ExitedWith(1) && result.err.starts_with("unshare"))) {
        GTEST_SKIP() << "cannot mount here: " << result.err;
    }
    EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
    std::string rows = "path,system,slot,name\r\n";
    for (int j = 1; j <= 32; ++j) {
        rows += "tree/a/x.img,A," + std::to_string(j) + "," + ByteBuilder::Name("X", j) + "\r\n";
    }
    EXPECT_EQ(result.out, rows);
    EXPECT_EQ(result.err, "nametables-list: 'tree/a/b': file system loop detected\n");
}

}  // namespace
}  // namespace nametables::testing
