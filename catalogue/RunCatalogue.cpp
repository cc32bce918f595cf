/*
 * Runs the catalogue commands add, find, duplicates, list and forget, each opening the catalogue,
 * doing its work and writing an answer or problem reports. OnCatalogue wraps each catalogue step,
 * so its Error becomes a CatalogueFailure, which RunCatalogue turns into CatalogueUnusable. An
 * Error raised outside such a step gives CatalogueNotFound, and an output error other than a
 * closed pipe is reported. Find, duplicates and list treat a missing catalogue as an empty one;
 * add creates it, and forget opens it for writing only once it is known to exist. Found names and
 * duplicates are placed on the current mounts through RecordedVolumes before they are sorted and
 * written.
 */
#include "catalogue/RunCatalogue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>

#include "catalogue/AddFiles.h"
#include "catalogue/AddProgress.h"
#include "catalogue/AddWalk.h"
#include "catalogue/ArchiveMembers.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueRecords.h"
#include "catalogue/Duplicates.h"
#include "catalogue/FindNames.h"
#include "catalogue/Forget.h"
#include "catalogue/PlacedNames.h"
#include "catalogue/RecordedVolumes.h"
#include "cli/ListingOutput.h"
#include "cli/NameList.h"
#include "cli/Operands.h"
#include "cli/OutputTarget.h"
#include "cli/ProgramMessages.h"
#include "cli/TerminalText.h"
#include "platform/core/Paths.h"
#include "walk/Walk.h"

namespace nametables {

namespace {

constexpr std::string_view ProgramName = "nametables-catalogue";

// A failure of the catalogue itself, not of an input: the run stops with CatalogueUnusable.
struct CatalogueFailure {
    Error error;
};

// Runs `step` and rethrows any Error it raises as a CatalogueFailure, so RunCatalogue can tell a
// broken catalogue (status 2) from a failed input (status 1). Exceptions of other types pass
// through unchanged.
template <typename Step>
auto OnCatalogue(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const Error& error) {
        throw CatalogueFailure{error};
    }
}

std::string CataloguePath(const CatalogueOptions& options) {
    // An explicit catalogue path wins; otherwise the default path is used.
    return options.catalogue ? *options.catalogue : DefaultCataloguePath();
}

// The answer on standard output; failures to write it leave as OutputError.
class Answer {
public:
    // Callers append to Buffer, call WriteIfFull after each entry so the buffer is written out as
    // it fills, and call Finish once at the end.
    Answer() : out_(ResolveOutput(std::nullopt)) {}
    bool IsTerminal() const noexcept { return out_.IsTerminal(); }
    std::string& Buffer() { return out_.Buffer(); }
    void WriteIfFull() { out_.WriteIfFull(); }
    void Finish() { out_.Finish(); }

private:
    ListingOutput out_;
};

int Add(const CatalogueOptions& options) {
    std::vector<Operand> operands;
    if (options.files0From) {
        // The names are all read before the add starts: its transactions must not wait on
        // the writer of the list.
        NameListReader list(*options.files0From);
        while (std::optional<Operand> operand = list.Next()) operands.push_back(std::move(*operand));
    } else {
        operands = OperandsOf(options.operands);
    }
    const std::string file = CataloguePath(options);
    const std::unique_ptr<Database> db = OnCatalogue([&] {
        // Missing directories are created, privately, only for the default path. A given catalogue
        // path is opened as it stands.
        if (!options.catalogue) CreatePrivateDirectories(DirectoryPart(file), file);
        return OpenCatalogueForWriting(file);
    });
    const std::unique_ptr<VolumeSystem> system = MakeSystemVolumes();
    bool inputsFailed = false;
    // The progress display is told whether standard error is a terminal.
    AddProgress progress(::isatty(STDERR_FILENO) == 1, operands);
    // A failed input is reported and marks the run, but the add goes on with the rest. The
    // progress line is cleared first so the report does not run into it.
    const ReportError report = [&](const Error& error) {
        inputsFailed = true;
        progress.Clear();
        ReportProblem(ProgramName, error);
    };
    WalkOptions walk;
    walk.mask = options.mask;
    walk.recursive = options.recursive;
    // Errors from AddToCatalogue itself count as catalogue failures; input failures come through
    // `report` instead.
    OnCatalogue([&] {
        AddToCatalogue(
            *db, *system, operands, walk, report,
            [&](const AddCounts& counts, const std::string& path) { progress.Show(counts, path); },
            nullptr, options.archives);
    });
    progress.Clear();
    // Even one failed input makes the status CatalogueNotFound, though the other inputs were
    // added.
    return inputsFailed ? CatalogueNotFound : CatalogueDone;
}

int Find(const CatalogueOptions& options) {
    const std::unique_ptr<Database> db =
        OnCatalogue([&] { return OpenCatalogueForReading(CataloguePath(options), CatalogueReads::Once); });
    std::vector<NamePattern> patterns;
    // One pattern per operand; a name is found when any of them matches it.
    for (const std::string& pattern : options.operands) patterns.emplace_back(pattern);
    // No catalogue yet is an empty one.
    const std::vector<NameMatch> matches =
        db ? OnCatalogue([&] { return FindNames(*db, patterns); }) : std::vector<NameMatch>();

    // Whether a member column is shown depends on the catalogue holding archive members. Without a
    // catalogue there are none.
    const bool members = db && OnCatalogue([&] { return CatalogueHoldsMembers(*db); });
    Answer answer;
    const AnswerStyle style{options.format, answer.IsTerminal(), members};
    // The start of the answer is written even when nothing matched.
    AppendFoundStart(answer.Buffer(), style);
    if (!matches.empty()) {
        // Mounts and volumes are read only when there is something to place.
        const std::unique_ptr<VolumeSystem> system = MakeSystemVolumes();
        VolumeMap mounts(*system);
        const RecordedVolumes volumes = OnCatalogue([&] { return RecordedVolumes(*db, mounts); });
        const std::vector<FoundName> found =
            OnCatalogue([&] { return PlaceMatches(volumes, matches); });
        for (const FoundName& name : found) {
            AppendFoundName(answer.Buffer(), name, style);
            answer.WriteIfFull();
        }
    }
    answer.Finish();
    // The status tells whether anything matched, whatever was written.
    return matches.empty() ? CatalogueNotFound : CatalogueDone;
}

int Duplicates(const CatalogueOptions& options) {
    const std::unique_ptr<Database> db =
        OnCatalogue([&] {
            return OpenCatalogueForReading(CataloguePath(options), CatalogueReads::Once);
        });
    const bool members = db && OnCatalogue([&] { return CatalogueHoldsMembers(*db); });
    Answer answer;
    const AnswerStyle style{options.format, answer.IsTerminal(), members};
    AppendDuplicatesStart(answer.Buffer(), style);
    if (db) {
        // Each group lists files that FindDuplicates counts as the same. They are placed on the
        // current mounts below.
        const auto groups = OnCatalogue([&] { return FindDuplicates(*db); });
        const std::unique_ptr<VolumeSystem> system = MakeSystemVolumes();
        VolumeMap mounts(*system);
        const RecordedVolumes volumes = OnCatalogue([&] { return RecordedVolumes(*db, mounts); });
        // Path, member, volume: ordered by path, then member.
        using Shown = std::tuple<std::string, std::string, const RecordedVolume*>;
        std::vector<std::vector<Shown>> shownGroups;
        // Each group's files are placed, then sorted by path, then member; the volume pointer
        // breaks any remaining tie.
        for (const std::vector<RecordedFile>& group : groups) {
            std::vector<Shown> shown;
            for (const RecordedFile& file : group) {
                const RecordedVolume& volume = OnCatalogue([&]() -> const RecordedVolume& {
                    return volumes.Of(file.volume);
                });
                shown.emplace_back(volume.ShownPath(file.inside), file.member, &volume);
            }
            std::sort(shown.begin(), shown.end());
            shownGroups.push_back(std::move(shown));
        }
        // Groups are ordered by their first, smallest entry, so the answer reads by path. Groups
        // are numbered from 1 in that order.
        std::sort(shownGroups.begin(), shownGroups.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a.front()), std::get<1>(a.front())) <
                   std::tie(std::get<0>(b.front()), std::get<1>(b.front()));
        });
        for (std::size_t g = 0; g < shownGroups.size(); ++g) {
            for (std::size_t k = 0; k < shownGroups[g].size(); ++k) {
                const auto& [path, member, volume] = shownGroups[g][k];
                // g + 1 is the group's number; k == 0 marks its first file.
                AppendDuplicate(answer.Buffer(), g + 1, k == 0, path, member, *volume, style);
                answer.WriteIfFull();
            }
        }
    }
    answer.Finish();
    // The status is CatalogueDone whether or not any duplicates were found.
    return CatalogueDone;
}

// Formats seconds since the epoch as local time, to the minute, as year-month-day hour:minute.
std::string LocalMinute(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

int List(const CatalogueOptions& options) {
    const std::unique_ptr<Database> db =
        OnCatalogue([&] { return OpenCatalogueForReading(CataloguePath(options), CatalogueReads::Once); });
    Answer answer;
    if (db) {
        const std::unique_ptr<VolumeSystem> system = MakeSystemVolumes();
        VolumeMap mounts(*system);
        const RecordedVolumes volumes = OnCatalogue([&] { return RecordedVolumes(*db, mounts); });
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> counts;  // files, tables
        OnCatalogue([&] {
            // Catalogues with user_version below 2 count every files row. Newer ones count a
            // member in place of its archive.
            if (db->QueryInteger("PRAGMA user_version") < 2) {
                Statement rows(
                    *db, "SELECT volume, count(*), total(table_count) FROM files GROUP BY volume");
                while (rows.Step()) counts[rows.Integer(0)] = {rows.Integer(1), rows.Integer(2)};
                return;
            }
            // The records as the lister gives them: a data file, or a member in place of its
            // archive.
            Statement files(*db,
                            "SELECT volume, sum(archive < 2), total(table_count) FROM files "
                            "GROUP BY volume");
            while (files.Step()) counts[files.Integer(0)] = {files.Integer(1), files.Integer(2)};
            // Member counts add onto the files counts of the same volume. operator[] creates the
            // entry for a volume none of whose files were counted above. total() gives 0.0 rather
            // than NULL, and Integer reads it as a whole number.
            Statement members(*db,
                              "SELECT files.volume, count(*), total(members.table_count) "
                              "FROM members JOIN files ON files.id = members.file "
                              "GROUP BY files.volume");
            while (members.Step()) {
                counts[members.Integer(0)].first += members.Integer(1);
                counts[members.Integer(0)].second += members.Integer(2);
            }
        });
        std::vector<const RecordedVolume*> ordered;
        for (const auto& [id, volume] : volumes.All()) ordered.push_back(&volume);
        // Volumes are listed by shown name, then by the mount point recorded at the last add.
        std::sort(ordered.begin(), ordered.end(), [](const RecordedVolume* a, const RecordedVolume* b) {
            return std::make_pair(a->Name(), a->mountPoint) < std::make_pair(b->Name(), b->mountPoint);
        });
        const bool terminal = answer.IsTerminal();
        // On a terminal, control bytes in names and paths are shown as question marks; otherwise
        // the bytes go out as stored.
        const auto shown = [&](const std::string& bytes) {
            return terminal ? PathControlsAsQuestionMarks(bytes) : bytes;
        };
        for (const RecordedVolume* volume : ordered) {
            // operator[] gives zero files and tables for a volume that has no counted files.
            const auto [files, tables] = counts[volume->id];
            std::string& out = answer.Buffer();
            out += shown(volume->Name());
            out += '\t';
            // Only the first current mount is shown. The next column is where the volume was
            // mounted at the last add.
            out += volume->Mounted() ? shown(volume->mountedAt.front().mountPoint) : "not mounted";
            out += '\t';
            out += shown(volume->mountPoint);
            out += '\t' + std::to_string(files) + " files\t" + std::to_string(tables) + " tables\t";
            out += LocalMinute(volume->added);
            out += '\n';
        }
    }
    answer.Finish();
    return CatalogueDone;
}

// `path` as add placed it: absolute, with links resolved where it exists.
std::string ResolvedPath(const std::string& path) {
    // realpath fails for a path that no longer exists; the absolute path, unresolved, is then
    // used.
    const std::string absolute = AbsolutePath(path, CurrentDirectory());
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(absolute.c_str(), nullptr),
                                                          &std::free);
    return resolved ? std::string(resolved.get()) : absolute;
}

int Forget(const CatalogueOptions& options) {
    const std::string file = CataloguePath(options);
    bool anyMissed = false;
    const auto missed = [&](const std::string& path) {
        anyMissed = true;
        ReportProblem(ProgramName, Error(path, "nothing recorded at or below it"));
    };
    // Only add creates a catalogue.
    if (!OnCatalogue([&] { return OpenCatalogueForReading(file) != nullptr; })) {
        // Without a catalogue every operand is reported as missed, and no catalogue is created.
        for (const std::string& path : options.operands) missed(path);
        return CatalogueNotFound;
    }
    // The read handle above was a temporary and is closed by now. The catalogue is opened again,
    // this time for writing.
    const std::unique_ptr<Database> db = OnCatalogue([&] { return OpenCatalogueForWriting(file); });
    const std::unique_ptr<VolumeSystem> system = MakeSystemVolumes();
    VolumeMap mounts(*system);
    for (const std::string& path : options.operands) {
        const std::string resolved = ResolvedPath(path);
        const std::size_t dropped = OnCatalogue([&] {
            // RecordedVolumes is rebuilt for each path inside the catalogue step, so each forget
            // sees the volumes as they stand after the previous one.
            const RecordedVolumes volumes(*db, mounts);
            return ForgetPath(*db, volumes, resolved);
        });
        // A path under which nothing was dropped is reported, but the remaining paths are still
        // handled.
        if (dropped == 0) missed(path);
    }
    FinishWriting(*db);
    return anyMissed ? CatalogueNotFound : CatalogueDone;
}

}  // namespace

int RunCatalogue(const CatalogueOptions& options) {
    try {
        switch (options.command) {
            case CatalogueCommand::Add:
                return Add(options);
            case CatalogueCommand::Find:
                return Find(options);
            case CatalogueCommand::Duplicates:
                return Duplicates(options);
            case CatalogueCommand::List:
                return List(options);
            case CatalogueCommand::Forget:
                return Forget(options);
            // None leaves the switch and falls to the CatalogueUnusable at the end.
            case CatalogueCommand::None:
                break;
        }
    } catch (const CatalogueFailure& failure) {
        // Anything the catalogue itself raised ends the run with status 2.
        ReportProblem(ProgramName, failure.error);
        return CatalogueUnusable;
    } catch (const OutputError& error) {
        // A closed pipe ends the run quietly, for example when the reader stops early; other write
        // failures are reported. The status is 2 either way.
        if (error.Errnum() != EPIPE) ReportProblem(ProgramName, error, true);
        return CatalogueUnusable;
    } catch (const Error& error) {
        // Any other Error came from an input rather than from the catalogue, so the status is
        // CatalogueNotFound.
        ReportProblem(ProgramName, error);
        return CatalogueNotFound;
    }
    return CatalogueUnusable;
}

int CatalogueMain(int argc, char* argv[]) {
    CatalogueOptions options;
    try {
        options = ParseCatalogueCommandLine(argc, argv);
    } catch (const UsageError& error) {
        // A bad command line gets its message and the usage text on standard error, and status 2.
        ReportLine(ProgramName, error.what());
        WriteToStandardError(CatalogueUsageText());
        return CatalogueUnusable;
    }
    // Help and version are answered before any catalogue is touched.
    if (options.help) return PrintToStandardOutput(ProgramName, CatalogueHelpText());
    if (options.version) return PrintToStandardOutput(ProgramName, CatalogueVersionText());
    return RunCatalogue(options);
}

}  // namespace nametables
