#include "cli/ProgramMessages.h"

#include <cerrno>
#include <optional>

#include "cli/ListingOutput.h"
#include "cli/OutputTarget.h"
#include "platform/core/StandardError.h"

namespace nametables {

void ReportLine(std::string_view program, std::string_view message) {
    ReportToStandardError(program, message);
}

void ReportProblem(std::string_view program, const Error& error, bool aboutStandardOutput) {
    ReportLine(program, (aboutStandardOutput ? error.Path() : QuoteName(error.Path())) + ": " +
                            error.Reason());
}

int PrintToStandardOutput(std::string_view program, const std::string& text) {
    try {
        ListingOutput out(ResolveOutput(std::nullopt));
        out.Buffer() = text;
        out.Finish();
        return 0;
    } catch (const OutputError& error) {
        if (error.Errnum() != EPIPE) ReportProblem(program, error, true);
        return 1;
    }
}

}  // namespace nametables
