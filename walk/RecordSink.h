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
    // A member of the archive at `path` that could not be read; nothing by default.
    virtual void MemberFailure(std::string_view /*path*/, std::string_view /*member*/,
                               const Error& /*error*/) {}
    virtual void End() {}
};

// Gets every problem with an input; the run goes on after it.
using ReportError = std::function<void(const Error&)>;

// Gets every problem with a member of an archive: `error` names the archive and the reason.
using ReportMemberError = std::function<void(const Error& error, std::string_view member)>;

// The steps of a walk that hands its records and failures to a sink and reports its
// problems: a file that cannot be read is reported, then given to the sink as a failure;
// so is a member of an archive, through `reportMember`.
class SinkSteps : public WalkSteps {
public:
    SinkSteps(RecordSink& sink, ReportError report, ReportMemberError reportMember = {})
        : sink_(sink), report_(std::move(report)), reportMember_(std::move(reportMember)) {}

    void Record(const WalkRecord& record) override { sink_.Record(record); }
    void Unreadable(const FoundFile& file, const Error& error) override {
        report_(error);
        sink_.Failure(file.path, error);
    }
    void MemberUnreadable(const FoundFile& file, std::string_view member,
                          const Error& error) override {
        if (reportMember_) {
            reportMember_(error, member);
        } else {
            report_(Error(error.Path(), std::string(member) + ": " + error.Reason()));
        }
        sink_.MemberFailure(file.path, member, error);
    }
    void Problem(const Error& error) override { report_(error); }

private:
    RecordSink& sink_;
    ReportError report_;
    ReportMemberError reportMember_;
};

}  // namespace nametables
