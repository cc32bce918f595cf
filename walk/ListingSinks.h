#pragma once

#include <string>

#include "listing/FileRecord.h"
#include "walk/RecordSink.h"

namespace nametables {

// The listing's forms as sinks, each appending to a buffer its owner writes out.

// Records as LIST.TXT holds them: caption "Content of  NAME", then the tables. Nothing for
// a file that could not be read.
class TextSink : public RecordSink {
public:
    TextSink(std::string& out, CaptionName caption) : out_(out), caption_(caption) {}
    void Record(const WalkRecord& record) override;
    void Failure(std::string_view, const Error&) override {}

private:
    std::string& out_;
    CaptionName caption_;
};

// CSV: a header line, then a row per name. Nothing for a file that could not be read.
class CsvSink : public RecordSink {
public:
    explicit CsvSink(std::string& out) : out_(out) {}
    void Begin() override;
    void Record(const WalkRecord& record) override;
    void Failure(std::string_view, const Error&) override {}

private:
    std::string& out_;
};

// JSON Lines: an object per file, with its tables or the reason it could not be read.
class JsonLinesSink : public RecordSink {
public:
    explicit JsonLinesSink(std::string& out) : out_(out) {}
    void Record(const WalkRecord& record) override;
    void Failure(std::string_view path, const Error& error) override;

private:
    std::string& out_;
};

}  // namespace nametables
