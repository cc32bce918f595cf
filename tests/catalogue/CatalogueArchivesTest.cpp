// add --archives through real processes: the members of archives recorded under their
// archive, found and grouped as the lister names them, kept while the archive is unchanged
// and replaced or dropped with it; a catalogue of the first version read and upgraded.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ArchiveBytes.h"
#include "CatalogueFixture.h"
#include "catalogue/Sqlite.h"

namespace nametables::testing {
namespace {

// One name as find gives it, or one row of the lister's CSV: the file, the member inside
// it (empty for the file's own), the table, the slot and the name.
struct Named {
    std::string path;
    std::string member;
    std::string system;
    int slot = 0;
    std::string name;
    auto operator<=>(const Named&) const = default;
};

// A file or a member, as duplicates names it.
using Place = std::pair<std::string, std::string>;

constexpr const char* Mask = "--mask=*.img;*.zip;*.gz";

// Text: "PATH<TAB>SYSTEM<TAB>SLOT<TAB>NAME", PATH being "ARCHIVE :: MEMBER" for a member.
Place TextPlace(const std::string& field) {
    const std::size_t at = field.find(" :: ");
    if (at == std::string::npos) return {field, ""};
    return {field.substr(0, at), field.substr(at + 4)};
}

std::string JsonMember(const JsonValue& object) {
    if (const JsonValue* exact = object.Find("member_base64")) return DecodeBase64(exact->string);
    const JsonValue* member = object.Find("member");
    return member == nullptr ? std::string() : member->string;
}

std::vector<Named> ParseFound(const std::string& format, const std::string& out) {
    std::vector<Named> rows;
    if (format == "text") {
        for (const std::string& line : SplitLines(out)) {
            const std::vector<std::string> fields = SplitFields(line, '\t');
            if (fields.size() != 4) throw std::runtime_error("text: " + line);
            const auto [path, member] = TextPlace(fields[0]);
            rows.push_back(Named{path, member, fields[1], std::stoi(fields[2]), fields[3]});
        }
    } else if (format == "csv") {
        const auto records = ParseCsv(out);
        if (records.empty() ||
            records[0] != std::vector<std::string>{"path", "member", "system", "slot", "name",
                                                   "volume", "mounted"})
            throw std::runtime_error("csv: not the header with a member column");
        for (std::size_t i = 1; i < records.size(); ++i) {
            const auto& r = records[i];
            rows.push_back(Named{r.at(0), r.at(1), r.at(2), std::stoi(r.at(3)), r.at(4)});
        }
    } else {
        for (const std::string& line : SplitLines(out)) {
            const JsonValue object = JsonReader::Parse(line);
            rows.push_back(
                Named{JsonPath(object), JsonMember(object), object.Find("system")->string,
                      std::stoi(object.Find("slot")->string), object.Find("name")->string});
        }
    }
    return rows;
}

// Every name the lister gives for the same walk, in find's order (path, member, table, slot).
std::vector<Named> ListerNames(const std::string& root) {
    const ProcessResult listed =
        RunProcess(NAMETABLES_LIST_EXE, {"-r", "--archives", "--format=csv", Mask, root});
    if (!listed.ExitedWith(0)) throw std::runtime_error("lister: " + listed.err);
    const auto records = ParseCsv(listed.out);
    std::vector<Named> rows;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.at(2).empty()) continue;  // a file without tables: no names
        rows.push_back(Named{r.at(0), r.at(1), r.at(2), std::stoi(r.at(3)), r.at(4)});
    }
    std::sort(rows.begin(), rows.end(), [](const Named& a, const Named& b) {
        return std::tie(a.path, a.member, a.system, a.slot) <
               std::tie(b.path, b.member, b.system, b.slot);
    });
    return rows;
}

// The groups duplicates must give over the names the lister gives.
std::vector<std::vector<Place>> ExpectedGroups(const std::vector<Named>& names) {
    std::map<Place, std::vector<std::tuple<std::string, int, std::string>>> tables;
    for (const Named& row : names)
        tables[{row.path, row.member}].emplace_back(row.system, row.slot, row.name);
    std::map<std::vector<std::tuple<std::string, int, std::string>>, std::vector<Place>> byTables;
    for (const auto& [place, rows] : tables) byTables[rows].push_back(place);
    std::vector<std::vector<Place>> groups;
    for (const auto& [rows, places] : byTables)
        if (places.size() > 1) groups.push_back(places);  // each sorted, as the map gave them
    std::sort(groups.begin(), groups.end());
    return groups;
}

std::vector<std::vector<Place>> ParseGroups(const std::string& format, const std::string& out) {
    std::vector<std::vector<Place>> groups;
    if (format == "text") {
        groups.emplace_back();
        for (const std::string& line : SplitLines(out)) {
            if (line.empty())
                groups.emplace_back();
            else
                groups.back().push_back(TextPlace(line));
        }
    } else if (format == "csv") {
        const auto records = ParseCsv(out);
        if (records.at(0) !=
            std::vector<std::string>{"group", "path", "member", "volume", "mounted"})
            throw std::runtime_error("csv: not the header with a member column");
        for (std::size_t i = 1; i < records.size(); ++i) {
            const std::size_t group = std::stoul(records[i].at(0));
            groups.resize(std::max(groups.size(), group));
            groups[group - 1].emplace_back(records[i].at(1), records[i].at(2));
        }
    } else {
        for (const std::string& line : SplitLines(out)) {
            const JsonValue object = JsonReader::Parse(line);
            const std::size_t group = std::stoul(object.Find("group")->string);
            groups.resize(std::max(groups.size(), group));
            groups[group - 1].emplace_back(JsonPath(object), JsonMember(object));
        }
    }
    return groups;
}

std::string NoTables() { return std::string(700, '.'); }

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Replaces the file at `path` with a new one (a new inode), as a user's copy does.
void ReplaceFile(const std::string& path, const std::string& bytes) {
    PutFile(path + ".new", bytes);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

std::string Zip(const std::vector<ArchivedFile>& members) {
    return WriteArchive({"zip", "", "", ""}, members);
}

// What find answers for `pattern` as (path, member) pairs, one per name; find must answer
// (exit 0, or 1 for no match) without a word on standard error.
std::vector<Place> FoundPlaces(const std::string& catalogue, const std::string& pattern) {
    const ProcessResult found =
        RunCatalogue({"--catalogue=" + catalogue, "--format=jsonl", "find", pattern});
    EXPECT_TRUE(found.ExitedWith(found.out.empty() ? 1 : 0)) << pattern << ": " << found.err;
    EXPECT_EQ(found.err, "") << pattern;
    std::vector<Place> places;
    for (const Named& row : ParseFound("jsonl", found.out))
        places.emplace_back(row.path, row.member);
    return places;
}

TEST(CatalogueArchives, MembersAreFoundAndGroupedAsTheListerNamesThem) {
    TempDir temp;
    const std::string root = RealPath(temp.MakeDir("banks"));
    const std::string catalogue = temp / "catalogue.sqlite";
    const std::string plain = BankBytes({{"STRINGS", "Piano 2"}});
    const std::string disk = BankBytes({{"STRINGS", "organ"}, {"PIANO 1"}});
    const std::string drums = BankBytes({{"drums"}});
    PutFile(root + "/plain.img", plain);
    PutFile(root + "/backup.zip", Zip({{"disks/", "", true},
                                       {"disks/DISK7.IMG", disk},
                                       {"copy.img", plain},
                                       {"readme.txt", plain},  // the mask leaves it out
                                       {"lat\xE9.img", BankBytes({{"brass"}})},
                                       {"empty.img", NoTables()}}));
    std::filesystem::create_directories(root + "/sub");
    PutFile(root + "/sub/old.tar.gz",
            WriteArchive({"pax", "gzip", "", ""}, {{"a.img", disk}, {"b.img", drums}}));
    PutFile(root + "/sub/data.img", drums);

    const ProcessResult add =
        RunCatalogue({"--catalogue=" + catalogue, "add", "-r", "--archives", Mask, root});
    ASSERT_TRUE(add.ExitedWith(0)) << add.err;
    EXPECT_EQ(add.err, "");

    const std::vector<Named> expected = ListerNames(root);
    ASSERT_GT(expected.size(), 200u);
    for (const char* format : {"text", "csv", "jsonl"}) {
        SCOPED_TRACE(format);
        const ProcessResult found = RunCatalogue(
            {"--catalogue=" + catalogue, std::string("--format=") + format, "find", "*"});
        ASSERT_TRUE(found.ExitedWith(0)) << found.err;
        EXPECT_EQ(ParseFound(format, found.out), expected);

        const std::vector<std::vector<Place>> groups = ExpectedGroups(expected);
        ASSERT_EQ(groups.size(), 3u);  // plain.img and copy.img, DISK7.IMG and a.img, drums
        const ProcessResult duplicates = RunCatalogue(
            {"--catalogue=" + catalogue, "duplicates", std::string("--format=") + format});
        ASSERT_TRUE(duplicates.ExitedWith(0)) << duplicates.err;
        EXPECT_EQ(ParseGroups(format, duplicates.out), groups);
    }
    // A member whose name is not UTF-8 keeps its bytes beside the replaced ones.
    const ProcessResult brass =
        RunCatalogue({"--catalogue=" + catalogue, "--format=jsonl", "find", "brass"});
    EXPECT_NE(
        brass.out.find("\"member\": \"lat\xEF\xBF\xBD.img\", \"member_base64\": \"bGF06S5pbWc=\""),
        std::string::npos)
        << brass.out;

    // list counts records as the lister makes them: data files, and members in place of
    // their archives (empty.img among them); tables of both.
    const ProcessResult list = RunCatalogue({"--catalogue=" + catalogue, "list"});
    const std::vector<std::string> fields = SplitFields(SplitLines(list.out).at(0), '\t');
    EXPECT_EQ(fields.at(3), "8 files");
    EXPECT_EQ(fields.at(4), "9 tables");
}

// An archive's members follow the archive and the way the run reads: an add without
// --archives records it as a data file, one with it reads the unchanged archive all the
// same; a changed archive, or another mask for its members, replaces them all; an archive
// removed or forgotten takes them with it.
TEST(CatalogueArchives, MembersAreReplacedWithTheirArchive) {
    TempDir temp;
    const std::string root = RealPath(temp.MakeDir("banks"));
    const std::string catalogue = "--catalogue=" + (temp / "catalogue.sqlite");
    const std::string zip = root + "/a.zip";
    PutFile(zip, Zip({{"one.img", BankBytes({{"ALPHA"}})}}));
    PutFile(root + "/p.img", BankBytes({{"PLAIN"}}));
    const auto add = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {catalogue, "add", "-r"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(root);
        const ProcessResult result = RunCatalogue(args);
        EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    };
    const std::string name = catalogue.substr(12);
    const auto found = [&](const std::string& pattern) { return FoundPlaces(name, pattern); };
    using Places = std::vector<Place>;

    add({Mask});
    EXPECT_EQ(found("alpha"), Places{});
    add({"--archives", Mask});
    EXPECT_EQ(found("alpha"), (Places{{zip, "one.img"}}));
    EXPECT_EQ(found("plain"), (Places{{root + "/p.img", ""}}));

    ReplaceFile(zip,
                Zip({{"two.img", BankBytes({{"BRAVO"}})}, {"three.img", BankBytes({{"BRAVO"}})}}));
    add({"--archives", Mask});
    EXPECT_EQ(found("alpha"), Places{});
    EXPECT_EQ(found("bravo"), (Places{{zip, "three.img"}, {zip, "two.img"}}));

    // A mask that picks the archive but none of its members.
    add({"--archives", "--mask=*.zip"});
    EXPECT_EQ(found("bravo"), Places{});
    EXPECT_EQ(found("plain"), (Places{{root + "/p.img", ""}}));  // not selected: kept
    add({"--archives", Mask});
    EXPECT_EQ(found("bravo"), (Places{{zip, "three.img"}, {zip, "two.img"}}));

    add({Mask});
    EXPECT_EQ(found("bravo"), Places{});
    add({"--archives", Mask});
    EXPECT_EQ(found("bravo").size(), 2u);

    const ProcessResult forget = RunCatalogue({catalogue, "forget", zip});
    EXPECT_TRUE(forget.ExitedWith(0)) << forget.err;
    EXPECT_EQ(found("bravo"), Places{});
    add({"--archives", Mask});
    EXPECT_EQ(found("bravo").size(), 2u);
    std::filesystem::remove(zip);
    add({"--archives", Mask});
    EXPECT_EQ(found("bravo"), Places{});
    const ProcessResult duplicates = RunCatalogue({catalogue, "duplicates"});
    EXPECT_TRUE(duplicates.ExitedWith(0)) << duplicates.err;
    EXPECT_EQ(duplicates.out, "");
    const ProcessResult list = RunCatalogue({catalogue, "list"});
    EXPECT_EQ(SplitFields(SplitLines(list.out).at(0), '\t').at(3), "1 files");
}

// A member that cannot be read is reported as the lister reports it (exit 1, the run goes
// on); so is an archive cut short, whose members before the cut are recorded. Neither is
// passed by as unchanged: each add reads them again and says so again.
TEST(CatalogueArchives, MemberErrorsAreReportedAsTheListerReportsThem) {
    TempDir temp;
    const std::string root = RealPath(temp.MakeDir("banks"));
    const std::string catalogue = "--catalogue=" + (temp / "catalogue.sqlite");
    PutFile(root + "/h.zip", WriteArchive({"zip", "", "zip:encryption=zipcrypt", "secret"},
                                          {{"one.img", BankBytes({{"SECRET"}})}}));
    // Bytes gzip cannot shrink, so that a cut in the middle falls inside the second member.
    std::string noise(200000, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    const std::string whole = WriteArchive(
        {"pax", "gzip", "", ""}, {{"first.img", BankBytes({{"FIRST"}})}, {"noise.img", noise}});
    PutFile(root + "/cut.tar.gz", whole.substr(0, whole.size() / 2));
    PutFile(root + "/p.img", BankBytes({{"PLAIN"}}));

    const ProcessResult listed = RunProcess(NAMETABLES_LIST_EXE, {"--archives", Mask, root});
    ASSERT_TRUE(listed.ExitedWith(1));
    std::string expectedErr = listed.err;
    for (std::size_t at = 0; (at = expectedErr.find("nametables-list: ", at)) != std::string::npos;)
        expectedErr.replace(at, 17, "nametables-catalogue: ");
    EXPECT_NE(expectedErr.find("'" + root + "/h.zip': 'one.img': encrypted\n"), std::string::npos)
        << expectedErr;
    EXPECT_NE(expectedErr.find("'" + root + "/cut.tar.gz': "), std::string::npos) << expectedErr;

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const ProcessResult add = RunCatalogue({catalogue, "add", "--archives", Mask, root});
        EXPECT_TRUE(add.ExitedWith(1));
        EXPECT_EQ(add.err, expectedErr);
        const std::string name = catalogue.substr(12);
        EXPECT_EQ(FoundPlaces(name, "first"),
                  (std::vector<Place>{{root + "/cut.tar.gz", "first.img"}}));
        EXPECT_EQ(FoundPlaces(name, "plain"), (std::vector<Place>{{root + "/p.img", ""}}));
    }
}

// Runs `sql` on the SQLite file at `file`.
void ExecuteSql(const std::string& file, const char* sql) {
    Database db(file, SQLITE_OPEN_READWRITE, 1000);
    db.Execute(sql);
}

// A catalogue of the first version (no members) is searched as it is, never changed by a
// search, and brought up to this version in place by the next add, its records kept.
TEST(CatalogueArchives, CatalogueOfTheFirstVersionIsReadAndUpgradedByAnAdd) {
    TempDir temp;
    const std::string root = RealPath(temp.MakeDir("banks"));
    const std::string file = temp / "catalogue.sqlite";
    const std::string catalogue = "--catalogue=" + file;
    PutFile(root + "/p.img", BankBytes({{"PLAIN"}}));
    PutFile(root + "/copy.img", BankBytes({{"PLAIN"}}));
    ASSERT_TRUE(RunCatalogue({catalogue, "add", root}).ExitedWith(0));
    // What the first version wrote: the same tables without what the second added.
    ExecuteSql(file,
               "DROP TABLE members; ALTER TABLE files DROP COLUMN archive; "
               "ALTER TABLE files DROP COLUMN mask; PRAGMA user_version = 1; VACUUM");
    const std::string firstVersion = ReadFileBytes(file);

    const ProcessResult find = RunCatalogue({catalogue, "--format=csv", "find", "plain"});
    EXPECT_TRUE(find.ExitedWith(0)) << find.err;
    EXPECT_EQ(find.out.substr(0, find.out.find('\n') + 1),
              "path,system,slot,name,volume,mounted\r\n");
    EXPECT_EQ(SplitLines(find.out).size(), 3u);
    const ProcessResult duplicates = RunCatalogue({catalogue, "duplicates"});
    EXPECT_EQ(duplicates.out, root + "/copy.img\n" + root + "/p.img\n");
    const ProcessResult list = RunCatalogue({catalogue, "list"});
    EXPECT_EQ(SplitFields(SplitLines(list.out).at(0), '\t').at(3), "2 files");
    EXPECT_EQ(ReadFileBytes(file), firstVersion);

    PutFile(root + "/a.zip", Zip({{"one.img", BankBytes({{"ALPHA"}})}}));
    const ProcessResult add = RunCatalogue({catalogue, "add", "--archives", Mask, root});
    EXPECT_TRUE(add.ExitedWith(0)) << add.err;
    EXPECT_EQ(Database(file, SQLITE_OPEN_READONLY, 1000).QueryInteger("PRAGMA user_version"), 2);
    EXPECT_EQ(FoundPlaces(file, "alpha"), (std::vector<Place>{{root + "/a.zip", "one.img"}}));
    EXPECT_EQ(FoundPlaces(file, "plain"),
              (std::vector<Place>{{root + "/copy.img", ""}, {root + "/p.img", ""}}));
}

// An unchanged archive is not opened again: run as a user who cannot read it, an add
// passes it by and its members stay; once it changes, the add tries it, reports it
// (exit 1) and keeps what was recorded.
TEST(CatalogueArchives, UnchangedArchiveIsNotOpenedAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    TempDir temp;
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    const std::string banks = temp.MakeDir("banks");
    ASSERT_EQ(::chmod(banks.c_str(), 0755), 0);
    const std::string locked = banks + "/locked.zip";
    PutFile(locked, Zip({{"inner/secret.img", BankBytes({{"SECRET"}})}}));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::string place = temp.MakeDir("place");
    const std::string catalogue = place + "/catalogue.sqlite";
    ASSERT_TRUE(
        RunCatalogue({"--catalogue=" + catalogue, "add", "--archives", banks}).ExitedWith(0));
    ASSERT_EQ(::chown(place.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(catalogue.c_str(), 65534, 65534), 0);

    ProcessSetup asNobody;
    asNobody.environment = {"HOME=" + place, "TMPDIR=" + place};
    const auto runAsNobody = [&](std::vector<std::string> args) {
        std::vector<std::string> all = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                        NAMETABLES_CATALOGUE_EXE, "--catalogue=" + catalogue};
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess("setpriv", all, asNobody);
    };
    const ProcessResult unchanged = runAsNobody({"add", "--archives", banks});
    EXPECT_TRUE(unchanged.ExitedWith(0)) << unchanged.err;
    EXPECT_EQ(unchanged.err, "");

    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, locked.c_str(), now, 0), 0);
    const ProcessResult changed = runAsNobody({"add", "--archives", banks});
    EXPECT_TRUE(changed.ExitedWith(1));
    EXPECT_EQ(changed.err, "nametables-catalogue: '" + locked + "': Permission denied\n");
    const ProcessResult kept = runAsNobody({"find", "secret"});
    EXPECT_TRUE(kept.ExitedWith(0)) << kept.err;
    EXPECT_EQ(kept.out, RealPath(locked) + " :: inner/secret.img\tA\t1\tSECRET  \n");
}

}  // namespace
}  // namespace nametables::testing
