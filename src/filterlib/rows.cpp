#include "filterlib/rows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include <omp.h>

#include "filterlib/filterlib.h"

namespace wex::filterlib {

namespace {

// The processors this process may run on, as OpenMP's pool counts them: the
// CPUs of its affinity mask (so `taskset -c 5,6,7` gives three), or
// OMP_NUM_THREADS where that is set. The machine's whole count would put
// more threads than cores on a process held to a few, and every band would
// wait for the slowest. Asked once, before any band runs.
int availableThreads() {
    static const int threads = std::max(1, omp_get_max_threads());
    return threads;
}

std::atomic<int> configuredThreads{0};

}  // namespace

void setThreadCount(int threads) {
    configuredThreads = threads > 0 ? threads : 0;
}

int threadCount() {
    int n = configuredThreads;
    return n > 0 ? n : availableThreads();
}

namespace detail {

namespace {

// Below this much work per thread, handing a band to another thread costs more
// than it saves.
constexpr int64_t kWorkPerThread = 1 << 17;

}  // namespace

void parallelRows(int64_t rows, int64_t workPerRow,
                  const std::function<void(int64_t first, int64_t end)>& body) {
    if (rows <= 0) return;
    int64_t work = rows * std::max<int64_t>(workPerRow, 1);
    int64_t useful = std::max<int64_t>(1, work / kWorkPerThread);
    int threads = static_cast<int>(std::min<int64_t>({threadCount(), useful, rows}));
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    // The pool's threads outlive the call; one band each, in order, so that a
    // band's rows stay together in one thread's cache. An exception must not
    // leave the parallel region: each band keeps its own and the first is
    // rethrown here.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int t = 0; t < threads; ++t) {
        try {
            body(rows * t / threads, rows * (t + 1) / threads);
        } catch (...) {
            failures[static_cast<size_t>(t)] = std::current_exception();
        }
    }
    for (auto& f : failures)
        if (f) std::rethrow_exception(f);
}

namespace {

template <typename Out, typename In>
void padRowOf(Out* __restrict dst, const In* __restrict row, int32_t w, int32_t pad) {
    for (int32_t i = 0; i < pad; ++i)
        dst[i] = row[0];
    for (int32_t x = 0; x < w; ++x)
        dst[pad + x] = row[x];
    for (int32_t i = 0; i < pad; ++i)
        dst[pad + w + i] = row[w - 1];
}

}  // namespace

WEX_ROW_KERNEL
void padRow(float* dst, const uint8_t* row, int32_t w, int32_t pad) {
    padRowOf(dst, row, w, pad);
}

WEX_ROW_KERNEL
void padRow(float* dst, const float* row, int32_t w, int32_t pad) {
    padRowOf(dst, row, w, pad);
}

WEX_ROW_KERNEL
void padRow(uint8_t* dst, const uint8_t* row, int32_t w, int32_t pad) {
    padRowOf(dst, row, w, pad);
}

WEX_ROW_KERNEL
void storeMasked(uint8_t* out, const uint8_t* computed, const uint8_t* alpha, int32_t needed,
                 int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        out[x] = alpha[x] >= needed ? computed[x] : out[x];
}

}  // namespace detail
}  // namespace wex::filterlib
