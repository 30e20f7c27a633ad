// The progress bar of a long run, on standard error while it is a terminal:
// frames done, the rate, and the time left, redrawn in place at most ten
// times a second and cleared at the end.
#pragma once

#include <chrono>
#include <cstdio>

namespace wex::cli {

class ProgressBar {
  public:
    // Shown only when `enabled` and `out` is a terminal.
    ProgressBar(int total, bool enabled, std::FILE* out = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int done);

  private:
    using Clock = std::chrono::steady_clock;
    void draw(int done);

    int total_;
    bool shown_;
    std::FILE* out_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
};

}  // namespace wex::cli
