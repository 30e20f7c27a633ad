// The `wexfield` command line: parses the arguments, runs the subcommand and
// turns the outcome into an exit status (see cli_error.h) and, with --json,
// a summary on standard output.
#pragma once

namespace wex::cli {

int runCommandLine(int argc, char** argv);

}  // namespace wex::cli
