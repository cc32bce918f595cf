// Writes arbitrary bytes as a data file under a name of arbitrary bytes, adds it to a new
// catalogue as `add` does (the walk reads and scans it, the catalogue records its tables),
// and checks that the catalogue gives back what a scan of the same bytes finds: `find "*"`
// gives, at the file's path inside its volume, exactly the names "*" matches in the scan's
// tables, table by table and slot by slot. Added again unchanged, the file is skipped and
// its names stay; once it is removed and its directory added, its names are gone. Nothing is
// left beside the catalogue after its add (its write-ahead log folded back in).
// The machine is a test's: one mount, the fuzzer's directory, so no mount table is read.
// Input: the file's name (a length byte, then its bytes; a name no file can have, or a
// hidden one, becomes "data.img"), then the file's bytes.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "FakeVolumes.h"
#include "FuzzInput.h"
#include "TempDir.h"
#include "catalogue/AddWalk.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/FindNames.h"
#include "cli/Operands.h"
#include "contents/ScanContents.h"
#include "platform/core/Error.h"

namespace {

using nametables::fuzz::Check;

constexpr const char* Target = "fuzz_catalogue_add";

using Name = std::tuple<int, int, std::string>;  // system, slot, name

struct Place {
    nametables::testing::TempDir directory;  // under $TMPDIR (fuzz/run points it at tmpfs)
    std::string root;                        // its path, links resolved, as a mount shows it
    std::string tree;                        // the folder the data file is written in
    std::string emptyCatalogue;              // the bytes of a catalogue just made, in
                                             // pages of 4 KiB: what is recorded, and how,
                                             // is the same, and each input's pages cost
                                             // a sixteenth

    Place() {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(directory.Path().c_str(), nullptr),
                                                              &std::free);
        Check(resolved != nullptr, Target, "no temporary directory");
        root = resolved.get();
        tree = directory.MakeDir("tree");
        const std::string made = directory / "made.sqlite";
        nametables::OpenCatalogueForWriting(made)->Execute("PRAGMA page_size = 4096; VACUUM");
        emptyCatalogue = nametables::testing::ReadFileBytes(made);
        std::filesystem::remove(made);
    }
};

std::string FileName(std::string name) {
    const bool usable = !name.empty() && !name.starts_with('.') &&
                        name.find_first_of(std::string("/\0", 2)) == std::string::npos;
    return usable ? name : "data.img";
}

// What find "*" gives, each match checked to lie in the file at `inside`.
std::vector<Name> Found(nametables::Database& db, const std::string& inside) {
    std::vector<Name> found;
    for (nametables::NameMatch& match : nametables::FindNames(db, {nametables::NamePattern("*")})) {
        Check(match.inside == inside, Target, "a name found in another file");
        found.emplace_back(match.system, match.slot, std::move(match.name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Place place;
    nametables::fuzz::FuzzInput input(data, size);
    const std::string name = FileName(input.Short());
    const std::string bytes = input.Rest();

    // What a scan of the bytes gives, as find "*" shows it.
    const nametables::FileContents contents = nametables::ScanBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const nametables::NamePattern every("*");
    std::vector<Name> expected;
    for (std::size_t k = 0; k < contents.size(); ++k) {
        for (std::size_t j = 0; j < nametables::NamesPerTable; ++j) {
            const std::string_view text = contents[k][j];
            if (every.Matches(text)) expected.emplace_back(static_cast<int>(k), static_cast<int>(j), text);
        }
    }
    std::sort(expected.begin(), expected.end());

    nametables::FakeVolumes machine;
    machine.mounts = {nametables::MountEntry{place.root, "tmpfs", "/", "fuzzed"}};
    const std::string file = place.directory.Write("tree/" + name, bytes);
    const std::string inside = "/tree/" + name;
    const std::string catalogue = place.directory.Write("catalogue.sqlite", place.emptyCatalogue);
    {
        const std::unique_ptr<nametables::Database> db = nametables::OpenCatalogueForWriting(catalogue);
        nametables::AddCounts counts;
        const auto add = [&](const std::string& operand) {
            counts = {};
            nametables::WalkOptions walk;
            walk.mask = "*";
            nametables::AddToCatalogue(
                *db, machine, nametables::OperandsOf({operand}), walk,
                [](const nametables::Error&) { Check(false, Target, "a problem adding a plain file"); },
                [&](const nametables::AddCounts& now, const std::string&) { counts = now; });
        };

        add(file);
        Check(counts.read == 1 && counts.skipped == 0, Target, "the file was not read");
        Check(Found(*db, inside) == expected, Target, "the names found are not the names scanned");

        add(file);
        Check(counts.read == 0 && counts.skipped == 1, Target, "an unchanged file was read again");
        Check(Found(*db, inside) == expected, Target, "the names of an unchanged file changed");

        std::filesystem::remove(file);
        add(place.tree);
        Check(Found(*db, inside).empty(), Target, "the names of a removed file stayed");
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(place.directory.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    Check(left == std::vector<std::string>{"catalogue.sqlite", "tree"}, Target,
          "a file left beside the catalogue");
    std::filesystem::remove(catalogue);
    return 0;
}
