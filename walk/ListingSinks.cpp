/*
 * Each sink appends one listing form to a caller's buffer. Text puts each file under its caption.
 * CSV writes its header in Begin, then splits each file's contents into columns, as JSON Lines
 * does. Only JSON Lines writes failures.
 */
#include "walk/ListingSinks.h"

#include "listing/CsvRecords.h"
#include "listing/JsonLinesRecords.h"

namespace nametables {

void TextSink::Record(const WalkRecord& record) {
    WriteFileRecord(out_, record.path, record.contents, caption_);
}

void CsvSink::Begin() { out_ += CsvHeader; }

void CsvSink::Record(const WalkRecord& record) {
    WriteCsvRecord(out_, record.path, TableColumns(record.contents).Columns());
}

void JsonLinesSink::Record(const WalkRecord& record) {
    WriteJsonLinesRecord(out_, record.path, TableColumns(record.contents).Columns());
}

void JsonLinesSink::Failure(std::string_view path, const Error& error) {
    WriteJsonLinesFailure(out_, path, error.Reason());
}

}  // namespace nametables
