#include "cli/report.h"

#include <cstdio>

namespace wex::cli {

// Each warning is printed with a "wexfield: warning:" prefix and also kept in report.warnings.
void warn(Report& report, const std::string& text) {
    std::fprintf(stderr, "wexfield: warning: %s\n", text.c_str());
    report.warnings.push_back(text);
}

}  // namespace wex::cli
