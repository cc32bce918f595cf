// nametables-list --archives through real processes: every kind of archive made here, the
// records and messages of their members in each format, bombs, cut archives and names that
// are no paths to open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "BombArchives.h"
#include "ListerFixture.h"
#include "PseudoTerminal.h"
#include "RecordParsers.h"
#include "listing/FileRecord.h"

namespace nametables::testing {
namespace {

std::string BetaBytes() { return ByteBuilder().Filler(300).FullTable("BETA").Filler(200).String(); }
std::string NoTableBytes() { return ByteBuilder().Filler(700).String(); }

// The record of a member holding BetaBytes, and of one holding no table.
std::string BetaMemberRecord(std::string_view caption) {
    return ListerFixture::BetaRecord("Content of  " + std::string(caption));
}
std::string EmptyRecord(std::string_view caption) {
    return CrLf({"Content of  " + std::string(caption), "", ""});
}

// A table in a folder, a text file the mask leaves out, a file without tables.
const std::vector<ArchivedFile> Members = {
    {"banks/", "", true},
    {"banks/beta.img", BetaBytes(), false},
    {"readme.txt", BetaBytes(), false},
    {"empty.img", NoTableBytes(), false},
};
constexpr std::string_view ArchiveMask = "--mask=*.img;*.zip;*.gz;*.cpio;*.7z;*.iso;*.lzh";

ProcessResult List(const std::vector<std::string>& args) { return RunProcess(ListerExe, args); }

TEST(ListerArchives, EachKindOfArchiveListsItsMembersInPlaceOfItself) {
    TempDir temp;
    const std::string dir = temp.MakeDir("kinds");
    const auto write = [&](const std::string& name, const ArchiveKind& kind) {
        temp.Write("kinds/" + name, WriteArchive(kind, Members));
    };
    write("a.zip", {"zip", "", "", ""});
    write("b.tar.gz", {"pax", "gzip", "", ""});
    write("c.cpio", {"cpio", "", "", ""});
    write("d.7z", {"7zip", "", "", ""});
    write("e.iso", {"iso9660", "", "iso9660:rockridge", ""});
    temp.Write("kinds/f.lzh", WriteLhaArchive({Members[1], Members[2], Members[3]}));
    temp.Write("kinds/g.img.gz", WriteArchive({"raw", "gzip", "", ""}, {Members[1]}));
    write("h.zip", {"zip", "", "zip:encryption=zipcrypt", "secret"});
    temp.Write("kinds/plain.img", BetaBytes());

    const ProcessResult result = List({"--archives", std::string(ArchiveMask), dir});
    std::string expected;
    for (const std::string archive : {"a.zip", "b.tar.gz", "c.cpio", "d.7z", "e.iso", "f.lzh"}) {
        expected += BetaMemberRecord(archive + " :: banks/beta.img");
        expected += EmptyRecord(archive + " :: empty.img");
    }
    expected += BetaMemberRecord("g.img.gz :: g.img");
    expected += ListerFixture::BetaRecord("Content of  plain.img");
    EXPECT_EQ(result.out, expected);
    // The passphrase is nobody's to guess: each member is reported, the walk goes on.
    EXPECT_EQ(result.err, "nametables-list: '" + dir + "/h.zip': 'banks/beta.img': encrypted\n"
                          "nametables-list: '" + dir + "/h.zip': 'empty.img': encrypted\n");
    EXPECT_TRUE(result.ExitedWith(1));
}

// Without --archives an archive is one more data file: its own record, as before.
TEST(ListerArchives, WithoutTheOptionArchivesAreScannedAsDataFiles) {
    TempDir temp;
    const std::string dir = temp.MakeDir("plain");
    // Stored, so that the member's table lies in the zip's own bytes.
    const std::string zip = WriteArchive({"zip", "", "zip:compression=store", ""}, Members);
    temp.Write("plain/a.zip", zip);
    temp.Write("plain/b.tar.gz", WriteArchive({"pax", "gzip", "", ""}, Members));

    const ProcessResult result = List({dir});
    std::string expected;
    for (const std::string name : {"a.zip", "b.tar.gz"}) {
        const std::string bytes = ReadFileBytes(dir + "/" + name);
        WriteFileRecord(expected, name,
                        ScanBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size())));
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_NE(result.out.find("BETA--01"), std::string::npos);  // the stored member's table
    EXPECT_TRUE(result.ExitedWith(0));
}

// CSV gains a member column and JSON Lines a member key (with its bytes in base64 when they
// are no UTF-8); a file read as itself has an empty member, and no key.
TEST(ListerArchives, CsvAndJsonLinesNameTheMember) {
    TempDir temp;
    const std::string dir = temp.MakeDir("forms");
    temp.Write("forms/a.zip", WriteArchive({"zip", "", "", ""},
                                           {{"one.img", BetaBytes(), false},
                                            {"lat\xE9.img", NoTableBytes(), false}}));
    temp.Write("forms/plain.img", BetaBytes());

    const ProcessResult csv = List({"--archives", "--format=csv", dir});
    EXPECT_TRUE(csv.ExitedWith(0)) << csv.err;
    const auto rows = ParseCsv(csv.out);
    ASSERT_EQ(rows.size(), 1u + 32 + 1 + 32);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"path", "member", "system", "slot", "name"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{dir + "/a.zip", "one.img", "A", "1", "BETA--01"}));
    EXPECT_EQ(rows[33], (std::vector<std::string>{dir + "/a.zip", "lat\xE9.img", "", "", ""}));
    EXPECT_EQ(rows[34], (std::vector<std::string>{dir + "/plain.img", "", "A", "1", "BETA--01"}));

    const ProcessResult jsonl = List({"--archives", "--format=jsonl", dir});
    EXPECT_TRUE(jsonl.ExitedWith(0)) << jsonl.err;
    std::vector<JsonValue> objects;
    for (std::size_t at = 0; at < jsonl.out.size();) {
        const std::size_t end = jsonl.out.find('\n', at);
        objects.push_back(JsonReader::Parse(std::string_view(jsonl.out).substr(at, end - at)));
        at = end + 1;
    }
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].Find("path")->string, dir + "/a.zip");
    EXPECT_EQ(objects[0].Find("member")->string, "one.img");
    EXPECT_EQ(objects[0].Find("tables")->items.size(), 1u);
    EXPECT_EQ(objects[1].Find("member")->string, "lat\xEF\xBF\xBD.img");
    EXPECT_EQ(DecodeBase64(objects[1].Find("member_base64")->string), "lat\xE9.img");
    EXPECT_EQ(objects[2].Find("path")->string, dir + "/plain.img");
    EXPECT_EQ(objects[2].Find("member"), nullptr);
}

// A member of gigabytes of zeros in a megabyte: a zip's directory leads past it, a tar.gz
// would have to inflate it and is given up, its members before it kept, the walk going on.
TEST(ListerArchives, BombsArePassedInAZipAndGiveUpATarGz) {
    constexpr std::uint64_t Zeros = 1536ull << 20;
    TempDir temp;
    const std::string dir = temp.MakeDir("bombs");
    temp.Write("bombs/a.zip", WriteZip({{"one.img", BetaBytes(), 0},
                                        {"bomb.img", "", Zeros},
                                        {"two.img", BetaBytes(), 0}}));
    temp.Write("bombs/b.tar.gz", WriteBombTarGz({{"one.img", BetaBytes(), false}}, "bomb.img",
                                                Zeros, {{"two.img", BetaBytes(), false}}));
    temp.Write("bombs/c.img", BetaBytes());

    const ProcessResult result = List({"--archives", dir});
    EXPECT_EQ(result.out, BetaMemberRecord("a.zip :: one.img") + EmptyRecord("a.zip :: bomb.img") +
                              BetaMemberRecord("a.zip :: two.img") +
                              BetaMemberRecord("b.tar.gz :: one.img") +
                              EmptyRecord("b.tar.gz :: bomb.img") +
                              ListerFixture::BetaRecord("Content of  c.img"));
    EXPECT_EQ(result.err, "nametables-list: '" + dir + "/b.tar.gz': too much data to skip\n");
    EXPECT_TRUE(result.ExitedWith(1));
}

// A cut tar.gz and a cut zip are reported as damaged; what came before the cut is kept and
// the next file is read.
TEST(ListerArchives, CutArchiveIsReportedAndTheWalkGoesOn) {
    TempDir temp;
    const std::string dir = temp.MakeDir("cut");
    // The second member does not compress, so that the cut falls well after the first and
    // past what recognising the formats reads ahead (48 KiB).
    std::string noise(100000, '\0');
    std::uint32_t state = 1;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    const std::vector<ArchivedFile> members = {{"one.img", BetaBytes(), false},
                                               {"two.img", noise, false}};
    const std::string tarGz = WriteArchive({"pax", "gzip", "", ""}, members);
    const std::string zip = WriteArchive({"zip", "", "zip:compression=store", ""}, members);
    temp.Write("cut/a.tar.gz", tarGz.substr(0, tarGz.size() - 40));
    temp.Write("cut/b.zip", zip.substr(0, zip.size() - 20000));
    temp.Write("cut/c.img", BetaBytes());

    const ProcessResult result = List({"--archives", "--format=jsonl", dir});
    EXPECT_TRUE(result.ExitedWith(1));
    const std::string aPath = "'" + dir + "/a.tar.gz': ";
    const std::string bPath = "'" + dir + "/b.zip': ";
    EXPECT_NE(result.err.find("nametables-list: " + aPath), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nametables-list: " + bPath), std::string::npos) << result.err;
    // Each archive's first member is listed, and the file after them.
    for (const std::string archive : {"a.tar.gz", "b.zip"}) {
        EXPECT_NE(result.out.find("{\"path\": \"" + dir + "/" + archive +
                                  "\", \"member\": \"one.img\", \"tables\": [["),
                  std::string::npos)
            << archive << "\n" << result.out;
    }
    EXPECT_NE(result.out.find("{\"path\": \"" + dir + "/c.img\", \"tables\": [["),
              std::string::npos);
}

// Member names are written, never opened: "../" and absolute names create nothing, and a
// control byte reaches a terminal as "?" as a file name's does.
TEST(ListerArchives, MemberNamesAreWrittenNeverOpened) {
    TempDir temp;
    const std::string work = temp.MakeDir("work/inside");
    const std::string tar = temp.Write(
        "work/inside/names.tar",
        WriteArchive({"pax", "", "", ""}, {{"../up.img", BetaBytes(), false},
                                           {"/tmp/abs.img", NoTableBytes(), false},
                                           {"ctl\x1B[2J.img", NoTableBytes(), false}}));
    ProcessSetup setup;
    setup.workingDirectory = work;
    const ProcessResult piped = RunProcess(ListerExe, {"--archives", "names.tar"}, setup);
    EXPECT_TRUE(piped.ExitedWith(0)) << piped.err;
    EXPECT_EQ(piped.out, BetaMemberRecord("names.tar :: ../up.img") +
                             EmptyRecord("names.tar :: /tmp/abs.img") +
                             EmptyRecord("names.tar :: ctl\x1B[2J.img"));
    EXPECT_FALSE(std::filesystem::exists(temp / "work/up.img"));

    const PseudoTerminal terminal;
    const std::string expected = BetaMemberRecord("names.tar :: ../up.img") +
                                 EmptyRecord("names.tar :: /tmp/abs.img") +
                                 EmptyRecord("names.tar :: ctl?[2J.img");
    const ProcessResult shown =
        RunProcess(ListerExe, {"--archives", "-o", terminal.Name(), "names.tar"}, setup);
    EXPECT_TRUE(shown.ExitedWith(0)) << shown.err;
    EXPECT_EQ(terminal.Read(expected.size()), expected);
    (void)tar;
}

// libarchive, and with it libxml2, ICU and the compressors, costs every process that loads
// it milliseconds of start: a run over data files alone never loads it, a run that meets an
// archive does. The dynamic loader says which libraries it starts (LD_DEBUG).
TEST(ListerArchives, LibarchiveIsLoadedOnlyOnceAFileLooksLikeAnArchive) {
    TempDir temp;
    const std::string plain = temp.MakeDir("plain");
    temp.Write("plain/beta.img", BetaBytes());
    // Octal digits where a tar header keeps its checksum, which does not add up.
    std::string digits = ByteBuilder().Filler(600).FullTable("DIGITS").String();
    digits.replace(148, 8, "0012345 ");
    temp.Write("plain/digits.img", digits);
    const std::string mixed = temp.MakeDir("mixed");
    temp.Write("mixed/beta.img", BetaBytes());
    temp.Write("mixed/a.zip", WriteArchive({"zip", "", "", ""}, Members));

    ProcessSetup setup;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        setup.environment.emplace_back(*variable);
    }
    setup.environment.emplace_back("LD_DEBUG=libs");
    const ProcessResult plainRun =
        RunProcess(ListerExe, {"--archives", std::string(ArchiveMask), plain}, setup);
    EXPECT_TRUE(plainRun.ExitedWith(0));
    EXPECT_EQ(plainRun.err.find("libarchive.so"), std::string::npos);
    EXPECT_NE(plainRun.out.find("Content of  digits.img"), std::string::npos);

    const ProcessResult mixedRun =
        RunProcess(ListerExe, {"--archives", std::string(ArchiveMask), mixed}, setup);
    EXPECT_TRUE(mixedRun.ExitedWith(0));
    EXPECT_NE(mixedRun.err.find("libarchive.so"), std::string::npos);
    EXPECT_NE(mixedRun.out.find("Content of  a.zip :: banks/beta.img"), std::string::npos);
}

}  // namespace
}  // namespace nametables::testing
