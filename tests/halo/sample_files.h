// The sample settings files shipped in samples/, for tests that go over all of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wex::halo::testing {

std::filesystem::path samplesFolder();
std::vector<std::filesystem::path> sampleFiles();
std::string readFile(const std::filesystem::path& path);

// A fresh folder of its own for one test, removed with everything in it at the end.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& file) const { return path_ / file; }

  private:
    std::filesystem::path path_;
};

}  // namespace wex::halo::testing
