#pragma once

#include <functional>
#include <string>
#include <vector>

#include "walk/ScanReader.h"
#include "walk/Walk.h"

namespace nametables::testing {

// Writes down what a walk tells its steps, one line each: "record PATH (N tables)",
// "unreadable PATH: reason", "problem PATH: reason", "listed PATH".
struct WalkRecorder : WalkSteps {
    std::vector<std::string> lines;
    std::function<Choice(const FoundFile&)> found;   // default: read
    std::function<bool(const FoundFile&)> fileDone;  // default: go on

    Choice Found(const FoundFile& file) override { return found ? found(file) : Choice::Read; }
    void Record(const WalkRecord& record) override {
        lines.push_back("record " + std::string(record.path) + " (" +
                        std::to_string(record.contents.size()) + " tables)");
    }
    void Unreadable(const FoundFile& file, const Error& error) override {
        lines.push_back("unreadable " + file.path + ": " + error.Reason());
    }
    void Problem(const Error& error) override {
        lines.push_back("problem " + error.Path() + ": " + error.Reason());
    }
    void DirectoryListed(const ListedDirectory& directory) override {
        lines.push_back("listed " + directory.path);
    }
    bool FileDone(const FoundFile& file) override { return fileDone ? fileDone(file) : true; }
};

// Walks `operands` (paths) with the lister's reader; problems and failures are written down.
inline std::vector<std::string> WalkLines(std::vector<Operand> operands, const WalkOptions& options,
                                          WalkRecorder recorder = {}) {
    OperandList source(std::move(operands));
    ScanReader reader;
    Walk(source, options, reader, recorder, WhenUnreadable::ReportAndGoOn);
    return recorder.lines;
}

inline std::vector<Operand> Paths(std::initializer_list<std::string> paths) {
    std::vector<Operand> operands;
    for (const std::string& path : paths) operands.push_back(Operand{path});
    return operands;
}

}  // namespace nametables::testing
