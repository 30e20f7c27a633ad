// Move, scale and turn, bilinear, all four channels.
//
// The source is first packed into one 32-bit RGBA word per pixel, with a ring of
// one pixel around it, so that each of the four neighbours of a sample is one
// load and eight samples are read and blended at a time. The destination is then
// done in tiles, for a compact footprint in the source: for each tile, where
// every pixel samples is worked out (arithmetic only, in vector registers), then
// the words are read there. A source too large to pack is read from its planes
// instead. Both ways do the same float operations per channel, so they give the
// same bytes.
#include <algorithm>
#include <memory>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"
#include "filterlib/transform.h"

namespace wex::filterlib {

namespace {

using detail::SamplePoint;
using detail::SamplePosition;

constexpr int32_t kTile = 64;
// Largest source packed, in pixels with its ring (256 MiB of words); the
// indices into it are 32-bit.
constexpr int64_t kMaxPacked = int64_t{1} << 26;

// The sample positions of one tile, field by field, row after row.
struct TilePositions {
    TilePositions()
        : x0(kTile * kTile),
          y0(kTile * kTile),
          inside(kTile * kTile),
          fx(kTile * kTile),
          fy(kTile * kTile) {}

    SamplePosition at(int32_t i) const { return {x0[i], y0[i], fx[i], fy[i], inside[i]}; }

    std::vector<int32_t> x0, y0, inside;
    std::vector<float> fx, fy;
};

// Always inlined, so that each copy of samplePositions vectorises it for its own
// instruction set.
template <bool kExtend>
[[gnu::always_inline]] inline void positionsOf(int32_t* __restrict x0, int32_t* __restrict y0,
                                               int32_t* __restrict inside, float* __restrict fx,
                                               float* __restrict fy, const detail::MapRow& map,
                                               int32_t sW, int32_t sH, int32_t xFrom,
                                               int32_t count) {
    const detail::MapRow m = map;
    for (int32_t i = 0; i < count; ++i) {
        const SamplePosition p = detail::samplePosition<kExtend>(
            detail::sourceX(m, xFrom + i), detail::sourceY(m, xFrom + i), sW, sH);
        x0[i] = p.x0;
        y0[i] = p.y0;
        inside[i] = p.inside;
        fx[i] = p.fx;
        fy[i] = p.fy;
    }
}

// Positions of `count` pixels from xFrom of one destination row, stored from
// index `at` of the tile.
WEX_ROW_KERNEL
void samplePositions(TilePositions& t, int32_t at, const detail::MapRow& map, int32_t sW,
                     int32_t sH, bool extend, int32_t xFrom, int32_t count) {
    if (extend)
        positionsOf<true>(t.x0.data() + at, t.y0.data() + at, t.inside.data() + at,
                          t.fx.data() + at, t.fy.data() + at, map, sW, sH, xFrom, count);
    else
        positionsOf<false>(t.x0.data() + at, t.y0.data() + at, t.inside.data() + at,
                           t.fx.data() + at, t.fy.data() + at, map, sW, sH, xFrom, count);
}

// --- Reading the planes directly ------------------------------------------------

void readPlanes(uint8_t* const out[4], const detail::SourceRgba& s, const TilePositions& t,
                int32_t at, bool extend, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const SamplePoint p = detail::samplePoint(t.at(at + i), s.w, s.h, extend);
        const ptrdiff_t o0 = s.stride * p.y0, o1 = s.stride * p.y1;
        for (int k = 0; k < 3; ++k)
            out[k][i] = detail::sampleColour(s.c[k] + o0, s.c[k] + o1, p);
        out[3][i] = detail::sampleAlpha(s.c[3] + o0, s.c[3] + o1, p);
    }
}

// --- Reading the packed source ---------------------------------------------------

uint32_t packRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

inline float channelOf(uint32_t rgba, int k) {
    return static_cast<float>((rgba >> (8 * k)) & 255);
}

// The packed source: source pixel (x, y) is word (x + 1) + (y + 1) * stride. The ring
// takes the colour of the nearest source pixel and, unless `extend`, alpha 0:
// reading the words at the unclamped neighbours of a sample then gives what
// sampleColour and sampleAlpha give.
struct Packed {
    std::unique_ptr<uint32_t[]> words;
    int32_t stride = 0, h = 0;  // words per row (w + 2 or a little more), rows
};

// Words per packed row: w + 2, moved off multiples of 4 KiB, where the rows a
// tile reads would all fall in the same few cache sets.
int32_t packedStride(int32_t w) {
    const int32_t words = w + 2;
    const int32_t offset = words % 1024;
    return offset < 64 || offset > 960 ? words + 128 : words;
}

WEX_ROW_KERNEL
void packRow(uint32_t* __restrict out, const uint8_t* __restrict r, const uint8_t* __restrict g,
             const uint8_t* __restrict b, const uint8_t* __restrict a, int32_t w,
             uint32_t alphaMask, uint32_t ringMask) {
    out[0] = packRgba(r[0], g[0], b[0], a[0]) & ringMask;
    for (int32_t x = 0; x < w; ++x)
        out[x + 1] = packRgba(r[x], g[x], b[x], a[x]) & alphaMask;
    out[w + 1] = packRgba(r[w - 1], g[w - 1], b[w - 1], a[w - 1]) & ringMask;
}

Packed pack(const detail::SourceRgba& s, bool extend) {
    Packed p;
    p.stride = packedStride(s.w);
    p.h = s.h + 2;
    p.words = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(p.stride) * p.h);
    const uint32_t ringMask = extend ? 0xffffffffu : 0x00ffffffu;
    detail::parallelRows(p.h, 6 * int64_t{s.w}, [&](int64_t first, int64_t end) {
        for (int64_t j = first; j < end; ++j) {
            const int64_t y = j - 1;
            const bool ring = y < 0 || y >= s.h;
            const ptrdiff_t o = s.stride * detail::clampIndex(y, s.h);
            packRow(p.words.get() + p.stride * j, s.c[0] + o, s.c[1] + o, s.c[2] + o, s.c[3] + o,
                    s.w, ring ? ringMask : 0xffffffffu, ringMask);
        }
    });
    return p;
}

// Indices are 32-bit (the packed source holds at most kMaxPacked words), which
// lets the vectoriser gather the four neighbours of eight samples at once.
WEX_ROW_KERNEL
void readPackedRow(uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict bl,
                   uint8_t* __restrict a, const uint32_t* __restrict words, int32_t bw,
                   const int32_t* __restrict x0, const int32_t* __restrict y0,
                   const int32_t* __restrict inside, const float* __restrict fx,
                   const float* __restrict fy, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = (y0[i] + 1) * bw + (x0[i] + 1);
        const uint32_t p00 = words[j], p10 = words[j + 1], p01 = words[j + bw],
                       p11 = words[j + bw + 1];
        const float X = fx[i], Y = fy[i];
        auto channel = [&](int k) -> uint8_t {
            const float v = detail::cornerBlend(channelOf(p00, k), channelOf(p10, k),
                                                channelOf(p01, k), channelOf(p11, k), X, Y);
            return inside[i] ? detail::toByte(v) : 0;
        };
        r[i] = channel(0);
        g[i] = channel(1);
        bl[i] = channel(2);
        a[i] = channel(3);
    }
}

void readPacked(uint8_t* const out[4], const Packed& p, const TilePositions& t, int32_t at,
                int32_t count) {
    readPackedRow(out[0], out[1], out[2], out[3], p.words.get(), p.stride, t.x0.data() + at,
                  t.y0.data() + at, t.inside.data() + at, t.fx.data() + at, t.fy.data() + at,
                  count);
}

// --- Tiles ------------------------------------------------------------------------

struct TileJob {
    const detail::InverseMap& map;
    const detail::SourceRgba& source;
    const Packed* packed;  // null: read the planes
    uint8_t* const* targets;
    ptrdiff_t stride;
    bool extend;
};

void transformTile(const TileJob& job, int32_t tx, int32_t ty, int32_t tw, int32_t th,
                   TilePositions& positions) {
    const detail::SourceRgba& s = job.source;
    for (int32_t r = 0; r < th; ++r)
        samplePositions(positions, r * tw, detail::mapRow(job.map, ty + r), s.w, s.h, job.extend,
                        tx, tw);
    for (int32_t r = 0; r < th; ++r) {
        const ptrdiff_t o = job.stride * (ty + r) + tx;
        uint8_t* const out[4] = {job.targets[0] + o, job.targets[1] + o, job.targets[2] + o,
                                 job.targets[3] + o};
        if (job.packed)
            readPacked(out, *job.packed, positions, r * tw, tw);
        else
            readPlanes(out, s, positions, r * tw, job.extend, tw);
    }
}

void clearPicture(uint8_t* const planes[4], int32_t w, int32_t h) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    for (int k = 0; k < 4; ++k)
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(detail::rowAt(planes[k], stride, y), w, 0);
}

}  // namespace

void detail::transformPlanes(const uint8_t* const source[4], uint8_t* const target[4], int32_t sW,
                             int32_t sH, int32_t dW, int32_t dH, float tx, float ty, float scale,
                             float angle, bool extend, bool packSource) {
    if (dW <= 0 || dH <= 0) return;
    const InverseMap map = makeInverseMap(sW, sH, dW, dH, tx, ty, scale, angle);
    if (map.empty || sW <= 0 || sH <= 0) return clearPicture(target, dW, dH);
    const SourceRgba s{{source[0], source[1], source[2], source[3]}, ptrdiff_t{sW} + 1, sW, sH};
    Packed packed;
    if (packSource) packed = pack(s, extend);
    const TileJob job{map, s, packSource ? &packed : nullptr, target, ptrdiff_t{dW} + 1, extend};
    const int64_t bands = (int64_t{dH} + kTile - 1) / kTile;
    parallelRows(bands, 40 * int64_t{dW} * kTile, [&](int64_t first, int64_t end) {
        TilePositions positions;
        for (int64_t band = first; band < end; ++band) {
            const int32_t ty = static_cast<int32_t>(band * kTile);
            const int32_t th = std::min(kTile, dH - ty);
            for (int32_t tx = 0; tx < dW; tx += kTile)
                transformTile(job, tx, ty, std::min(kTile, dW - tx), th, positions);
        }
    });
}

void GoodTransform_32(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                      uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t* dA, int32_t sW, int32_t sH,
                      int32_t dW, int32_t dH, float tx, float ty, float scale, float angle,
                      int32_t edge) {
    const uint8_t* const source[4] = {sR, sG, sB, sA};
    uint8_t* const target[4] = {dR, dG, dB, dA};
    const bool fits = (int64_t{sW} + 130) * (int64_t{sH} + 2) <= kMaxPacked;
    detail::transformPlanes(source, target, sW, sH, dW, dH, tx, ty, scale, angle, edge != 0, fits);
}

}  // namespace wex::filterlib
