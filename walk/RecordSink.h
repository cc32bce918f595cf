#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Error.h"
#include "walk/Walk.h"

namespace nametables {

// Where a walk's records go, in a form chosen once: a listing in text, CSV or JSON Lines,
// or a catalogue. Begin before the first record, Record for each, Failure for each file that
// could not be read, End after the last.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Begin() {}
    virtual void Record(const WalkRecord& record) = 0;
    virtual void Failure(std::string_view path, const Error& error) = 0;
    virtual void End() {}
};

// Gets every problem with an input; the run goes on after it.
using ReportError = std::function<void(const Error&)>;

// The steps of a walk that hands its records and failures to a sink and reports its
// problems: a file that cannot be read is reported, then given to the sink as a failure.
class SinkSteps : public WalkSteps {
public:
    SinkSteps(RecordSink& sink, ReportError report) : sink_(sink), report_(std::move(report)) {}

    void Record(const WalkRecord& record) override { sink_.Record(record); }
    void Unreadable(const FoundFile& file, const Error& error) override {
        report_(error);
        sink_.Failure(file.path, error);
    }
    void Problem(const Error& error) override { report_(error); }

private:
    RecordSink& sink_;
    ReportError report_;
};

}  // namespace nametables
