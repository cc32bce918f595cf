// Writes arbitrary bytes as a catalogue file and opens it as find, list and duplicates open
// it (for reading) and as add opens it (for writing), then reads it as they do. Every input
// must give: no crash; a refusal is an Error that names the file, with a reason, on one
// line; the file's bytes as they were after every open that failed and after every reading;
// a file opened for writing still opens for reading afterwards; nothing left beside the file
// (no -wal, -shm or -journal file, no temporary catalogue).
// SQLite's heap is capped, so a damaged file cannot hold more than a few MiB.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeVolumes.h"
#include "FuzzInput.h"
#include "TempDir.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/Duplicates.h"
#include "catalogue/FindNames.h"
#include "catalogue/RecordedVolumes.h"
#include "contents/FileContents.h"
#include "platform/core/Error.h"

namespace {

using nametables::Database;
using nametables::Error;
using nametables::fuzz::Check;

constexpr const char* Target = "fuzz_catalogue_file";

// A directory of this process's own, under $TMPDIR (fuzz/run points it at tmpfs).
const nametables::testing::TempDir& Directory() {
    static const nametables::testing::TempDir directory;
    return directory;
}

// The names in the directory: the catalogue's alone after every open has closed.
std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Directory().Path()))
        names.push_back(entry.path().filename().string());
    return names;
}

void CheckRefusal(const Error& error, const std::string& file) {
    Check(error.Path() == file, Target, "a refusal names another file");
    Check(!error.Reason().empty(), Target, "a refusal without a reason");
    Check(nametables::fuzz::OneLine(error.what()), Target, "a refusal of more than one line");
}

void CheckNothingBeside() {
    const std::vector<std::string> entries = Entries();
    Check(entries.size() == 1 && entries.front() == "catalogue.sqlite", Target,
          "a file left beside the catalogue");
}

void CheckLeftAlone(const std::string& file, const std::string& bytes, const char* what) {
    Check(nametables::testing::ReadFileBytes(file) == bytes, Target, what);
    CheckNothingBeside();
}

// What the reading commands do once the catalogue is open.
void Find(Database& db) {
    const std::vector<nametables::NamePattern> patterns = {nametables::NamePattern("*"),
                                                           nametables::NamePattern("b?n")};
    for (const nametables::NameMatch& match : nametables::FindNames(db, patterns)) {
        Check(match.system >= 0 && match.system < static_cast<int>(nametables::TablesPerFile), Target,
              "a match in no system");
        Check(match.slot >= 0 && match.slot < static_cast<int>(nametables::NamesPerTable), Target,
              "a match in no slot");
        Check(match.name.size() <= nametables::NameWidth, Target, "a match longer than a name");
    }
}

void Duplicates(Database& db) {
    for (const auto& group : nametables::FindDuplicates(db))
        Check(group.size() >= 2, Target, "a group of duplicates of one file");
}

void Volumes(Database& db) {
    nametables::FakeVolumes machine;
    nametables::VolumeMap mounts(machine);
    const nametables::RecordedVolumes volumes(db, mounts);
    for (const auto& [id, volume] : volumes.All()) Check(volumes.Of(id).id == id, Target, "a volume under another id");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A damaged file can claim any size; what SQLite holds for it stays small.
    static const bool limited = sqlite3_hard_heap_limit64(16 << 20) >= 0;
    (void)limited;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = Directory().Write("catalogue.sqlite", bytes);

    // The reading commands' open, then what each of them reads; a reading that fails ends
    // its own transaction, as the end of its run would.
    try {
        std::unique_ptr<Database> db = nametables::OpenCatalogueForReading(file);
        Check(db != nullptr, Target, "a catalogue file there taken for none");
        for (const auto reading : {Find, Duplicates, Volumes}) {
            try {
                reading(*db);
            } catch (const Error& error) {
                CheckRefusal(error, file);
                sqlite3_exec(db->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        db.reset();
        CheckLeftAlone(file, bytes, "a catalogue opened for reading was changed");
    } catch (const Error& error) {
        CheckRefusal(error, file);
        CheckLeftAlone(file, bytes, "a catalogue refused for reading was changed");
    }

    bool opened = false;
    try {
        nametables::OpenCatalogueForWriting(file);
        opened = true;
    } catch (const Error& error) {
        CheckRefusal(error, file);
        CheckLeftAlone(file, bytes, "a catalogue refused for writing was changed");
    }
    if (opened) {
        // Taken for writing, it may be brought up to this version's schema: it is still a
        // catalogue, and one file.
        CheckNothingBeside();
        try {
            Check(nametables::OpenCatalogueForReading(file) != nullptr, Target,
                  "a catalogue opened for writing is gone");
        } catch (const Error&) {
            Check(false, Target, "a catalogue opened for writing no longer opens");
        }
        CheckNothingBeside();
    }
    return 0;
}
