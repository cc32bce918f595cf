// A machine as the catalogue's volume map sees it, described by a test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/VolumeMap.h"

namespace nametables {

// A machine as a test describes it: its mount table, its /dev/disk links, what a device's
// file system says, and which devices were probed.
class FakeVolumes : public VolumeSystem {
public:
    std::vector<MountEntry> mounts;
    std::map<std::string, std::string> uuidLinks;
    std::map<std::string, std::string> labelLinks;
    std::map<std::string, std::string> aliases;  // source -> device it resolves to
    std::map<std::string, ProbedIds> devices;
    std::vector<std::string> probed;

    std::vector<MountEntry> Mounts() override { return mounts; }
    std::map<std::string, std::string> UuidLinks() override { return uuidLinks; }
    std::map<std::string, std::string> LabelLinks() override { return labelLinks; }
    std::string ResolveSource(const std::string& source) override {
        const auto found = aliases.find(source);
        return found != aliases.end() ? found->second : source;
    }
    std::optional<ProbedIds> Probe(const std::string& device) override {
        probed.push_back(device);
        const auto found = devices.find(device);
        if (found == devices.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace nametables
