/*
 * Builds the lister's record sink. FormatSink picks the CSV, JSON Lines or text writer, which
 * appends to the caller's string. ListerSink wraps that writer in a TerminalSink when the style
 * marks the output as a terminal. The wrapper rewrites each path, member name and table name with
 * control bytes shown as "?", then passes every call on in the order the walk made it.
 */
#include "cli/ListerRecords.h"

#include "cli/TerminalText.h"
#include "walk/ListingSinks.h"

namespace nametables {

namespace {

// The file's tables with each control byte of a name as "?".
FileContents TerminalContents(const FileContents& contents) {
    FileContents shown;
    for (const SystemNames& names : contents) {
        shown.emplace_back(ControlsAsQuestionMarks(names.Text()));
    }
    return shown;
}

// Hands the records on with each control byte of a path or a name as "?", for a terminal.
class TerminalSink : public RecordSink {
public:
    explicit TerminalSink(std::unique_ptr<RecordSink> sink) : sink_(std::move(sink)) {}

    void Begin() override { sink_->Begin(); }
    void Record(const WalkRecord& record) override {
        const std::string path = PathControlsAsQuestionMarks(record.path);
        const std::string member = PathControlsAsQuestionMarks(record.member);
        const FileContents contents = TerminalContents(record.contents);
        sink_->Record(WalkRecord{path, member, record.status, contents});
    }
    void Failure(std::string_view path, const Error& error) override {
        sink_->Failure(PathControlsAsQuestionMarks(path), error);
    }
    void End() override { sink_->End(); }

private:
    std::unique_ptr<RecordSink> sink_;
};

// Text is the fallback: a format without a case of its own reaches the text writer. Its caption
// uses the whole path with fullPath and the file-name part otherwise.
std::unique_ptr<RecordSink> FormatSink(std::string& out, const RecordStyle& style) {
    switch (style.format) {
        case OutputFormat::Csv:
            return std::make_unique<CsvSink>(out);
        case OutputFormat::JsonLines:
            return std::make_unique<JsonLinesSink>(out);
        case OutputFormat::Text:
            break;
    }
    return std::make_unique<TextSink>(
        out, style.fullPath ? CaptionName::WholePath : CaptionName::FileNamePart);
}

}  // namespace

std::unique_ptr<RecordSink> ListerSink(std::string& out, const RecordStyle& style) {
    std::unique_ptr<RecordSink> sink = FormatSink(out, style);
    // The wrapper sits outside the format writer, so the format writer only ever sees names whose
    // control bytes are already "?".
    if (style.terminal) sink = std::make_unique<TerminalSink>(std::move(sink));
    return sink;
}

}  // namespace nametables
