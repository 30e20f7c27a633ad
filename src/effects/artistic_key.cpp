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

// A drip that starts at (x, y) and runs down to row end: the source colour
// there fades into what D already holds, fully opaque at the top.
struct Drip {
    int32_t x, end;
    uint32_t step, r, g, b;
};

// (top * (255 - l) + p * l) div 255 for l in 0..255.
inline uint8_t dripBlend(uint32_t top, uint8_t p, uint32_t l) {
    return static_cast<uint8_t>((top * (255 - l) + p * l) / 255);
}

// dripBlend for the columns whose drip reaches row j, down rows below its
// top, in 16-bit lanes: there the blend's sum v stays within 255 * 255, and
// for every such v, (v + 1 + (v >> 8)) >> 8 is v div 255. Where a
// drip does not reach the row, the arithmetic wraps round; what it gives
// there is never kept.
WEX_ROW_KERNEL
void blendDripRow(uint8_t* __restrict row, const uint8_t* __restrict top,
                  const uint16_t* __restrict ends, const uint16_t* __restrict steps, uint16_t j,
                  uint16_t down, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const uint16_t l = static_cast<uint16_t>(steps[x] * down);
        const uint16_t v =
            static_cast<uint16_t>(top[x] * static_cast<uint16_t>(255 - l) + row[x] * l);
        const uint16_t blended = static_cast<uint16_t>((v + 1 + (v >> 8)) >> 8);
        row[x] = ends[x] >= j ? static_cast<uint8_t>(blended) : row[x];
    }
}

// The drips of one row, painted a row at a time rather than a drip at a time:
// each drip has a column of its own, so the order between them does not
// matter, and the rows are walked along instead of down. Where drips are
// sparse, each row paints the drips that reach it; where they are dense, each
// row is painted whole in vector registers, the columns whose drip does not
// reach it keeping their bytes.
class DripPainter {
  public:
    void paint(EffectFrame& f, int32_t y, std::vector<Drip>& drips) {
        int64_t steps = 0;
        int32_t lowest = y;
        for (const Drip& d : drips) {
            steps += d.end - y + 1;
            lowest = std::max(lowest, d.end);
        }
        // A whole row in vectors costs about what an eighth of its drips cost
        // one by one. (Rows are counted in 16 bits there.)
        if (f.H < 65535 && int64_t{lowest - y + 1} * (f.W + 1) < 8 * steps)
            paintRows(f, y, lowest, drips);
        else
            paintDrips(f, y, drips);
    }

  private:
    static void paintDrips(EffectFrame& f, int32_t y, std::vector<Drip>& drips) {
        for (int32_t j = y; !drips.empty(); ++j) {
            uint8_t* r = f.D.r.row(j);
            uint8_t* g = f.D.g.row(j);
            uint8_t* b = f.D.b.row(j);
            const uint32_t down = static_cast<uint32_t>(j - y);
            size_t going = 0;
            for (const Drip& d : drips) {
                const uint32_t l = d.step * down;
                r[d.x] = dripBlend(d.r, r[d.x], l);
                g[d.x] = dripBlend(d.g, g[d.x], l);
                b[d.x] = dripBlend(d.b, b[d.x], l);
                if (d.end > j) drips[going++] = d;
            }
            drips.resize(going);
        }
    }

    void paintRows(EffectFrame& f, int32_t y, int32_t lowest, const std::vector<Drip>& drips) {
        const size_t width = static_cast<size_t>(f.W) + 1;
        ends_.assign(width, 0);
        steps_.assign(width, 0);
        for (auto& top : tops_)
            top.resize(width);
        for (const Drip& d : drips) {
            ends_[d.x] = static_cast<uint16_t>(d.end + 1);
            steps_[d.x] = static_cast<uint16_t>(d.step);
            tops_[0][d.x] = static_cast<uint8_t>(d.r);
            tops_[1][d.x] = static_cast<uint8_t>(d.g);
            tops_[2][d.x] = static_cast<uint8_t>(d.b);
        }
        for (int32_t j = y; j <= lowest; ++j)
            for (int c = 0; c < 3; ++c)
                blendDripRow(f.D.channel(c).row(j), tops_[c].data(), ends_.data(), steps_.data(),
                             static_cast<uint16_t>(j + 1), static_cast<uint16_t>(j - y), f.W + 1);
    }

    std::vector<uint16_t> ends_;  // a drip's last row + 1; 0 for none
    std::vector<uint16_t> steps_;
    std::array<std::vector<uint8_t>, 3> tops_;
};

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

void wetPaint(EffectFrame& f, int32_t amount, UniformRandom& rnd) {
    rnd.reseed(WetPaintSeed);
    const int32_t a = amount;
    std::vector<float> draws(static_cast<size_t>(f.W) + 1);
    std::vector<Drip> drips;
    drips.reserve(draws.size());
    DripPainter painter;
    for (int32_t y = f.H; y >= 0; --y) {
        rnd.fill(draws.data(), draws.size());
        const uint8_t* r = f.S.r.row(y);
        const uint8_t* g = f.S.g.row(y);
        const uint8_t* b = f.S.b.row(y);
        for (int32_t x = 0; x <= f.W; ++x) {
            int32_t e = (r[x] + g[x] + b[x]) / 3;
            if (a < 0) e = 255 - e;
            const double reach = y + std::abs(a) * e / 255;
            const int32_t end = std::min(roundEven(draws[x] * reach), f.H);
            if (end >= y)
                drips.push_back(
                    {x, end, static_cast<uint32_t>(255 / std::max(end - y, 1)), r[x], g[x], b[x]});
        }
        painter.paint(f, y, drips);
        drips.clear();
    }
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
        wetPaint(f, roundEven(v[0]), state.family.artistic.wetPaintRandom);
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
