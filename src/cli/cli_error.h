// How the command line fails: every failure is a CliError whose code is the
// program's exit status and whose text names what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace wex::cli {

enum class ExitCode : int {
    Done = 0,
    FileFailed = 1,  // a file could not be read or written
    BadUsage = 2,    // the command line itself is wrong
};

class CliError : public std::runtime_error {
  public:
    CliError(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

  private:
    ExitCode code_;
};

inline CliError usageError(const std::string& message) {
    return CliError(ExitCode::BadUsage, message);
}
inline CliError fileError(const std::string& message) {
    return CliError(ExitCode::FileFailed, message);
}

}  // namespace wex::cli
