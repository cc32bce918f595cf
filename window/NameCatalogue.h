#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nametables {

// A name the catalogue holds, where it was found.
struct CatalogueHit {
    std::string name;    // the name's bytes as the scan gives them
    int system = 0;      // 0 to 3: System A to D
    int slot = 0;        // 1 to 32
    std::string path;    // the file's path where its volume is (or was last) mounted
    std::string volume;  // the volume's label, else its UUID, else its mount source
    bool mounted = true;
    std::string member;  // for a member of the archive at `path`, its path inside it
};

// What a search gives: the names that match, in the catalogue's order (path, then member,
// then table, then slot), or that the catalogue holds nothing at all.
struct FindAnswer {
    bool catalogueEmpty = false;
    std::vector<CatalogueHit> names;
};

// How far an add has come: files done (read or found unchanged) of those found so far, the
// folder the current file lies in.
struct AddFolderProgress {
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;  // 0 while the walk has not counted them
    std::string directory;
};

// What an add did. Files that could not be read are named in `problems`, one message each;
// the add goes on past them.
struct AddFolderSummary {
    std::size_t filesRead = 0;
    std::size_t filesUnchanged = 0;
    bool stopped = false;  // the stop flag ended it early
    std::vector<std::string> problems;
};

// The catalogue of names the Find window searches and adds to (nametables-catalogue's).
//
// Creating one touches no file: the catalogue is opened by the first call. Find is called
// from one thread at a time and Add from one thread at a time, but the two may run at once
// (a search while a folder is added): each works through its own connection. A catalogue
// that cannot be read raises Error with the message nametables-catalogue gives; it is never
// replaced or changed by a failed open.
class NameCatalogue {
public:
    virtual ~NameCatalogue() = default;

    // Every recorded name that matches `pattern` (the rules of `nametables-catalogue find`;
    // an empty pattern gives no names, only whether the catalogue is empty). May return
    // early with what it has once `stop` is set: the caller then throws the answer away.
    virtual FindAnswer Find(const std::string& pattern, const std::atomic<bool>& stop) = 0;

    using ProgressReport = std::function<void(const AddFolderProgress&)>;

    // Adds `directory` and everything below it, the files `mask` selects, as
    // `nametables-catalogue add -r --mask=MASK DIRECTORY` does. Reports progress after each
    // file; stops after the current file once `stop` is set, the catalogue holding whole
    // files. Raises Error when the catalogue cannot be opened or written.
    virtual AddFolderSummary Add(const std::string& directory, const std::string& mask,
                                 const ProgressReport& progress, const std::atomic<bool>& stop) = 0;
};

}  // namespace nametables
