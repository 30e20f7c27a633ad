/*
 * Computes the reference transparency map in passes that DoTransparency runs in order: two level
 * tables, ramp maps from the backup alpha, a final map into the working alpha, a blur, then
 * scaling by the backup alpha. Ramps come from the backup alpha rather than the working one, so
 * repeated calls with the same inputs repeat the result.
 */
#include "plain_transparency.h"

#include "pixels/rounding.h"

namespace wex::transparency::plain {
namespace {

// Rises from LE at index 0 to LC at round(centre × 255), then falls back to LE at 255; the second
// loop wins where both write. For centre 0.5, d = 1 and f = 1 both give 127.5, rounded to 128.
void GenerateGrad(LevelTable& table, float centre, int32_t LE, int32_t LC) {
    float d = 0.0f;
    while (d <= 1.0f) {
        const double position = double{d} * double{centre} * 255.0;
        table[roundEven(position)] = static_cast<float>((1.0 - d) * LE + double{d} * LC);
        d = static_cast<float>(double{d} + 1.0 / 255.0);
    }
    float f = 1.0f;
    while (f >= 0.0f) {
        const double position = 255.0 - double{f} * (1.0 - double{centre}) * 255.0;
        table[roundEven(position)] = static_cast<float>((1.0 - f) * LE + double{f} * LC);
        f = static_cast<float>(double{f} - 1.0 / 255.0);
    }
}

bool sameClass(uint8_t a, uint8_t b) {
    return (a == 0) == (b == 0);
}

void DoFinalMap(TransparencyStore& s, const FloatPlane& RH, const FloatPlane& RV) {
    for (int32_t y = 0; y <= s.brush.H; ++y) {
        for (int32_t x = 0; x <= s.brush.W; ++x) {
            const int32_t c = roundEven(double{s.TH[roundEven(double{RH(x, y)} * 255.0)]});
            const int32_t d = roundEven(double{s.TV[roundEven(double{RV(x, y)} * 255.0)]});
            const double E = c / 255.0;
            const float F = static_cast<float>(d / 255.0);
            double g;
            // LE above LC turns the profile over: for c = 255 and d = 0, the normal form gives 1 −
            // 1 = 0 and the turned one gives 1 + 0 = 1.
            if (s.LE > s.LC)
                g = E * E + double{F} * F;
            else
                g = 1.0 - ((1.0 - E) * (1.0 - E) + (1.0 - F) * (1.0 - F));
            if (g < 0.0) g = 0.0;
            if (g > 1.0) g = 1.0;
            s.brush.working.a(x, y) = static_cast<uint8_t>(roundEven(g * 255.0));
        }
    }
}

void BlurMap(Plane& A, int32_t W, int32_t H, int32_t S) {
    // A separate plane keeps each window reading unblurred values; clamped coordinates repeat the
    // edges, and zeros stay out of the mean.
    Plane blurred(W, H);
    for (int32_t y = 0; y <= H; ++y) {
        for (int32_t x = 0; x <= W; ++x) {
            int32_t sum = 0;
            int32_t count = 0;
            for (int32_t j = y - S; j <= y + S; ++j) {
                for (int32_t i = x - S; i <= x + S; ++i) {
                    const uint8_t v = A(clampTo(i, 0, W), clampTo(j, 0, H));
                    if (v != 0) {
                        sum += v;
                        ++count;
                    }
                }
            }
            blurred(x, y) = count == 0 ? 0 : static_cast<uint8_t>(roundEven(double(sum) / count));
        }
    }
    A = blurred;
}

void DoRespect(Plane& A, const Plane& backupA, int32_t W, int32_t H) {
    // Truncating: a pixel transparent in the backup ends at 0, whatever the blur spread into it.
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            A(x, y) = static_cast<uint8_t>(backupA(x, y) * A(x, y) / 255);
}

}  // namespace

void DoTransparencyMap(const Plane& A, FloatPlane& RH, FloatPlane& RV) {
    const int32_t W = A.xBound();
    const int32_t H = A.yBound();
    for (int32_t y = 0; y <= H; ++y) {
        int32_t x = 0;
        while (x <= W) {
            int32_t n = 0;  // MeasureRunH
            // n is at least 1, so x always advances.
            while (x + n <= W && sameClass(A(x + n, y), A(x, y)))
                ++n;
            // Only a run followed by the other class is ramped, over n + 1 positions from 0 to 1;
            // that 1 is overwritten by the next run's 0 if that run is ramped too.
            if (x + n <= W) {  // WriteRampH
                const float step = static_cast<float>(1.0 / n);
                for (int32_t k = x; k <= x + n; ++k)
                    RH(k, y) = static_cast<float>(double{step} * (k - x));
            }
            x += n;
        }
    }
    for (int32_t x = 0; x <= W; ++x) {
        int32_t y = 0;
        while (y <= H) {
            int32_t n = 0;  // MeasureRunV
            while (y + n <= H && sameClass(A(x, y + n), A(x, y)))
                ++n;
            if (y + n <= H) {  // WriteRampV
                const float step = static_cast<float>(1.0 / n);
                for (int32_t k = y; k <= y + n; ++k)
                    RV(x, k) = static_cast<float>(double{step} * (k - y));
            }
            y += n;
        }
    }
}

void DoTransparency(TransparencyStore& store) {
    BrushStore& b = store.brush;
    GenerateGrad(store.TH, store.fx, store.LE, store.LC);
    GenerateGrad(store.TV, store.fy, store.LE, store.LC);
    FloatPlane RH(b.W, b.H);
    FloatPlane RV(b.W, b.H);
    DoTransparencyMap(b.backup.a, RH, RV);
    DoFinalMap(store, RH, RV);
    BlurMap(b.working.a, b.W, b.H, store.S);
    DoRespect(b.working.a, b.backup.a, b.W, b.H);
}

}  // namespace wex::transparency::plain
