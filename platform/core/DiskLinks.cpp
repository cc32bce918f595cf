/*
 * Maps each udev link to the device it names, and resolves mount sources to real device paths so
 * the two can be matched. DecodeLinkName turns the escapes of a link's name back into bytes.
 * ReadDiskLinks pairs each link's resolved device, or its cleaned target when the device is gone,
 * with that decoded name. ResolveDeviceSource resolves only sources below the device directory.
 */
#include "platform/core/DiskLinks.h"

#include <dirent.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Paths.h"
#include "platform/core/ReadBytes.h"

namespace nametables {

namespace {

// Returns -1 for a byte that is not a hex digit, so the caller can test both digits before
// decoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct CloseDirectory {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The path with every link resolved; none when a part of it is missing.
std::string RealPathOf(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

std::string DecodeLinkName(std::string_view name) {
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // An escape needs four bytes, so "\x4" at the end or "\xZZ" is kept as written; "\x41"
        // gives 4 * 16 + 1 = 65, which is "A".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0) {
            decoded += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
            // With the loop's own ++i, this skips the whole four-byte escape.
            i += 3;
        } else {
            decoded += name[i];
        }
    }
    return decoded;
}

std::map<std::string, std::string> ReadDiskLinks(const std::string& directory) {
    std::map<std::string, std::string> links;
    const std::unique_ptr<DIR, CloseDirectory> dir(::opendir(directory.c_str()));
    // No directory gives an empty map.
    if (!dir) return links;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string link = JoinPath(directory, name);
        std::string target;
        if (ReadLinkTarget(link, 0, target) != 0) continue;
        std::string device = RealPathOf(link);
        // A link whose device has gone still names it.
        if (device.empty())
            device = target.starts_with('/') ? CleanPath(target)
                                             : CleanPath(JoinPath(directory, target));
        // emplace keeps the first name read for a device, so a later link to the same device is
        // dropped.
        links.emplace(std::move(device), DecodeLinkName(name));
    }
    return links;
}

std::string ResolveDeviceSource(const std::string& source, const std::string& deviceDirectory) {
    // The path is cleaned before the prefix test, and "/" is added to the directory, so
    // "/devices/x" and "/dev/../etc" are not resolved.
    if (!source.starts_with('/') || !CleanPath(source).starts_with(deviceDirectory + "/"))
        return source;
    std::string resolved = RealPathOf(source);
    return resolved.empty() ? source : resolved;
}

}  // namespace nametables
