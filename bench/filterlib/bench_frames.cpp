/*
 * Builds the benchmark pictures. makeFrame fills r, g, b, a and the float grey plane over (w + 1)
 * x (h + 1) elements and zeroes the output and work planes. It then copies the colours into hr, hg
 * and hb, fills the bump paper, and packs the first w x h pixels into rgb and rgba. A fixed-seed
 * generator supplies the grain, so every run sees the same picture. frames() builds both sizes on
 * first use in a static vector that is never resized, so the Frame references that runs capture
 * stay valid.
 */
#include "bench_frames.h"

#include <cmath>

namespace wex::bench {

namespace {

// A picture with smooth gradients, hard edges and grain, so that every branch
// of the colour and rank filters sees work.
Frame makeFrame(int32_t w, int32_t h) {
    Frame frame;
    Frame* f = &frame;
    f->w = w;
    f->h = h;
    // This is (w + 1) x (h + 1) elements, so 1025 x 1025 = 1,050,625 for the square frame.
    const size_t n = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1);
    for (auto* p :
         {&f->r, &f->g, &f->b, &f->a, &f->dr, &f->dg, &f->db, &f->da, &f->wr, &f->wg, &f->wb})
        p->assign(n, 0);
    f->f.assign(n, 0.0f);
    f->df.assign(n, 0.0f);
    uint32_t state = 12345;
    auto grain = [&state] {
        state = state * 1664525u + 1013904223u;
        // Takes the top five bits of a linear congruential step, giving 0..31; the -16 at each use
        // shifts this to -16..15.
        return static_cast<int32_t>(state >> 27);  // 0..31
    };
    auto byte = [](double v) { return static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, v))); };
    for (int32_t y = 0; y <= h; ++y) {
        for (int32_t x = 0; x <= w; ++x) {
            const size_t i = static_cast<size_t>(y) * (w + 1) + x;
            const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
            // Lays out blocks of 97 x 89 pixels in a checkerboard; in the alternate blocks green
            // drops to 0.4 of its gradient.
            const bool block = ((x / 97) + (y / 89)) % 2 == 0;
            f->r[i] = byte(255 * u + grain() - 16);
            f->g[i] = byte(255 * v * (block ? 1.0 : 0.4) + grain() - 16);
            f->b[i] = byte(128 + 127 * std::sin(12 * u + 7 * v) + grain() - 16);
            // Alpha is 0 in the leftmost eighth (x < 128 when w = 1024) and 224..255 everywhere
            // else.
            f->a[i] = byte(x < w / 8 ? 0 : 255 - grain());
            f->f[i] = (f->r[i] + f->g[i] + f->b[i]) / 3.0f;
        }
    }
    f->hr = f->r;
    f->hg = f->g;
    f->hb = f->b;
    f->bump.resize(65 * 65);
    for (size_t i = 0; i < f->bump.size(); ++i)
        f->bump[i] = (grain() - 16) / 16.0f;
    f->rgb.resize(static_cast<size_t>(w) * h * 3);
    f->rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // i walks the rows of the padded planes and o the rows of exactly w pixels, so the
            // extra column and row are left out.
            const size_t i = static_cast<size_t>(y) * (w + 1) + x;
            const size_t o = static_cast<size_t>(y) * w + x;
            const uint8_t px[4] = {f->r[i], f->g[i], f->b[i], f->a[i]};
            for (int c = 0; c < 3; ++c)
                f->rgb[3 * o + c] = px[c];
            for (int c = 0; c < 4; ++c)
                f->rgba[4 * o + c] = px[c];
        }
    }
    return frame;
}

}  // namespace

std::vector<Frame>& frames() {
    static std::vector<Frame> all = [] {
        std::vector<Frame> v;
        v.push_back(makeFrame(1024, 1024));
        v.push_back(makeFrame(3840, 2160));
        return v;
    }();
    return all;
}

}  // namespace wex::bench
