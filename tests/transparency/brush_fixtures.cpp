/*
 * Builds seeded test brushes and prints Planes in test failures. makeBrush fills the backup
 * colours with random bytes, draws one Shape into the backup alpha through a helper, then copies
 * backup to working. Every draw comes from the caller's generator, so changing the order or number
 * of draws changes each seeded fixture.
 */
#include "brush_fixtures.h"

namespace wex {

void PrintTo(const Plane& plane, std::ostream* out) {
    *out << "Plane(" << plane.xBound() << ", " << plane.yBound() << ")";
    // At most 12 rows and 24 columns are printed; int{} prints each byte as a number, not a
    // character.
    for (int32_t y = 0; y <= plane.yBound() && y < 12; ++y) {
        *out << "\n ";
        for (int32_t x = 0; x <= plane.xBound() && x < 24; ++x)
            *out << ' ' << int{plane(x, y)};
    }
}

}  // namespace wex

namespace wex::transparency::fixtures {
namespace {

uint8_t randomByte(std::mt19937& random, int lowest) {
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(lowest, 255)(random));
}

// The spare column x = W and row y = H are left untouched.
void fillRealPixels(Plane& a, int32_t W, int32_t H) {
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            a(x, y) = 255;
}

void drawBlobs(Plane& a, int32_t W, int32_t H, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int blobs = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < blobs; ++i) {
        const double cx = unit(random) * W, cy = unit(random) * H;
        const double rx = 0.5 + unit(random) * W / 2, ry = 0.5 + unit(random) * H / 2;
        // Half the blobs are opaque and the rest take 1 to 255, so none is transparent; later
        // blobs overwrite earlier ones where they overlap.
        const uint8_t level = unit(random) < 0.5 ? 255 : randomByte(random, 1);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) a(x, y) = level;
            }
        }
    }
}

void drawNoise(Plane& a, int32_t W, int32_t H, std::mt19937& random) {
    // One density from 0.05 to 0.95 is drawn per brush; unlike the other shapes, these loops
    // include the spare column and row.
    std::bernoulli_distribution set(std::uniform_real_distribution<double>(0.05, 0.95)(random));
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            if (set(random)) a(x, y) = randomByte(random, 1);
}

void drawThinLines(Plane& a, int32_t W, int32_t H, std::mt19937& random) {
    // A 0-wide or 0-high brush gets no lines, which keeps each range below non-empty.
    if (W < 1 || H < 1) return;
    const int32_t row = std::uniform_int_distribution<int32_t>(0, H - 1)(random);
    const int32_t column = std::uniform_int_distribution<int32_t>(0, W - 1)(random);
    for (int32_t x = 0; x < W; ++x)
        a(x, row) = 255;
    // The column's 200 overwrites the row's 255 where they cross, and the diagonal's 90 overwrites
    // both.
    for (int32_t y = 0; y < H; ++y)
        a(column, y) = 200;
    for (int32_t i = 0; i < std::min(W, H); ++i)
        a(i, i) = 90;
}

}  // namespace

const char* shapeName(Shape shape) {
    switch (shape) {
        case Shape::Empty:
            return "empty";
        case Shape::Full:
            return "full";
        case Shape::FullWithSpare:
            return "full with spare";
        case Shape::Blobs:
            return "blobs";
        case Shape::Noise:
            return "noise";
        case Shape::ThinLines:
            return "thin lines";
    }
    return "?";
}

BrushStore makeBrush(int32_t W, int32_t H, Shape shape, std::mt19937& random) {
    BrushStore brush{W, H, PlaneSet(W, H), PlaneSet(W, H)};
    for (int c = 0; c < 3; ++c) {
        Plane& plane = brush.backup.channel(c);
        for (size_t i = 0; i < plane.size(); ++i)
            plane.data()[i] = randomByte(random, 0);
    }
    Plane& a = brush.backup.a;
    switch (shape) {
        case Shape::Empty:
            break;
        case Shape::Full:
            fillRealPixels(a, W, H);
            break;
        case Shape::FullWithSpare:
            a.fill(255);
            break;
        case Shape::Blobs:
            drawBlobs(a, W, H, random);
            break;
        case Shape::Noise:
            drawNoise(a, W, H, random);
            break;
        case Shape::ThinLines:
            drawThinLines(a, W, H, random);
            break;
    }
    // Copied last, so the working set equals the backup set as after a fresh fetch.
    brush.working = brush.backup;
    return brush;
}

}  // namespace wex::transparency::fixtures
