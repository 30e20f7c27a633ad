// What a command did, for the closing line on the terminal and for --json.
#pragma once

#include <string>
#include <vector>

namespace wex::cli {

struct Report {
    std::string command;
    int frames = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> outputs;
    std::vector<std::string> warnings;
    double seconds = 0;
};

// Warnings go to standard error as they arise; the report keeps them too.
void warn(Report& report, const std::string& text);

}  // namespace wex::cli
