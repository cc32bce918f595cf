// A catalogue kept in memory for the Find window's tests: it searches as the catalogue does
// for plain text (a name that contains the text, ASCII letters either case; results by
// path, table, slot) and adds a folder by scanning its files with the program's scanner.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "contents/ScanContents.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"
#include "window/NameCatalogue.h"

namespace nametables::testing {

class FakeCatalogue : public NameCatalogue {
public:
    struct Shared {
        std::mutex mutex;
        std::map<std::string, std::vector<CatalogueHit>> files;  // by path
        std::set<std::string> unmounted;                         // volumes
        std::string failure;                                     // when set, every call raises it
        // Runs on the add's thread before each file is read (a test holds the add there).
        std::function<void(const std::string& path)> beforeFile;
        int finds = 0;
    };

    explicit FakeCatalogue(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    FindAnswer Find(const std::string& pattern, const std::atomic<bool>&) override {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->finds;
        if (!shared_->failure.empty()) throw std::runtime_error(shared_->failure);
        FindAnswer answer;
        answer.catalogueEmpty = shared_->files.empty();
        if (pattern.empty()) return answer;
        for (const auto& [path, names] : shared_->files) {
            for (CatalogueHit found : names) {
                if (!Contains(found.name, pattern)) continue;
                found.mounted = shared_->unmounted.count(found.volume) == 0;
                answer.names.push_back(std::move(found));
            }
        }
        return answer;
    }

    AddFolderSummary Add(const std::string& directory, const std::string& mask,
                         const ProgressReport& progress, const std::atomic<bool>& stop) override {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && FileMask(mask).Matches(name)) {
                paths.push_back(entry.path().string());
            }
        }
        std::sort(paths.begin(), paths.end());
        AddFolderSummary summary;
        for (const std::string& path : paths) {
            if (stop) {
                summary.stopped = true;
                break;
            }
            if (shared_->beforeFile) shared_->beforeFile(path);
            Record(path, ScanContents(path));
            ++summary.filesRead;
            progress(AddFolderProgress{summary.filesRead, paths.size(), DirectoryPart(path)});
        }
        return summary;
    }

    // Records the file's tables as whole file, as the catalogue does.
    void Record(const std::string& path, const FileContents& contents) {
        std::vector<CatalogueHit> names;
        for (std::size_t k = 0; k < contents.size(); ++k) {
            for (std::size_t j = 0; j < contents[k].size(); ++j) {
                names.push_back(CatalogueHit{std::string(contents[k][j]), static_cast<int>(k),
                                             static_cast<int>(j) + 1, path, "DATA", true, {}});
            }
        }
        const std::lock_guard lock(shared_->mutex);
        shared_->files[path] = std::move(names);
    }

private:
    static bool Contains(const std::string& name, const std::string& text) {
        const auto fold = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return std::search(name.begin(), name.end(), text.begin(), text.end(),
                           [&](char a, char b) { return fold(a) == fold(b); }) != name.end();
    }

    std::shared_ptr<Shared> shared_;
};

}  // namespace nametables::testing
