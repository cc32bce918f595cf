#include "walk/ListingSinks.h"

#include "listing/CsvRecords.h"
#include "listing/JsonLinesRecords.h"
#include "listing/WriteListing.h"

namespace nametables {

void TextSink::Record(const WalkRecord& record) {
    if (record.member.empty()) {
        WriteFileRecord(out_, record.path, record.contents, caption_);
    } else {
        WriteListing(out_, MemberCaption(record.path, record.member, caption_),
                     TableColumns(record.contents).Columns());
    }
}

void CsvSink::Begin() { out_ += memberColumn_ ? CsvHeaderWithMembers : CsvHeader; }

void CsvSink::Record(const WalkRecord& record) {
    if (memberColumn_) {
        WriteCsvMemberRecord(out_, record.path, record.member,
                             TableColumns(record.contents).Columns());
    } else {
        WriteCsvRecord(out_, record.path, TableColumns(record.contents).Columns());
    }
}

void JsonLinesSink::Record(const WalkRecord& record) {
    if (record.member.empty()) {
        WriteJsonLinesRecord(out_, record.path, TableColumns(record.contents).Columns());
    } else {
        WriteJsonLinesMemberRecord(out_, record.path, record.member,
                                   TableColumns(record.contents).Columns());
    }
}

void JsonLinesSink::Failure(std::string_view path, const Error& error) {
    WriteJsonLinesFailure(out_, path, error.Reason());
}

void JsonLinesSink::MemberFailure(std::string_view path, std::string_view member,
                                  const Error& error) {
    WriteJsonLinesMemberFailure(out_, path, member, error.Reason());
}

}  // namespace nametables
