// The CSV and JSON Lines records: quoting, escapes and the bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/CsvRecords.h"
#include "listing/JsonLinesRecords.h"

namespace nametables {
namespace {

using namespace std::string_literals;

using Names = std::vector<std::string_view>;

// One column (System A) holding `names`.
ListingColumns ColumnA(const Names& names) {
    // Every other column stays empty; index 0 is the column the CSV rows label A.
    ListingColumns columns;
    columns[0] = names;
    return columns;
}

// Appends one file's rows to an empty string, so the result is exactly what WriteCsvRecord writes
// for that path and those columns.
std::string Csv(std::string_view path, const ListingColumns& columns) {
    std::string out;
    WriteCsvRecord(out, path, columns);
    return out;
}

// PutJsonString appends the whole JSON string, surrounding quotes included, as the expected values
// below show.
std::string Json(std::string_view bytes) {
    std::string out;
    PutJsonString(out, bytes);
    return out;
}

TEST(CsvRecords, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string name;
        std::string field;
        std::string written;
    };
    // A field is quoted when it holds a comma, a quote, CR or LF, or starts or ends with a blank
    // or tab; other control bytes and bytes that are not UTF-8 pass through unchanged.
    const Case cases[] = {
        {"plain", "NAME0001", "NAME0001"},
        {"a blank inside", "MID DLE", "MID DLE"},
        {"empty", "", ""},
        {"a comma", "A,B", "\"A,B\""},
        {"a quote, doubled", "A\"B", "\"A\"\"B\""},
        {"a leading blank", " LEAD", "\" LEAD\""},
        {"a trailing blank", "TRAIL  ", "\"TRAIL  \""},
        {"a leading tab", "\tTAB", "\"\tTAB\""},
        {"CR", "A\rB", "\"A\rB\""},
        {"LF", "A\nB", "\"A\nB\""},
        {"another control byte as it is", "A\x1b[2J", "A\x1b[2J"},
        {"bytes that are not UTF-8 as they are", "caf\xE9", "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All 32 names are the field, so the first row, slot 1, carries it; only that row, through
        // its CRLF, is compared.
        const Names names(32, c.field);
        // The path "p" needs no quoting, so any quotes in the compared row come from the name
        // field alone.
        const std::string rows = Csv("p", ColumnA(names));
        EXPECT_EQ(rows.substr(0, rows.find("\r\n") + 2), "p,A,1," + c.written + "\r\n");
        // As a path, the field starts every row.
        EXPECT_EQ(Csv(c.field, {}), c.written + ",,,\r\n");
    }
}

TEST(CsvRecords, OneRowPerNameOfEveryTable) {
    std::vector<std::string> firstNames, secondNames;
    for (int j = 1; j <= 32; ++j) {
        firstNames.push_back("A" + std::to_string(j));
        secondNames.push_back("B" + std::to_string(j));
    }
    const Names first(firstNames.begin(), firstNames.end());
    const Names second(secondNames.begin(), secondNames.end());
    ListingColumns columns;
    columns[0] = first;
    columns[1] = second;
    std::string expected;
    // Expected order: all 32 slots of column A, then all 32 of column B, each row being path,
    // system, slot and name.
    for (int j = 1; j <= 32; ++j)
        expected += "d/x,y,A," + std::to_string(j) + ",A" + std::to_string(j) + "\r\n";
    for (int j = 1; j <= 32; ++j)
        expected += "d/x,y,B," + std::to_string(j) + ",B" + std::to_string(j) + "\r\n";
    // "d/x,y" holds a comma: quoted in every row.
    std::string quoted;
    // Replaces the five bytes "d/x,y" that start each row with their quoted form: for
    // "d/x,y,A,1,A1\r\n", at is 0 and end is 12, so the kept tail is the nine bytes ",A,1,A1\r\n".
    for (std::size_t at = 0, end; at < expected.size(); at = end + 2) {
        end = expected.find("\r\n", at);
        quoted += "\"d/x,y\"" + expected.substr(at + 5, end + 2 - at - 5);
    }
    EXPECT_EQ(Csv("d/x,y", columns), quoted);
    // A file with no tables still gets one row, with its system, slot and name fields empty.
    EXPECT_EQ(Csv("d/empty.img", {}), "d/empty.img,,,\r\n");
    // The header is separate from the records: every Csv result above starts with the path, not
    // with this line.
    EXPECT_EQ(std::string(CsvHeader), "path,system,slot,name\r\n");
}

TEST(JsonLinesRecords, StringsAreUtf8WithControlsEscaped) {
    const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string name;
        std::string bytes;
        std::string written;
    };
    // Each byte of an ill-formed sequence becomes its own U+FFFD, so an overlong two-byte form
    // yields two and a four-byte sequence cut by the end yields three; U+0080..U+009F are escaped
    // like C0 controls, while U+00A0 is kept.
    const Case cases[] = {
        {"plain", "bank.img", "\"bank.img\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other controls", "\x01\x1b[\x1f\x7f", "\"\\u0001\\u001b[\\u001f\\u007f\""},
        {"NUL", "a\0b"s, "\"a\\u0000b\""},
        {"a C1 control",
         "\xC2\x9B"
         "2J",
         "\"\\u009b2J\""},
        {"the first character past C1", "\xC2\xA0", "\"\xC2\xA0\""},
        {"valid UTF-8 as it is", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a Latin-1 byte", "caf\xE9", "\"caf" + Bad + "\""},
        {"a stray continuation byte", "\x80x", "\"" + Bad + "x\""},
        {"an overlong form", "\xC0\xAF", "\"" + Bad + Bad + "\""},
        {"an overlong three-byte form", "\xE0\x80\xAF", "\"" + Bad + Bad + Bad + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + Bad + Bad + Bad + "\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"" + Bad + Bad + Bad + Bad + "\""},
        {"a sequence cut by another byte", "\xE2\x82x", "\"" + Bad + Bad + "x\""},
        {"a sequence cut by the end", "x\xF0\x9F\x98", "\"x" + Bad + Bad + Bad + "\""},
        {"a byte no sequence starts with", "\xFF\xFE", "\"" + Bad + Bad + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Json(c.bytes), c.written);
    }
}

TEST(JsonLinesRecords, RecordsAndFailuresAreOneLineEach) {
    // An embedded quote, an empty name and a newline check escaping inside the table arrays.
    const Names names = {"A1", "A \"2\"", "", "A\n4"};
    ListingColumns columns;
    columns[0] = names;
    columns[1] = names;
    std::string out;
    WriteJsonLinesRecord(out, "d/x.img", columns);
    const std::string table = R"(["A1", "A \"2\"", "", "A\n4"])";
    // Each filled column becomes one array, in column order, joined by ", "; the record ends with
    // a single LF.
    EXPECT_EQ(out, "{\"path\": \"d/x.img\", \"tables\": [" + table + ", " + table + "]}\n");

    out.clear();
    // With no column filled, tables is an empty array, and the newline in the path is escaped so
    // the record stays on one line.
    WriteJsonLinesRecord(out, "new\nline.img", {});
    EXPECT_EQ(out, "{\"path\": \"new\\nline.img\", \"tables\": []}\n");

    out.clear();
    // A failure record carries an error string where a listing carries tables.
    WriteJsonLinesFailure(out, "d/gone.img", "No such file or directory");
    EXPECT_EQ(out, "{\"path\": \"d/gone.img\", \"error\": \"No such file or directory\"}\n");
}

// A path that is not UTF-8 is shown with U+FFFD and given exactly in base64 (padding of
// every length).
TEST(JsonLinesRecords, PathThatIsNotUtf8KeepsItsBytesInBase64) {
    struct Case {
        std::string path;
        std::string shown;
        std::string base64;
    };
    // One, two and three bytes give two, one and no padding characters.
    const Case cases[] = {
        {"\xE9", "\xEF\xBF\xBD", "6Q=="},
        {"a\xE9", "a\xEF\xBF\xBD", "Yek="},
        {"ab\xE9", "ab\xEF\xBF\xBD", "YWLp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base64);
        std::string out;
        WriteJsonLinesRecord(out, c.path, {});
        // path_base64 comes right after path, before tables here and before error in the failure
        // record.
        EXPECT_EQ(out, "{\"path\": \"" + c.shown + "\", \"path_base64\": \"" + c.base64 +
                           "\", \"tables\": []}\n");
        out.clear();
        WriteJsonLinesFailure(out, c.path, "Permission denied");
        EXPECT_EQ(out, "{\"path\": \"" + c.shown + "\", \"path_base64\": \"" + c.base64 +
                           "\", \"error\": \"Permission denied\"}\n");
    }
}

}  // namespace
}  // namespace nametables
