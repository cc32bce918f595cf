/*
 * Builds a scratch data directory of table files and holds, as CR LF text, the exact records the
 * lister must write for each file. The constructor writes every file through TempDir and
 * ByteBuilder, so Data() and DataFile() name real files only while the fixture lives. The record
 * builders are static and need no instance, so tests can compose expected output freely. RunLister
 * and DirectoryEntries let tests run the program and check which files it left behind.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "RunProcess.h"
#include "TableBytes.h"
#include "TempDir.h"

namespace nametables::testing {

// Comes from a macro the build must define; without it this header does not compile.
inline const std::string ListerExe = NAMETABLES_LIST_EXE;

// Lines joined with CR LF, each ending in it.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
    // Each line gets its own terminator, so {"a", ""} gives "a\r\n\r\n" and an empty list gives an
    // empty string.
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A data directory with files of 0, 1 and 2 tables, and the records the lister must write
// for them, written out by hand:
//
//   data/Alpha.img      no table
//   data/beta.img       one table, names BETA--01..BETA--32
//   data/gamma.dat      two tables, GAMMA101.. and GAMMA201..
//   data/notes.txt      no table
//   data/z\xE9ro.img    no table; the name is Latin-1, not UTF-8
//   data/.hidden.img    one table, but hidden: never listed from the directory
//   data/sub/inner.img  one table, INNER-01..; sub is a directory, not a file of data/
class ListerFixture {
public:
    // data_ is initialised from temp_, which works only because temp_ is declared first; swapping
    // the two fields would call MakeDir on an unconstructed TempDir.
    ListerFixture() : data_(temp_.MakeDir("data")) {
        temp_.Write("data/Alpha.img", ByteBuilder().Filler(500).String());
        temp_.Write("data/beta.img",
                    ByteBuilder().Filler(300).FullTable("BETA").Filler(200).String());
        temp_.Write("data/gamma.dat", ByteBuilder()
                                          .Filler(1000)
                                          .FullTable("GAMMA1")
                                          .Filler(50)
                                          .FullTable("GAMMA2")
                                          .Filler(3000)
                                          .String());
        temp_.Write("data/notes.txt", "plain words, no tables\n");
        temp_.Write("data/z\xE9ro.img", ByteBuilder().Filler(64).String());
        // This file holds a table, yet DataListing has no record for it.
        temp_.Write("data/.hidden.img", ByteBuilder().Filler(200).FullTable("HIDDEN").String());
        temp_.MakeDir("data/sub");
        temp_.Write("data/sub/inner.img", ByteBuilder().Filler(128).FullTable("INNER").String());
    }

    const TempDir& Temp() const { return temp_; }
    const std::string& Data() const { return data_; }
    // Joins with "/" and nothing else, so a name such as "sub/inner.img" also reaches a nested
    // file.
    std::string DataFile(std::string_view name) const { return data_ + "/" + std::string(name); }

    // A file without a table gets only its caption and two empty lines; the caption has two spaces
    // after "Content of".
    static std::string AlphaRecord() { return CrLf({"Content of  Alpha.img", "", ""}); }
    static std::string NotesRecord() { return CrLf({"Content of  notes.txt", "", ""}); }
    static std::string ZeroRecord() { return CrLf({"Content of  z\xE9ro.img", "", ""}); }

    // The 32 names run down the columns, six rows each: row r holds r, r+6, r+12 and so on. Since
    // 32 = 5·6 + 2, only rows 1 and 2 reach a sixth entry. Every entry ends in two spaces, the
    // last one too.
    static std::string BetaRecord(std::string_view caption = "Content of  beta.img") {
        return CrLf({
            caption,
            "",
            "System A",
            "",
            "01 BETA--01  07 BETA--07  13 BETA--13  19 BETA--19  25 BETA--25  31 BETA--31  ",
            "02 BETA--02  08 BETA--08  14 BETA--14  20 BETA--20  26 BETA--26  32 BETA--32  ",
            "03 BETA--03  09 BETA--09  15 BETA--15  21 BETA--21  27 BETA--27  ",
            "04 BETA--04  10 BETA--10  16 BETA--16  22 BETA--22  28 BETA--28  ",
            "05 BETA--05  11 BETA--11  17 BETA--17  23 BETA--23  29 BETA--29  ",
            "06 BETA--06  12 BETA--12  18 BETA--18  24 BETA--24  30 BETA--30  ",
            "",
            "",
        });
    }

    // The two tables appear as System A and System B in the order they sit in the file. Each block
    // ends with an empty line, and the record ends with one more.
    static std::string GammaRecord() {
        return CrLf({
            "Content of  gamma.dat",
            "",
            "System A",
            "",
            "01 GAMMA101  07 GAMMA107  13 GAMMA113  19 GAMMA119  25 GAMMA125  31 GAMMA131  ",
            "02 GAMMA102  08 GAMMA108  14 GAMMA114  20 GAMMA120  26 GAMMA126  32 GAMMA132  ",
            "03 GAMMA103  09 GAMMA109  15 GAMMA115  21 GAMMA121  27 GAMMA127  ",
            "04 GAMMA104  10 GAMMA110  16 GAMMA116  22 GAMMA122  28 GAMMA128  ",
            "05 GAMMA105  11 GAMMA111  17 GAMMA117  23 GAMMA123  29 GAMMA129  ",
            "06 GAMMA106  12 GAMMA112  18 GAMMA118  24 GAMMA124  30 GAMMA130  ",
            "",
            "System B",
            "",
            "01 GAMMA201  07 GAMMA207  13 GAMMA213  19 GAMMA219  25 GAMMA225  31 GAMMA231  ",
            "02 GAMMA202  08 GAMMA208  14 GAMMA214  20 GAMMA220  26 GAMMA226  32 GAMMA232  ",
            "03 GAMMA203  09 GAMMA209  15 GAMMA215  21 GAMMA221  27 GAMMA227  ",
            "04 GAMMA204  10 GAMMA210  16 GAMMA216  22 GAMMA222  28 GAMMA228  ",
            "05 GAMMA205  11 GAMMA211  17 GAMMA217  23 GAMMA223  29 GAMMA229  ",
            "06 GAMMA206  12 GAMMA212  18 GAMMA218  24 GAMMA224  30 GAMMA230  ",
            "",
            "",
        });
    }

    static std::string InnerRecord() {
        return CrLf({
            "Content of  inner.img",
            "",
            "System A",
            "",
            "01 INNER-01  07 INNER-07  13 INNER-13  19 INNER-19  25 INNER-25  31 INNER-31  ",
            "02 INNER-02  08 INNER-08  14 INNER-14  20 INNER-20  26 INNER-26  32 INNER-32  ",
            "03 INNER-03  09 INNER-09  15 INNER-15  21 INNER-21  27 INNER-27  ",
            "04 INNER-04  10 INNER-10  16 INNER-16  22 INNER-22  28 INNER-28  ",
            "05 INNER-05  11 INNER-11  17 INNER-17  23 INNER-23  29 INNER-29  ",
            "06 INNER-06  12 INNER-12  18 INNER-18  24 INNER-24  30 INNER-30  ",
            "",
            "",
        });
    }

    // The whole listing of data/ with the default mask.
    static std::string DataListing() {
        // The records follow a byte-wise sort of the names. .hidden.img and sub/inner.img have
        // none.
        return AlphaRecord() + BetaRecord() + GammaRecord() + NotesRecord() + ZeroRecord();
    }

private:
    // Owns the directory tree; data_ is a path into it and is only valid while temp_ exists.
    TempDir temp_;
    std::string data_;
};

// Runs nametables-list with `args`.
inline ProcessResult RunLister(const std::vector<std::string>& args,
                               const ProcessSetup& setup = {}) {
    return RunProcess(ListerExe, args, setup);
}

// The names in `directory`, hidden ones included, sorted.
inline std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    // Throws if `directory` is missing. The entries come in no set order, hence the sort below.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace nametables::testing
