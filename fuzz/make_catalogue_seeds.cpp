// Writes the seed inputs of fuzz_catalogue_file into a directory: catalogues as
// nametables-catalogue makes them (an empty one, one that `add` filled from a tree of two data
// files with the same tables), each also rewritten with pages of 512 bytes ("small-": a few
// KiB the fuzzer mutates far faster than pages of 64 KiB), and from the small one the files
// a catalogue must be told from or refused: one cut short, one of a newer version, one left
// in write-ahead-log mode, one without its table of names, a text file, a database of
// another program. The small ones are the checked-in corpus.
//
// Usage: make_catalogue_seeds DIRECTORY
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TableBytes.h"
#include "TempDir.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/RunCatalogue.h"
#include "platform/core/Error.h"

namespace {

using nametables::testing::ByteBuilder;

struct Failure {
    std::string what;
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure{"cannot write " + path};
}

// Runs `sql` on the database at `path` with SQLite alone, as another program would.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close(db);
    if (result != SQLITE_OK) throw Failure{path + ": " + message};
}

// The catalogue at `path` opens for reading: a seed meant to be one is one.
void CheckOpens(const std::string& path) {
    try {
        nametables::OpenCatalogueForReading(path);
    } catch (const nametables::Error& error) {
        throw Failure{std::string("not a catalogue: ") + error.what()};
    }
}

void Copy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void WriteSeeds(const std::string& directory) {
    const nametables::testing::TempDir work;
    const std::string tree = work.MakeDir("tree");
    // Two files with the same tables in different places: a find finds both, and they are
    // duplicates.
    WriteBytes(tree + "/one.img",
               ByteBuilder().Filler(100).FullTable("ONE").WordTable({"bank", "strings"}).String());
    WriteBytes(tree + "/two.img", ByteBuilder().FullTable("ONE").WordTable({"bank", "strings"}).String());

    const auto at = [&](const char* name) { return directory + "/" + name; };
    {
        const std::string empty = work / "empty.sqlite";
        nametables::OpenCatalogueForWriting(empty);
        Copy(empty, at("empty.sqlite"));
    }
    {
        const std::string filled = work / "two-files.sqlite";
        const std::string option = "--catalogue=" + filled;
        std::vector<std::string> args = {"nametables-catalogue", option, "add", "-r", tree};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (nametables::CatalogueMain(static_cast<int>(args.size()), argv.data()) != 0)
            throw Failure{"add failed"};
        Copy(filled, at("two-files.sqlite"));
    }
    for (const char* name : {"empty.sqlite", "two-files.sqlite"}) {
        const std::string small = at("small-") + name;
        Copy(at(name), small);
        Sql(small, "PRAGMA page_size = 512; VACUUM");
        CheckOpens(small);
    }

    const std::string small = ReadBytes(at("small-two-files.sqlite"));
    WriteBytes(at("small-cut-short.sqlite"), small.substr(0, small.size() / 2));
    std::string newer = small;
    newer[60] = newer[61] = newer[62] = 0;  // the user version, four bytes big endian
    newer[63] = 99;
    WriteBytes(at("small-newer.sqlite"), newer);
    Copy(at("small-two-files.sqlite"), at("small-logged.sqlite"));
    Sql(at("small-logged.sqlite"), "PRAGMA journal_mode = WAL");
    CheckOpens(at("small-logged.sqlite"));
    Copy(at("small-two-files.sqlite"), at("small-no-names.sqlite"));
    Sql(at("small-no-names.sqlite"), "DROP TABLE name_chunks");

    WriteBytes(at("text.csv"), "path,system,slot,name\r\n/disks/a.img,A,1,ONE\r\n");
    const std::string other = work / "other.sqlite";
    Sql(other,
        "PRAGMA page_size = 512; CREATE TABLE volumes(id INTEGER PRIMARY KEY, key BLOB); "
        "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); "
        "INSERT INTO notes(body) VALUES('the tables of a disk')");
    Copy(other, at("small-other-program.sqlite"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        WriteSeeds(argv[1]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "make_catalogue_seeds: %s\n", failure.what.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_catalogue_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
