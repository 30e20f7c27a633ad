// `wexfield effect "Gaussian blur"` over sequences of 512 x 512 frames, run
// as a user runs it: the peak resident memory of 30 and of 300 frames (it
// must not grow with the sequence), and the time on one core against every
// core (the goal: at least 5x on 8 cores).
//
//   build/bench/cli/cli_sequence_bench [FRAMES]     (default 300)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cli/frame_io.h"

namespace {

constexpr int32_t kSide = 512;

struct Outcome {
    double seconds = 0;
    long peakKiB = 0;
};

// Smooth frames that differ from one another, as an animation's do.
void writeFrames(const QString& folder, int frames) {
    wex::PlaneSet p(kSide, kSide);
    for (int f = 0; f < frames; ++f) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                p.r(x, y) = static_cast<uint8_t>(x / 2 + f);
                p.g(x, y) = static_cast<uint8_t>(y / 2 + 3 * f);
                p.b(x, y) = static_cast<uint8_t>((x ^ y) + f);
                p.a(x, y) = static_cast<uint8_t>(128 + ((x + y + f) & 127));
            }
        wex::cli::writePicture(QDir(folder).filePath(QString::asprintf("in_%04d.png", f)), p);
    }
}

// Runs the program with `args` and waits for it, with its own peak memory.
Outcome run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(WEXFIELD_PROGRAM));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Outcome o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKiB = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "wexfield failed\n");
        std::exit(1);
    }
    return o;
}

Outcome blur(const QString& folder, int frames, int jobs) {
    return run({"-q", "--force", "--jobs", std::to_string(jobs), "effect", "Gaussian blur", "--set",
                "1=8", QDir(folder).filePath("in_%04d.png").toStdString(), "-o",
                QDir(folder).filePath(QString("out%1_%04d.png").arg(frames)).toStdString()});
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    QTemporaryDir small, large;
    writeFrames(small.path(), 30);
    writeFrames(large.path(), frames);

    // Memory: one core and every core, each with 30 and with all frames.
    for (const int jobs : {1, cores}) {
        const Outcome a = blur(small.path(), 30, jobs), b = blur(large.path(), frames, jobs);
        std::printf("peak memory, %d job%s: 30 frames %ld KiB, %d frames %ld KiB: %.2fx\n", jobs,
                    jobs == 1 ? "" : "s", a.peakKiB, frames, b.peakKiB,
                    static_cast<double>(b.peakKiB) / static_cast<double>(a.peakKiB));
    }

    // Time: one core against every core, taking turns, the median of three.
    std::vector<double> one, all;
    for (int round = 0; round < 3; ++round) {
        one.push_back(blur(large.path(), frames, 1).seconds);
        all.push_back(blur(large.path(), frames, cores).seconds);
    }
    std::sort(one.begin(), one.end());
    std::sort(all.begin(), all.end());
    std::printf(
        "%d frames of %dx%d, Gaussian blur: 1 job %.2f s, %d jobs %.2f s: %.2fx "
        "(goal at least 5x on 8 cores)\n",
        frames, kSide, kSide, one[1], cores, all[1], one[1] / all[1]);
    return 0;
}
