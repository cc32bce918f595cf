/*
 * Parses argv into calls to the option and operand callbacks, in argument order. An argument is an
 * operand (anything after "--", "-" alone, or anything not starting with '-'), the "--" marker, a
 * long option resolved by FindLongOption, or a cluster of short letters read left to right. A
 * value comes from after "=" or from the rest of the cluster; failing that, it is the next
 * argument, which is then skipped. Each error is a UsageError naming the option as typed or as
 * matched.
 */
#include "cli/OptionParser.h"

#include <string>
#include <vector>

#include "platform/core/StandardError.h"

namespace nametables {

namespace {

// The option that `name` names in full, or by a prefix that no other option shares. Raises
// UsageError for an unknown or ambiguous name.
const KnownOption& FindLongOption(std::span<const KnownOption> known, std::string_view name,
                                  std::string_view arg) {
    std::vector<const KnownOption*> candidates;
    // An empty name, as in "--=x", matches nothing; otherwise it would be a prefix of every
    // option.
    if (!name.empty()) {
        for (const KnownOption& candidate : known) {
            // An exact name wins even when it is also a prefix of a longer one: with "list" and
            // "list-all" known, "--list" returns "list", whatever their order.
            if (candidate.name == name) return candidate;
            if (candidate.name.starts_with(name)) candidates.push_back(&candidate);
        }
    }
    if (candidates.empty()) throw UsageError("unknown option " + QuoteName(arg));
    if (candidates.size() > 1) {
        // The message quotes the name as typed, without "=VALUE", and lists every option it is a
        // prefix of, in the order of `known`.
        std::string message =
            "option " + QuoteName("--" + std::string(name)) + " is ambiguous; possibilities:";
        for (const KnownOption* candidate : candidates) {
            message += " '--";
            message += candidate->name;
            message += "'";
        }
        throw UsageError(message);
    }
    return *candidates.front();
}

}  // namespace

void ParseOptions(int argc, char* argv[], std::span<const KnownOption> known,
                  const std::function<void(int id, std::string_view value)>& option,
                  const std::function<void(std::string_view operand)>& operand) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {  // "-" alone is an operand
            operand(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // Example: for "--mask=*.c", '=' is at index 6, so the name is the 4 bytes "mask";
            // without '=', the name is everything after "--".
            const std::string_view name = arg.substr(2, equals == arg.npos ? arg.npos : equals - 2);
            const KnownOption& found = FindLongOption(known, name, arg);
            const std::string shown = "'--" + std::string(found.name) + "'";
            if (!found.takesValue) {
                if (equals != arg.npos) throw UsageError("option " + shown + " takes no value");
                option(found.id, {});
            } else if (equals != arg.npos) {
                option(found.id, arg.substr(equals + 1));
            } else if (i + 1 < argc) {
                option(found.id, argv[++i]);
            } else {
                throw UsageError("option " + shown + " needs a value");
            }
        } else {
            // A cluster of short options; a value is the rest of the cluster or the next
            // argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const char letter = arg[k];
                const KnownOption* found = nullptr;
                for (const KnownOption& candidate : known) {
                    if (candidate.letter != '\0' && candidate.letter == letter) found = &candidate;
                }
                const std::string shown = QuoteName(std::string("-") + letter);
                if (found == nullptr) throw UsageError("unknown option " + shown);
                if (!found->takesValue) {
                    option(found->id, {});
                    continue;
                }
                // Example: "-m*.c" gives -m the value "*.c". In "-rm MASK", -r is handled first,
                // then -m ends the cluster and takes the next argument.
                if (k + 1 < arg.size()) {
                    option(found->id, arg.substr(k + 1));
                } else if (i + 1 < argc) {
                    option(found->id, argv[++i]);
                } else {
                    throw UsageError("option " + shown + " needs a value");
                }
                // A value ends the cluster: the letters after a value-taking letter are its value,
                // never further options.
                break;
            }
        }
    }
}

}  // namespace nametables
