#include "effects/artistic_key.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"
#include "pixels/row_kernel.h"

namespace wex {

namespace {

// --- Wet paint ------------------------------------------------------------------
//
// Each drip runs down one column, so the drips are painted into the colour
// planes turned on their side (one column a row of bytes), where a drip is a
// run of neighbouring bytes that vector registers take sixteen at a time. The
// drips of a row go in before those of the row above, as the columns' bytes
// must see them; within a row each drip has a column of its own.

// Columns of the turned planes carry this many spare bytes past the frame's
// last row, so that a drip's last block of lanes stays within its column.
constexpr int32_t kDripLanes = 16;

// Where each pixel of row y drips to: round(r * (y + (|a| * e) div 255)), at
// most H, with e the pixel's brightness (its darkness when a < 0) and r its
// draw. The product is taken in double as before; it lies in 0..2^31, where
// adding and taking away 1.5 * 2^52 rounds it to even as lrint does, in a
// form that vectorises.
WEX_ROW_KERNEL
void dripEnds(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
              const float* __restrict draws, int32_t a, int32_t y, int32_t H,
              int32_t* __restrict ends, int32_t n) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    const int32_t flip = a < 0 ? 255 : 0;          // 255 - e is e xor 255 for a byte
    const int32_t length = std::abs(a);
    for (int32_t x = 0; x < n; ++x) {
        const int32_t e = ((r[x] + g[x] + b[x]) / 3) ^ flip;
        const double reach = y + length * e / 255;
        const int32_t end = static_cast<int32_t>((draws[x] * reach + kShift) - kShift);
        ends[x] = std::min(end, H);
    }
}

// The pixels of row y that drip at all, as lanes of their own.
struct RowDrips {
    std::vector<int32_t> x, end;
    std::vector<uint16_t> step;

    void collect(const int32_t* ends, int32_t y, int32_t n) {
        x.clear();
        end.clear();
        step.clear();
        for (int32_t i = 0; i < n; ++i) {
            if (ends[i] < y) continue;
            x.push_back(i);
            end.push_back(ends[i]);
            step.push_back(static_cast<uint16_t>(255 / std::max(ends[i] - y, 1)));
        }
    }
};

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

// The count bytes of one turned column from a drip's top down take the drip
// whose top colour is top: the byte k rows down, p, becomes
// (top * (255 - l) + p * l) div 255 with l = step * k, which stays within 255
// over the drip. There the sum v stays within 255 * 255 in 16 bits, where
// (v + 1 + (v >> 8)) >> 8 is v div 255. The lanes of the last block past the
// drip's end wrap round in their arithmetic and keep their bytes.
inline void dripDown(uint8_t* column, uint16_t top, uint16_t step, int32_t count) {
    Words16 lane;
    for (int32_t k = 0; k < kDripLanes; ++k)
        lane[k] = static_cast<uint16_t>(k);
    const Words16 slope = step * lane;
    for (int32_t at = 0; at < count; at += kDripLanes) {
        Bytes16 bytes;
        __builtin_memcpy(&bytes, column + at, sizeof bytes);
        const Words16 p = __builtin_convertvector(bytes, Words16);
        const Words16 l = slope + static_cast<uint16_t>(step * at);
        const Words16 v = top * (255 - l) + p * l;
        const Words16 blended = (v + 1 + (v >> 8)) >> 8;
        const uint16_t within = static_cast<uint16_t>(std::min(count - at, kDripLanes));
        bytes = __builtin_convertvector(lane < within ? blended : p, Bytes16);
        __builtin_memcpy(column + at, &bytes, sizeof bytes);
    }
}

// The row's drips, in each of the turned planes; tops are the row's colours.
WEX_ROW_KERNEL
void paintDrips(const RowDrips& drips, int32_t y, const uint8_t* const tops[3],
                Plane* const columns[3]) {
    const size_t n = drips.x.size();
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i) {
            const int32_t x = drips.x[i];
            dripDown(columns[c]->row(x) + y, tops[c][x], drips.step[i], drips.end[i] - y + 1);
        }
}

// A square of 16 x 16 bytes turned over in registers: four rounds of
// interleaving the bytes of row k with those of row k + 8 turn it over whole.
void turnSquare(const uint8_t* in, ptrdiff_t inStride, uint8_t* out, ptrdiff_t outStride) {
    Bytes16 rows[kDripLanes], next[kDripLanes];
    for (int32_t k = 0; k < kDripLanes; ++k)
        __builtin_memcpy(&rows[k], in + inStride * k, sizeof(Bytes16));
    for (int round = 0; round < 4; ++round) {
        for (int32_t k = 0; k < kDripLanes / 2; ++k) {
            next[2 * k] =
                shuffleLanes(rows[k], rows[k + 8],
                             Bytes16{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
            next[2 * k + 1] =
                shuffleLanes(rows[k], rows[k + 8],
                             Bytes16{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
        }
        __builtin_memcpy(rows, next, sizeof rows);
    }
    for (int32_t k = 0; k < kDripLanes; ++k)
        __builtin_memcpy(out + outStride * k, &rows[k], sizeof(Bytes16));
}

// to(j, i) = from(i, j) for i 0..w, j 0..h: whole squares in registers, the
// rest byte by byte.
void turn(const Plane& from, Plane& to, int32_t w, int32_t h) {
    const uint8_t* in = from.data();
    uint8_t* out = to.data();
    const ptrdiff_t inStride = from.stride(), outStride = to.stride();
    const int32_t wholeW = (w + 1) / kDripLanes * kDripLanes;
    const int32_t wholeH = (h + 1) / kDripLanes * kDripLanes;
    for (int32_t j = 0; j < wholeH; j += kDripLanes)
        for (int32_t i = 0; i < wholeW; i += kDripLanes)
            turnSquare(in + inStride * j + i, inStride, out + outStride * i + j, outStride);
    for (int32_t j = 0; j <= h; ++j)
        for (int32_t i = j < wholeH ? wholeW : 0; i <= w; ++i)
            out[outStride * i + j] = in[inStride * j + i];
}

enum class Screen { Green, Blue };

// The key of a green or blue screen: 255 where the screen colour dominates.
void screenKey(EffectFrame& f, Screen screen, int32_t low, int32_t high, uint8_t keyRenderFlag) {
    const KeyTable ramp = KeyRamp(low, high);
    const bool preview = keyRenderFlag != 255;
    for (int32_t y = 0; y <= f.H; ++y) {
        const uint8_t* sr = f.S.r.row(y);
        const uint8_t* sg = f.S.g.row(y);
        const uint8_t* sb = f.S.b.row(y);
        uint8_t* dr = f.D.r.row(y);
        uint8_t* dg = f.D.g.row(y);
        uint8_t* db = f.D.b.row(y);
        uint8_t* da = f.D.a.row(y);
        for (int32_t x = 0; x <= f.W; ++x) {
            const int32_t R = sr[x], G = sg[x], B = sb[x];
            const int32_t keyed = screen == Screen::Green ? G : B;
            const int32_t k = ramp[(255 - R) * keyed / 255];
            if (preview) {
                // The keyed channel gives up its spill as the key rises.
                const int32_t spillFree = (k * std::min(G, B) + (255 - k) * keyed) / 255;
                const int32_t s = CheckerShade(x, y);
                const auto over = [&](int32_t v) {
                    return static_cast<uint8_t>((s * k + v * (255 - k)) / 255);
                };
                dr[x] = over(R);
                dg[x] = over(screen == Screen::Green ? spillFree : G);
                db[x] = over(screen == Screen::Blue ? spillFree : B);
            }
            // k measures the backdrop (the preview shows the checkerboard
            // where it is high), so the opacity is its complement.
            da[x] = static_cast<uint8_t>(255 - k);
        }
    }
}

}  // namespace

void applyCurrentPaper(EffectFrame& f, int32_t amount, EffectHost& host) {
    const int32_t paperWidth = host.paperWidth();
    const int32_t paperHeight = host.paperHeight();
    const Plane bump = host.bump();
    // Never read beyond the bump map the host handed over.
    const int32_t PW = std::min(paperWidth, bump.xBound());
    const int32_t PH = std::min(paperHeight, bump.yBound());
    if (PW < 1 || PH < 1) return;
    FloatPlane map(PW, PH);
    for (int32_t y = 0; y <= PH; ++y)
        for (int32_t x = 0; x <= PW; ++x)
            map(x, y) = (bump(x, y) - 128) / 128.0f;
    filterlib::ApplyPaperTexture(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.D.a.data(), map.data(),
                                 f.mode, f.W, f.H, PW, PH, amount);
}

void wetPaint(EffectFrame& f, int32_t amount, UniformRandom& rnd, std::array<Plane, 3>& columns) {
    rnd.reseed(WetPaintSeed);
    if (f.W < 0 || f.H < 0) return;
    const int32_t n = f.W + 1;
    Plane* turned[3];
    for (int c = 0; c < 3; ++c) {
        columns[c].reshapeForOverwrite(f.H + kDripLanes - 1, f.W);
        turn(f.D.channel(c), columns[c], f.W, f.H);
        turned[c] = &columns[c];
    }
    std::vector<float> draws(static_cast<size_t>(n));
    std::vector<int32_t> ends(static_cast<size_t>(n));
    RowDrips drips;
    for (int32_t y = f.H; y >= 0; --y) {
        rnd.fill(draws.data(), draws.size());
        const uint8_t* tops[3] = {f.S.r.row(y), f.S.g.row(y), f.S.b.row(y)};
        dripEnds(tops[0], tops[1], tops[2], draws.data(), amount, y, f.H, ends.data(), n);
        drips.collect(ends.data(), y, n);
        paintDrips(drips, y, tops, turned);
    }
    for (int c = 0; c < 3; ++c)
        turn(columns[c], f.D.channel(c), f.H, f.W);
}

KeyTable KeyRamp(int32_t low, int32_t high) {
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    KeyTable table{};
    const int32_t range = high == low ? 1 : high - low;
    float acc = 0;
    for (int32_t i = low; i <= high; ++i) {
        acc = std::min(acc, 255.0f);
        table[i] = static_cast<uint8_t>(roundEven(acc));
        acc = static_cast<float>(acc + 255.0 / range);
    }
    std::fill(table.begin(), table.begin() + low + 1, 0);
    std::fill(table.begin() + high, table.end(), 255);
    return table;
}

uint8_t CheckerShade(int32_t x, int32_t y) {
    int32_t c = x % 32 < 16 ? 0 : 255;
    if (y % 32 < 16) c = 255 - c;
    return static_cast<uint8_t>(roundEven(c / 4.0 + 128));
}

void greenscreen(EffectFrame& f, int32_t low, int32_t high, uint8_t keyRenderFlag) {
    screenKey(f, Screen::Green, low, high, keyRenderFlag);
}

void bluescreen(EffectFrame& f, int32_t low, int32_t high, uint8_t keyRenderFlag) {
    screenKey(f, Screen::Blue, low, high, keyRenderFlag);
}

void colorKey(EffectFrame& f, float low, float high, int32_t keyR, int32_t keyG, int32_t keyB,
              uint8_t keyRenderFlag) {
    const KeyTable ramp = KeyRamp(floorInt(low), floorInt(high));
    const bool preview = keyRenderFlag != 255;
    for (int32_t y = 0; y <= f.H; ++y)
        for (int32_t x = 0; x <= f.W; ++x) {
            const int32_t R = f.S.r(x, y), G = f.S.g(x, y), B = f.S.b(x, y);
            const int32_t distance = std::abs(R - keyR) + std::abs(B - keyB) + std::abs(G - keyG);
            const int32_t k = ramp[std::min(distance, 255)];
            if (preview) {
                const int32_t s = CheckerShade(x, y);
                for (int c = 0; c < 3; ++c) {
                    const int32_t v = f.S.channel(c)(x, y);
                    f.D.channel(c)(x, y) = static_cast<uint8_t>((v * k + s * (255 - k)) / 255);
                }
            }
            f.D.a(x, y) = static_cast<uint8_t>(k);
        }
}

void registerArtisticKeyEffects(EffectTable& table) {
    table["Apply current paper"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        if (state.host) applyCurrentPaper(f, roundEven(v[0]), *state.host);
    };
    table["Wet paint"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        wetPaint(f, roundEven(v[0]), state.family.artistic.wetPaintRandom,
                 state.family.scratch.bytes);
    };
    // The third slot ("Artificial green" / "Artificial blue") is not part of the key.
    table["Greenscreen"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        greenscreen(f, roundEven(v[0]), roundEven(v[1]), state.flags.KeyRenderFlag);
    };
    table["Bluescreen"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        bluescreen(f, roundEven(v[0]), roundEven(v[1]), state.flags.KeyRenderFlag);
    };
    table["Color key"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        colorKey(f, v[0], v[1], roundEven(v[2]), roundEven(v[3]), roundEven(v[4]),
                 state.flags.KeyRenderFlag);
    };
}

}  // namespace wex
