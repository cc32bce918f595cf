#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "window/NameCatalogue.h"

namespace nametables {

class Database;
class VolumeSystem;

// The catalogue nametables-catalogue keeps in its SQLite file, searched and added to
// through the same code as the command. Opens nothing until the first call: a catalogue
// that does not exist is empty until the first add creates it.
class FileCatalogue : public NameCatalogue {
public:
    using VolumeFactory = std::function<std::unique_ptr<VolumeSystem>()>;

    // The catalogue at `path` (empty: where nametables-catalogue keeps it by default); the
    // mounts and volumes from `volumes` (the machine's, unless a test feeds its own).
    explicit FileCatalogue(std::string path, VolumeFactory volumes = {});
    ~FileCatalogue() override;

    FindAnswer Find(const std::string& pattern, const std::atomic<bool>& stop) override;
    AddFolderSummary Add(const std::string& directory, const std::string& mask,
                         const ProgressReport& progress, const std::atomic<bool>& stop) override;

private:
    std::unique_ptr<VolumeSystem> Volumes() const;
    // Raises Error when the default place could not be told (no home directory).
    const std::string& Path() const;

    std::string path_;
    std::optional<Error> pathError_;  // why the default place could not be told
    VolumeFactory volumes_;
    std::unique_ptr<Database> reader_;  // Find's connection, once the catalogue exists
};

// The user's catalogue, where nametables-catalogue keeps it by default.
std::unique_ptr<NameCatalogue> OpenUsersCatalogue();

}  // namespace nametables
