// What the catalogue's process tests share: running the program, data files with chosen
// names, the scans that say what a catalogue must answer, and readers of its three formats.
#pragma once

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "RecordParsers.h"
#include "RunProcess.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "contents/ScanContents.h"

namespace nametables::testing {

inline ProcessResult RunCatalogue(const std::vector<std::string>& args,
                                  const ProcessSetup& setup = {}) {
    return RunProcess(NAMETABLES_CATALOGUE_EXE, args, setup);
}

// A name padded with blanks to eight characters.
inline std::string Padded(std::string_view name) {
    std::string padded(name);
    padded.resize(8, ' ');
    return padded;
}

// A data file holding one table per entry of `tables`, each of its names given in order
// (the rest blank), with filler around them.
inline std::string BankBytes(const std::vector<std::vector<std::string>>& tables) {
    ByteBuilder bytes;
    bytes.Filler(300);
    for (const auto& names : tables) {
        bytes.Delimiter();
        for (std::size_t j = 0; j < 32; ++j) bytes.Text(Padded(j < names.size() ? names[j] : ""));
        bytes.Marker();
        bytes.Filler(40);
    }
    return bytes.String();
}

inline std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                          &std::free);
    if (!resolved) throw std::runtime_error("cannot resolve " + path);
    return resolved.get();
}

// The tables of every file the file lists below `root` show (no names starting with "."),
// read by the scanner, by absolute path.
inline std::map<std::string, FileContents> ScanTree(const std::string& root) {
    std::map<std::string, FileContents> scans;
    const std::string base = RealPath(root);
    for (auto it = std::filesystem::recursive_directory_iterator(base);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string().starts_with('.')) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) scans.emplace(it->path().string(), ScanContents(it->path().string()));
    }
    return scans;
}

// What find answers for one name.
struct FoundRow {
    std::string path;
    std::string system;
    int slot = 0;
    std::string name;
    std::string volume;  // empty when the format leaves it out (text, mounted)
    bool mounted = true;

    auto operator<=>(const FoundRow&) const = default;
};

// An independent reading of the pattern rules: lower-case both sides, then a substring
// search, or fnmatch(3) against the name without its trailing blanks (the tests' patterns
// hold no "[" or "\", which fnmatch would treat as special).
inline bool ReferenceMatch(std::string pattern, std::string name) {
    const auto lower = [](std::string& text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    };
    lower(pattern);
    lower(name);
    if (pattern.find_first_of("*?") == std::string::npos) return name.find(pattern) != std::string::npos;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// The rows find must give for `patterns` over the scanned files, in find's order.
inline std::vector<FoundRow> ExpectedRows(const std::map<std::string, FileContents>& scans,
                                          const std::vector<std::string>& patterns) {
    std::vector<FoundRow> rows;
    for (const auto& [path, contents] : scans) {
        for (std::size_t k = 0; k < contents.size(); ++k) {
            for (std::size_t j = 0; j < 32; ++j) {
                const std::string name(contents[k][j]);
                if (std::any_of(patterns.begin(), patterns.end(),
                                [&](const std::string& p) { return ReferenceMatch(p, name); })) {
                    rows.push_back(FoundRow{path, std::string(1, static_cast<char>('A' + k)),
                                            static_cast<int>(j + 1), name, "", true});
                }
            }
        }
    }
    std::sort(rows.begin(), rows.end(), [](const FoundRow& a, const FoundRow& b) {
        return std::tie(a.path, a.system, a.slot) < std::tie(b.path, b.system, b.slot);
    });
    return rows;
}

inline std::vector<std::string> SplitLines(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t next = text.find(end, at);
        if (next == std::string::npos) throw std::runtime_error("a line without its end");
        lines.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    return lines;
}

inline std::vector<std::string> SplitFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = line.find(separator, at);
        fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return fields;
        at = next + 1;
    }
}

// find's text: "PATH<TAB>SYSTEM<TAB>SLOT<TAB>NAME[<TAB>not mounted: VOLUME]".
inline std::vector<FoundRow> ParseFoundText(const std::string& out) {
    std::vector<FoundRow> rows;
    for (const std::string& line : SplitLines(out)) {
        const std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() != 4 && fields.size() != 5) throw std::runtime_error("text: " + line);
        FoundRow row{fields[0], fields[1], std::stoi(fields[2]), fields[3], "", true};
        if (fields.size() == 5) {
            if (!fields[4].starts_with("not mounted: ")) throw std::runtime_error("text: " + line);
            row.volume = fields[4].substr(13);
            row.mounted = false;
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<FoundRow> ParseFoundCsv(const std::string& out) {
    const std::vector<std::vector<std::string>> records = ParseCsv(out);
    if (records.empty() ||
        records[0] != std::vector<std::string>{"path", "system", "slot", "name", "volume", "mounted"})
        throw std::runtime_error("csv: no header");
    std::vector<FoundRow> rows;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.size() != 6 || (r[5] != "yes" && r[5] != "no")) throw std::runtime_error("csv row");
        rows.push_back(FoundRow{r[0], r[1], std::stoi(r[2]), r[3], r[4], r[5] == "yes"});
    }
    return rows;
}

// A JSON Lines object's path: "path_base64" when the path is not UTF-8, "path" otherwise.
inline std::string JsonPath(const JsonValue& object) {
    if (const JsonValue* exact = object.Find("path_base64")) return DecodeBase64(exact->string);
    return object.Find("path")->string;
}

inline std::vector<FoundRow> ParseFoundJsonLines(const std::string& out) {
    std::vector<FoundRow> rows;
    for (const std::string& line : SplitLines(out)) {
        const JsonValue object = JsonReader::Parse(line);
        const JsonValue* slot = object.Find("slot");
        const JsonValue* mounted = object.Find("mounted");
        if (slot == nullptr || slot->kind != JsonValue::Kind::Number || mounted == nullptr ||
            mounted->kind != JsonValue::Kind::Boolean || object.names.size() < 6)
            throw std::runtime_error("jsonl: " + line);
        rows.push_back(FoundRow{JsonPath(object), object.Find("system")->string,
                                std::stoi(slot->string), object.Find("name")->string,
                                object.Find("volume")->string, mounted->string == "true"});
    }
    return rows;
}

}  // namespace nametables::testing
