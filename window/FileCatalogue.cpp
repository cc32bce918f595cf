#include "window/FileCatalogue.h"

#include "catalogue/AddWalk.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/FindNames.h"
#include "catalogue/PlacedNames.h"
#include "catalogue/RecordedVolumes.h"
#include "platform/core/StandardError.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// An error of the catalogue as the command reports it: "nametables-catalogue: 'FILE': reason".
Error AsTheCommandSaysIt(const Error& error) {
    return Error("nametables-catalogue: " + QuoteName(error.Path()), error.Reason());
}

template <typename Step>
auto OnCatalogue(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const Error& error) {
        throw AsTheCommandSaysIt(error);
    }
}

// The files an add of `directory` will read, for its progress bar: the walk's own rules
// (the mask, no names starting with ".", no links to directories followed). Directories
// that cannot be read count nothing here; the add reports them.
std::size_t CountFiles(const std::string& directory, const std::string& mask,
                       const std::atomic<bool>& stop) {
    std::size_t count = 0;
    std::vector<std::string> pending{directory};
    while (!pending.empty() && !stop) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        try {
            const DirectoryLevel level = ReadDirectoryLevel(current, mask, current == directory);
            count += level.files.size();
            for (const std::string& name : level.subdirectories) {
                pending.push_back(JoinPath(current, name));
            }
        } catch (const Error&) {
        }
    }
    return count;
}

}  // namespace

FileCatalogue::FileCatalogue(std::string path, VolumeFactory volumes)
    : path_(std::move(path)), volumes_(std::move(volumes)) {
    // Told once, here: the searches and the adds run on threads of their own.
    if (path_.empty()) {
        try {
            path_ = DefaultCataloguePath();
        } catch (const Error& error) {
            pathError_ = AsTheCommandSaysIt(error);
        }
    }
}

FileCatalogue::~FileCatalogue() = default;

const std::string& FileCatalogue::Path() const {
    if (pathError_) throw *pathError_;
    return path_;
}

std::unique_ptr<VolumeSystem> FileCatalogue::Volumes() const {
    return volumes_ ? volumes_() : MakeSystemVolumes();
}

FindAnswer FileCatalogue::Find(const std::string& pattern, const std::atomic<bool>& stop) {
    FindAnswer answer;
    if (!reader_) reader_ = OnCatalogue([&] { return OpenCatalogueForReading(Path()); });
    if (!reader_) {
        answer.catalogueEmpty = true;  // no catalogue yet is an empty one
        return answer;
    }
    answer.catalogueEmpty = OnCatalogue(
        [&] { return reader_->QueryInteger("SELECT NOT EXISTS (SELECT 1 FROM files)") != 0; });
    if (pattern.empty() || answer.catalogueEmpty) return answer;

    const std::vector<NameMatch> matches =
        OnCatalogue([&] { return FindNames(*reader_, {NamePattern(pattern)}); });
    if (matches.empty() || stop) return answer;
    const std::unique_ptr<VolumeSystem> system = Volumes();
    VolumeMap mounts(*system);
    const RecordedVolumes volumes = OnCatalogue([&] { return RecordedVolumes(*reader_, mounts); });
    const std::vector<FoundName> found =
        OnCatalogue([&] { return PlaceMatches(volumes, matches); });
    answer.names.reserve(found.size());
    for (const FoundName& name : found) {
        answer.names.push_back(CatalogueHit{name.name, name.system, name.slot + 1, name.path,
                                            name.volume->Name(), name.volume->Mounted(),
                                            name.member});
    }
    return answer;
}

AddFolderSummary FileCatalogue::Add(const std::string& directory, const std::string& mask,
                                    const ProgressReport& progress, const std::atomic<bool>& stop) {
    AddFolderSummary summary;
    const std::size_t total = CountFiles(directory, mask, stop);
    const std::string& file = Path();
    const std::unique_ptr<Database> db = OnCatalogue([&] {
        CreatePrivateDirectories(DirectoryPart(file), file);
        return OpenCatalogueForWriting(file);
    });
    const std::unique_ptr<VolumeSystem> system = Volumes();
    WalkOptions walk;
    walk.mask = mask;
    walk.recursive = true;
    const ReportError report = [&](const Error& error) {
        summary.problems.push_back(std::string(error.what()));
    };
    Operand operand;
    operand.path = directory;
    AddCounts counts;
    OnCatalogue([&] {
        AddToCatalogue(
            *db, *system, {operand}, walk, report,
            [&](const AddCounts& now, const std::string& path) {
                counts = now;
                progress(AddFolderProgress{now.read + now.skipped, total, DirectoryPart(path)});
            },
            // Archives are entered, as Find shows their members: adding a folder from the
            // window must not turn the archives an earlier add looked inside back into
            // plain files.
            &stop, true);
    });
    summary.filesRead = counts.read;
    summary.filesUnchanged = counts.skipped;
    summary.stopped = stop;
    return summary;
}

std::unique_ptr<NameCatalogue> OpenUsersCatalogue() {
    return std::make_unique<FileCatalogue>(std::string());
}

}  // namespace nametables
