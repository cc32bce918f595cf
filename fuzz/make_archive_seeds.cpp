// Writes the seed inputs of fuzz_archive into a directory: small archives of every kind the
// reader takes (zip stored and deflated, an encrypted zip, tar plain and compressed, cpio,
// 7z, iso9660, lha, single compressed files), each holding a data file with a table, a
// folder and a second file.
//
// Usage: make_archive_seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "TableBytes.h"

namespace {

using nametables::testing::ArchivedFile;
using nametables::testing::ArchiveKind;
using nametables::testing::ByteBuilder;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const std::vector<ArchivedFile> files = {
        {"banks/", "", true},
        {"banks/one.img", ByteBuilder().Filler(200).FullTable("ONE").Filler(40).String(), false},
        {"two.img", ByteBuilder().FullTable("TWO").String(), false},
    };
    struct Seed {
        std::string name;
        ArchiveKind kind;
    };
    const std::vector<Seed> seeds = {
        {"deflated.zip", {"zip", "", "", ""}},
        {"stored.zip", {"zip", "", "zip:compression=store", ""}},
        {"locked.zip", {"zip", "", "zip:encryption=zipcrypt", "secret"}},
        {"plain.tar", {"pax", "", "", ""}},
        {"tar.gz", {"ustar", "gzip", "", ""}},
        {"tar.bz2", {"gnutar", "bzip2", "", ""}},
        {"tar.xz", {"pax", "xz", "", ""}},
        {"tar.zst", {"pax", "zstd", "", ""}},
        {"odc.cpio", {"cpio", "", "", ""}},
        {"newc.cpio", {"newc", "", "", ""}},
        {"archive.7z", {"7zip", "", "", ""}},
        {"stored.7z", {"7zip", "", "7zip:compression=store", ""}},
        {"disc.iso", {"iso9660", "", "", ""}},
    };
    bool failed = false;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_archive_seeds: cannot write %s/%s\n", directory.c_str(),
                         name.c_str());
            failed = true;
        }
    };
    for (const Seed& seed : seeds) write(seed.name, nametables::testing::WriteArchive(seed.kind, files));
    write("stored.lzh", nametables::testing::WriteLhaArchive({files[1], files[2]}));
    for (const std::string filter : {"gzip", "bzip2", "xz", "zstd"}) {
        write("single." + filter,
              nametables::testing::WriteArchive(ArchiveKind{"raw", filter, "", ""}, {files[1]}));
    }
    return failed ? 1 : 0;
}
