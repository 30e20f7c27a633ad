// GIMP's own loader reads the image pipes we write: GIMP in batch mode
// loads the .gih and saves every layer as a PNG, which must hold our frames.
// Runs where gimp-console-2.10 is installed (scripts/bootstrap --interop).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>

#include "format_fixtures.h"
#include "formats/gimp_pipe.h"

namespace wex::formats::testing {
namespace {

constexpr const char* kGimp = "gimp-console-2.10";

bool gimpInstalled() {
    return std::system((std::string("command -v ") + kGimp + " >/dev/null 2>&1").c_str()) == 0;
}

// Script-Fu: load the pipe, save layer i (top first) as layer<i>.png with the
// colour under transparent pixels kept.
std::string exportLayersScript(const std::filesystem::path& pipe,
                               const std::filesystem::path& dir) {
    const std::string p = pipe.string(), out = (dir / "layer").string();
    return "(let* ((image (car (file-gih-load RUN-NONINTERACTIVE \"" + p + "\" \"" + p +
           "\")))"
           " (count (car (gimp-image-get-layers image)))"
           " (layers (cadr (gimp-image-get-layers image))) (i 0))"
           " (while (< i count)"
           "  (let ((name (string-append \"" +
           out +
           "\" (number->string i) \".png\")))"
           "   (file-png-save2 RUN-NONINTERACTIVE image (vector-ref layers i) name name"
           "    0 9 0 0 0 0 0 0 1))"
           "  (set! i (+ i 1))))";
}

TEST(GimpInterop, GimpLoadsOurImagePipeFrameByFrame) {
    if (!gimpInstalled())
        GTEST_SKIP() << kGimp << " is not installed (scripts/bootstrap --interop installs GIMP)";
    const TempDir dir;
    const FrameStackSet frames = patternFrames(31, 17, 4, 2024);
    writeAll(dir / "sparks.gih", encodeGih(frames, "sparks"));
    // A profile of its own keeps the run away from the user's GIMP settings.
    const std::string command = "GIMP2_DIRECTORY='" + (dir / "profile").string() + "' " + kGimp +
                                " -i -d -f -b '" +
                                exportLayersScript(dir / "sparks.gih", dir.path()) +
                                "' -b '(gimp-quit 0)' >'" + (dir / "gimp.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "GIMP failed; see its output in " << command;
    for (int32_t f = 0; f < frames.r.frames(); ++f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f);
        const QImage layer =
            QImage(QString::fromStdString((dir / ("layer" + std::to_string(f) + ".png")).string()))
                .convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(layer.size(), QSize(31, 17));
        size_t mismatches = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 31; ++x)
                for (int c = 0; c < 4; ++c)
                    mismatches += layer.constScanLine(y)[4 * x + c] != frames.channel(c)(x, y, f);
        EXPECT_EQ(mismatches, 0u);
    }
}

}  // namespace
}  // namespace wex::formats::testing
