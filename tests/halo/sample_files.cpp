/*
 * Finds the sample settings files and reads them as raw bytes, and gives each test a scratch
 * folder of its own. The files are sorted so their order is the same on every run. The folder name
 * carries the process id, so separate test processes do not share a folder, and any leftovers are
 * removed first.
 */
#include "sample_files.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace wex::halo::testing {

std::filesystem::path samplesFolder() {
    return HALO_SAMPLES_DIR;
}

std::vector<std::filesystem::path> sampleFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(samplesFolder()))
        if (entry.path().extension() == ".lfs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing out of a destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace wex::halo::testing
