#include "settings/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/core/ReadBytes.h"
#include "platform/core/StartDirectory.h"

namespace nametables {

namespace {

constexpr std::string_view SettingsFileName = "CONFIG.INI";
constexpr std::string_view SettingsSection = "Path";
constexpr std::string_view ExecutableLink = "/proc/self/exe";
// The keys whose values are used as paths.
constexpr std::string_view PathKeys[] = {"Drive", "Directory", "FileName"};

bool IsPathKey(std::string_view key) {
    for (const std::string_view pathKey : PathKeys)
        if (pathKey == key) return true;
    return false;
}

bool AccessAllowsWriting(const std::string& directory) {
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

// An installed program lies in <prefix>/bin beside <prefix>/share/applications, where its
// desktop entry is.
bool IsInstalled(const std::string& executableDirectory) {
    if (FileNamePart(executableDirectory) != "bin") return false;
    const std::string prefix = DirectoryPart(executableDirectory);
    return FileExists(JoinPath(prefix, "share/applications/nametables.desktop"));
}

// $XDG_CONFIG_HOME/nametables/CONFIG.INI, or ~/.config/nametables/CONFIG.INI when that is
// unset or not absolute; empty when there is no absolute home either.
std::string PerUserPath(const SettingsPlaceInputs& inputs) {
    std::string base;
    if (inputs.xdgConfigHome.starts_with('/'))
        base = inputs.xdgConfigHome;
    else if (inputs.home.starts_with('/'))
        base = JoinPath(inputs.home, ".config");
    else
        return {};
    return JoinPath(JoinPath(base, "nametables"), SettingsFileName);
}

std::string ReadExecutablePath() {
    const std::string link(ExecutableLink);
    std::string path;
    if (const int failure = ReadLinkTarget(link, 0, path)) throw Error(link, failure);
    return path;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

[[noreturn]] void ThrowCannotCreate(const std::string& file, const std::string& directory,
                                    int errnum) {
    throw Error(file, "cannot create directory " + directory + ": " + ErrorText(errnum));
}

// Creates the directory and its missing parents. Raises Error naming `file`, the settings
// file that needs the directory.
void CreateDirectories(const std::string& directory, const std::string& file) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0) return;  // there already; the write tells the rest
    if (errno != ENOENT) ThrowCannotCreate(file, directory, errno);

    const std::string parent = DirectoryPart(directory);
    if (parent != directory) CreateDirectories(parent, file);
    // Settings are the user's own: others need not see them.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowCannotCreate(file, directory, errno);
}

}  // namespace

SettingsPlaceInputs CurrentSettingsPlaceInputs() {
    SettingsPlaceInputs inputs;
    inputs.executablePath = ReadExecutablePath();
    inputs.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    inputs.home = HomeDirectory();
    return inputs;
}

std::string SettingsPath(const SettingsPlaceInputs& inputs) {
    const std::string directory = DirectoryPart(inputs.executablePath);
    const std::string beside = JoinPath(directory, SettingsFileName);
    const bool writable = inputs.directoryWritable ? inputs.directoryWritable(directory)
                                                   : AccessAllowsWriting(directory);

    if (FileExists(beside) && writable) return beside;
    if (IsInstalled(directory) || !writable) {
        std::string perUser = PerUserPath(inputs);
        if (!perUser.empty()) return perUser;
    }
    return beside;
}

SettingsFile::SettingsFile(std::string path) : ini_(std::move(path)) {}

std::string SettingsFile::ReadString(std::string_view key, std::string_view fallback) const {
    std::string value = ini_.ReadString(SettingsSection, key, fallback);
    // The system cuts a path at a NUL byte: such a value would name another place.
    if (IsPathKey(key) && value.find('\0') != std::string::npos)
        throw Error(Path(), std::string(key) + ": a path cannot hold a NUL byte");
    return value;
}

void SettingsFile::WriteString(std::string_view key, std::string_view value) {
    CreateDirectories(DirectoryPart(Path()), Path());
    ini_.WriteString(SettingsSection, key, value);
}

void SettingsFile::WriteStrings(std::initializer_list<KeyValue> values) {
    std::string skipped;
    for (const KeyValue& entry : values) {
        if (!TIniFile::CanHoldValue(entry.value)) {
            if (!skipped.empty()) skipped += ", ";
            skipped += entry.key;
            continue;
        }
        WriteString(entry.key, entry.value);
    }
    if (!skipped.empty())
        throw Error(Path(), skipped + " not saved: a value cannot hold a line break");
}

}  // namespace nametables
