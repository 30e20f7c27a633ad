#include "effects/noise_procedural.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "effects/families.h"
#include "effects/perlin_curves.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"
#include "pixels/row_kernel.h"

namespace wex {

namespace {

// --- Film grain ---------------------------------------------------------------

// The size the host reports for its brush, within the planes the frame has.
void askBrushSizeAgain(EffectFrame& f, EffectHost& host) {
    const int32_t height = host.brushHeight();
    const int32_t width = host.brushWidth();
    f.H = std::clamp(height, 0, f.S.r.yBound());
    f.W = std::clamp(width, 0, f.S.r.xBound());
}

float grainOf(float r, float level) {
    return static_cast<float>(roundEven((r - 0.5f) * level));
}

// Where a pixel falls on the grain grid: its cell and the fraction within it.
struct GridPosition {
    int32_t cell;
    float fraction;
};

GridPosition gridPosition(float scaled) {
    const int32_t cell = floorInt(scaled);
    return {cell, scaled - static_cast<float>(cell)};
}

// The grain of one row of pixels, bilinear between the grid rows above
// (top, gy) and below (bottom, gy + 1) at fraction fy, each pixel at its grid
// column cells[x] and fraction fractions[x].
WEX_ROW_KERNEL
void grainRow(const float* __restrict top, const float* __restrict bottom,
              const int32_t* __restrict cells, const float* __restrict fractions, float fy,
              float* __restrict out, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const int32_t gx = cells[x];
        const float fx = fractions[x];
        out[x] = fy * (fx * bottom[gx + 1] + (1 - fx) * bottom[gx]) +
                 (1 - fy) * (fx * top[gx + 1] + (1 - fx) * top[gx]);
    }
}

// Levels up to this keep every grain below 2^22 in size (a grain is never
// more than half a level), where the float adder rounds it to a whole number
// exactly as lrint does; larger levels take lrint itself.
constexpr float kLevelRoundedByAdding = 2097152.0f;  // 2^21

// dst = src + grain rounded (ties to even), limited to 0..255.
WEX_ROW_KERNEL
void addSmallGrain(const uint8_t* __restrict src, const float* __restrict grain,
                   uint8_t* __restrict dst, int32_t n) {
    constexpr float kShift = 12582912.0f;  // 1.5 * 2^23
    for (int32_t x = 0; x < n; ++x) {
        const int32_t whole = static_cast<int32_t>((grain[x] + kShift) - kShift);
        dst[x] = clampByte(src[x] + whole);
    }
}

void addAnyGrain(const uint8_t* src, const float* grain, uint8_t* dst, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        dst[x] = clampByte(src[x] + roundEven(grain[x]));
}

// --- Perlin noise -------------------------------------------------------------

// Noise coordinate of pixel index p in octave k: p / m / q + o.
float octaveCoordinate(int32_t p, int32_t k, int32_t scale) {
    const int32_t o = roundEven(k * 13.154);
    const float m = static_cast<float>(k * 0.372 + 1);
    const float q = static_cast<float>(scale) * 4;
    return static_cast<float>(p) / m / q + static_cast<float>(o);
}

// --- Snowfall -----------------------------------------------------------------

std::vector<SnowFlake> newSnowFlakes(int32_t count, float speed, float wind, int32_t W, int32_t H,
                                     UniformRandom& rnd) {
    std::vector<SnowFlake> flakes(static_cast<size_t>(std::max(count, 0)));
    for (SnowFlake& flake : flakes) {
        flake.depth = 1 - rnd.next();
        flake.x = rnd.next() * static_cast<float>(W);
        flake.y = rnd.next() * static_cast<float>(H);
        flake.vx = rnd.next() * wind;
        flake.vy = flake.depth * speed;
    }
    return flakes;
}

void drawFlake(EffectFrame& f, const SnowFlake& flake, float radius) {
    uint8_t* const planes[3] = {f.D.r.data(), f.D.g.data(), f.D.b.data()};
    filterlib::AAcpenPlanes(planes, flake.x, flake.y, radius, 255.0f, 0.2f, f.W + 1, f.H + 1);
}

// A flake that drifts more than margin beyond one edge comes back at the
// opposite one, margin outside the picture.
float wrapped(float p, int32_t extent, float margin) {
    if (p < -margin) return static_cast<float>(extent) + margin;
    if (p > static_cast<float>(extent) + margin) return -margin;
    return p;
}

void moveFlake(SnowFlake& flake, float wind, float turbulence, float margin, int32_t W, int32_t H) {
    const float at[3] = {static_cast<float>(flake.x / (W / 4.0)),
                         static_cast<float>(flake.y / (H / 4.0)), flake.depth};
    flake.vx = turbulence * filterlib::noise3(at) + wind;
    flake.x += flake.vx;
    flake.y += flake.vy;
    flake.x = wrapped(flake.x, W, margin);
    flake.y = wrapped(flake.y, H, margin);
}

}  // namespace

void valueNoise(EffectFrame& f, int32_t amount) {
    filterlib::ApplyValueNoise(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.D.a.data(), f.mode, f.W,
                               f.H, amount);
}

void colorNoise(EffectFrame& f, int32_t amount) {
    filterlib::ApplyColorNoise(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.D.a.data(), f.mode, f.W,
                               f.H, amount);
}

void jitter(EffectFrame& f, int32_t amount) {
    filterlib::FastJitter(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.S.a.data(), f.W, f.H,
                          f.S.r.data(), f.S.g.data(), f.S.b.data(), amount, f.mode);
}

void filmGrain(EffectFrame& f, float redLevel, float greenLevel, float blueLevel, float grainScale,
               EffectHost* host, UniformRandom& rnd, EffectScratch& scratch) {
    if (!(grainScale > 0)) return;
    if (host) askBrushSizeAgain(f, *host);
    const float e = grainScale / 10;
    const int32_t cw = floorInt(static_cast<float>(f.W) / e);
    const int32_t ch = floorInt(static_cast<float>(f.H) / e);

    // Red, green, blue. The draws fill the raw grids but for their spare
    // column and row, which the softening does not read; it fills the same
    // part of the grain grids, whose spare column and row the spreading below
    // may read, as 0.
    FloatPlane* raw[3] = {&scratch.floats[0], &scratch.floats[1], &scratch.floats[2]};
    FloatPlane* grain[3] = {&scratch.floats[3], &scratch.floats[4], &scratch.floats[5]};
    for (int c = 0; c < 3; ++c) {
        raw[c]->reshapeForOverwrite(cw + 1, ch + 1);
        grain[c]->reshapeForOverwrite(cw + 1, ch + 1);
    }
    // Each cell draws red, blue, green in turn: a row's draws come as one block.
    std::vector<float> draws(3 * (static_cast<size_t>(cw) + 1));
    for (int32_t gy = 0; gy <= ch; ++gy) {
        rnd.fill(draws.data(), draws.size());
        float* red = raw[0]->row(gy);
        float* green = raw[1]->row(gy);
        float* blue = raw[2]->row(gy);
        for (int32_t gx = 0; gx <= cw; ++gx) {
            red[gx] = grainOf(draws[3 * gx], redLevel);
            blue[gx] = grainOf(draws[3 * gx + 1], blueLevel);
            green[gx] = grainOf(draws[3 * gx + 2], greenLevel);
        }
    }
    for (int c = 0; c < 3; ++c) {
        FloatPlane& g = *grain[c];
        filterlib::ConvolveF(raw[c]->data(), g.data(), cw + 1, ch + 1, 1, 1, 1, 1, 2, 1, 1, 1, 1,
                             10, 0);
        for (int32_t gy = 0; gy <= ch; ++gy)
            g(cw + 1, gy) = 0.0f;
        std::fill_n(g.row(ch + 1), g.stride(), 0.0f);
    }

    const float s = 1 / e;
    const size_t width = static_cast<size_t>(std::max(f.W, 0));
    std::vector<int32_t> cells(width);
    std::vector<float> fractions(width), rowGrain(width);
    for (int32_t x = 0; x < f.W; ++x) {
        const GridPosition col = gridPosition(s * static_cast<float>(x));
        cells[x] = col.cell;
        fractions[x] = col.fraction;
    }
    const bool small = std::fabs(redLevel) <= kLevelRoundedByAdding &&
                       std::fabs(greenLevel) <= kLevelRoundedByAdding &&
                       std::fabs(blueLevel) <= kLevelRoundedByAdding;
    for (int32_t y = 0; y < f.H; ++y) {
        const GridPosition row = gridPosition(static_cast<float>(y) * s);
        for (int c = 0; c < 3; ++c) {
            grainRow(grain[c]->row(row.cell), grain[c]->row(row.cell + 1), cells.data(),
                     fractions.data(), row.fraction, rowGrain.data(), f.W);
            const uint8_t* src = f.S.channel(c).row(y);
            uint8_t* dst = f.D.channel(c).row(y);
            if (small)
                addSmallGrain(src, rowGrain.data(), dst, f.W);
            else
                addAnyGrain(src, rowGrain.data(), dst, f.W);
        }
    }
}

void perlinNoise(EffectFrame& f, int32_t iterations, int32_t scale, int32_t speed, int32_t type,
                 int32_t currentFrame) {
    const float time = static_cast<float>(speed / 100.0 * (currentFrame / 5.0));
    const int32_t W = f.W, H = f.H, n = iterations;
    // The first two coordinates of every octave, worked out once per column and
    // row; the columns' lattice cells and fractions too, which every row shares.
    std::vector<filterlib::Noise3Columns> across(std::max(n, 0));
    std::vector<std::vector<float>> down(std::max(n, 0));
    std::vector<float> xs(static_cast<size_t>(W) + 1);
    for (int32_t k = 1; k <= n; ++k) {
        for (int32_t x = 0; x <= W; ++x)
            xs[x] = octaveCoordinate(x, k, scale);
        across[k - 1].set(xs.data(), W + 1);
        for (int32_t y = 0; y <= H; ++y)
            down[k - 1].push_back(octaveCoordinate(y, k, scale));
    }
    // A row's octaves are kept side by side: its bytes are rounded from all of them.
    const size_t width = static_cast<size_t>(W) + 1;
    std::vector<float> octaves(width * std::max(n, 0));
    std::vector<const float*> rows(std::max(n, 0));
    for (int32_t k = 0; k < n; ++k)
        rows[k] = octaves.data() + width * k;
    for (int32_t y = 0; y <= H; ++y) {
        for (int32_t k = 0; k < n; ++k)
            filterlib::noise3Row(across[k], down[k][y], time, octaves.data() + width * k);
        uint8_t* r = f.D.r.row(y);
        octaveRowBytes(rows.data(), n, type, width, r);
        std::copy_n(r, width, f.D.g.row(y));
        std::copy_n(r, width, f.D.b.row(y));
    }
}

void snowfall(EffectFrame& f, float flakes, float velocity, float windSpeed, float turbulence,
              float size, uint8_t snowRenderFlag, NoiseState& state, UniformRandom& rnd) {
    const float wind = windSpeed / 10 / 10;
    const float turb = (turbulence / 10) / 10;
    if (snowRenderFlag != 255)
        state.SnowFlakes = newSnowFlakes(floorInt(flakes), velocity / 10, wind, f.W, f.H, rnd);
    for (int c = 0; c < 3; ++c)
        f.D.channel(c) = f.S.channel(c);
    for (SnowFlake& flake : state.SnowFlakes)
        for (int step = 0; step < 10; ++step) {
            if (step < 5) drawFlake(f, flake, size * flake.depth);
            moveFlake(flake, wind, turb, size, f.W, f.H);
        }
}

void registerNoiseEffects(EffectTable& table) {
    table["Value noise"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        valueNoise(f, roundEven(v[0]));
    };
    table["Color noise"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        colorNoise(f, roundEven(v[0]));
    };
    table["Jitter"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        jitter(f, roundEven(v[0]));
    };
    table["Film grain"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        filmGrain(f, v[0], v[1], v[2], v[3], state.host, state.rnd, state.family.scratch);
    };
    table["Perlin noise"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        perlinNoise(f, roundEven(v[0]), roundEven(v[1]), roundEven(v[2]), roundEven(v[3]),
                    state.CurrentFrame);
    };
    table["Snowfall"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        snowfall(f, v[0], v[1], v[2], v[3], v[4], state.flags.SnowRenderFlag, state.family.noise,
                 state.rnd);
    };
}

}  // namespace wex
