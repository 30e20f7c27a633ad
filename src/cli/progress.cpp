/*
 * Draws a one-line text progress bar in place with \r and an erase-to-end escape, throttled to
 * kRedrawInterval, and clears it when destroyed.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <string>

namespace wex::cli {

namespace {

constexpr int kBarCells = 30;
constexpr std::chrono::milliseconds kRedrawInterval{100};

std::string clockText(double seconds) {
    // The time is rounded to whole seconds and minutes never carry into hours, so 125.6 s prints
    // as "2:06" and 3700 s as "61:40".
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(int total, bool enabled, std::FILE* out)
    : total_(total), shown_(enabled && total > 0 && ::isatty(::fileno(out))), out_(out) {}

ProgressBar::~ProgressBar() {
    if (shown_) std::fprintf(out_, "\r\033[K");
}

void ProgressBar::update(int done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    // The last frame is always drawn. lastDraw_ starts at the clock's epoch, so the first update
    // draws as well.
    if (done < total_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    draw(done);
}

void ProgressBar::draw(int done) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const double rate = elapsed > 0 ? done / elapsed : 0;
    // For example, 7 of 20 frames fill 7 * 30 / 20 = 10 of the 30 cells.
    const int filled = total_ > 0 ? done * kBarCells / total_ : 0;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kBarCells, ' ');
    // The time left is left blank until a rate can be measured.
    const std::string left = rate > 0 ? clockText((total_ - done) / rate) + " left" : "";
    std::fprintf(out_, "\r\033[K[%s] %d/%d frames  %.1f/s  %s", bar.c_str(), done, total_, rate,
                 left.c_str());
    std::fflush(out_);
}

}  // namespace wex::cli
