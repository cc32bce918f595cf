// The --files0-from reader against a plain split of the whole list at its NUL bytes, with
// the bytes arriving in blocks of fuzzed sizes: the same names in the same order, an empty
// name or one longer than MaxListedName refused in its place.
//
// Input: a byte that picks the block sizes, then the list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "cli/NameList.h"

namespace {

void Expect(bool holds, const char* what) { nametables::fuzz::Check(holds, "fuzz_files0", what); }

// What an operand comes out as: its path, or its refusal's reason.
std::string Shown(const nametables::Operand& operand) {
    return operand.refusal ? "refused: " + operand.refusal->Reason() : operand.path;
}

std::vector<std::string> ReferenceSplit(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\0', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        const std::string number = std::to_string(names.size() + 1);
        if (name.empty()) {
            names.push_back("refused: name " + number + " is empty");
        } else if (name.size() > nametables::MaxListedName) {
            names.push_back("refused: name " + number + " is longer than " +
                            std::to_string(nametables::MaxListedName) + " bytes");
        } else {
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    std::uint32_t state = input.Byte() * 2654435761u + 1;
    const std::string list = input.Rest();

    nametables::NameListSplitter splitter("LIST");
    std::vector<std::string> names;
    const auto take = [&](std::optional<nametables::Operand> operand) {
        if (!operand) return false;
        if (operand->refusal) Expect(operand->refusal->Path() == "LIST", "a refusal names another file");
        names.push_back(Shown(*operand));
        return true;
    };
    std::size_t fed = 0;
    while (fed < list.size()) {
        // Blocks of 1 to 64 bytes, or now and then a long one.
        state = state * 1103515245u + 12345u;
        const std::size_t block = (state >> 16) % 8 == 0 ? 5000 : 1 + (state >> 16) % 64;
        const std::string_view bytes = std::string_view(list).substr(fed, block);
        splitter.Feed(bytes);
        fed += bytes.size();
        for (;;) {
            const bool holds = splitter.HoldsName();
            if (!take(splitter.Next())) {
                Expect(!holds, "holds a name it does not give");
                break;
            }
        }
    }
    take(splitter.Finish());
    Expect(!splitter.Next() && !splitter.Finish(), "a name after the end");
    Expect(names == ReferenceSplit(list), "cuts the list otherwise than at its NUL bytes");
    return 0;
}
