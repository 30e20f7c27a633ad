// The `wexfield` program as a script runs it: exit codes, the messages of
// bad usage and bad files, nothing half-written, and its JSON summary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "cli/frame_io.h"
#include "in_process_host.h"

namespace wex {
namespace {

// What one run of the program gave: its exit code and its standard output and error, decoded as
// UTF-8.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Each test gets a fresh temporary folder holding in_0.png, in_1.png and in_2.png, 9 x 7 pictures
// seeded with their frame number so that they differ, and runs the built program with that folder
// as its working directory.
class WexfieldProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // If the temporary folder could not be made, the test stops here before any picture is
        // written into it.
        ASSERT_TRUE(dir.isValid());
        for (int f = 0; f < 3; ++f)
            cli::writePicture(path(QString("in_%1.png").arg(f)), testing::patternPlanes(9, 7, f));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    Outcome run(const QStringList& args) const {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // The program is found under the folder named by WEX_BUILD_DIR; with that variable unset
        // the path becomes just "/src/cli/wexfield".
        p.start(qEnvironmentVariable("WEX_BUILD_DIR") + "/src/cli/wexfield", args);
        // Waits at most a minute; a hung run fails the test with its arguments shown, and the
        // outcome is still built from whatever the process has reported.
        EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Hidden files are listed too, so the checks that nothing was written also catch a hidden part
    // of a sequence left behind.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

TEST_F(WexfieldProgram, BadUsageAndBadFilesSayWhatIsWrongWithTheirExitCode) {
    // One pixel wider than the 9 x 7 inputs, for the case that mixes picture sizes in one run.
    cli::writePicture(path("big.png"), testing::patternPlanes(10, 7));
    // Each case gives the arguments, the exit code expected (2 for bad usage, 1 for a file that is
    // missing, mismatched or already there) and a fragment the error stream must contain.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{}, 2, "usage: wexfield"},
        {{"blur", "in_0.png"}, 2, "usage: wexfield"},
        {{"effect", "gausian blur", "in_0.png", "-o", "o.png"},
         2,
         "did you mean \"Gaussian blur\""},
        {{"effect", "Negative", "in_0.png"}, 2, "no output given"},
        {{"effect", "Mosaic", "--set", "Size=3", "in_0.png", "-o", "o.png"},
         2,
         "its slots are 1 Step size"},
        {{"effect", "Negative", "missing.png", "-o", "o.png"}, 1, "missing.png does not exist"},
        {{"effect", "Negative", "in_%d.png", "big.png", "-o", "o_%d.png"},
         1,
         "big.png is 10 x 7 pixels, the first frame 9 x 7"},
        {{"effect", "Negative", "in_0.png", "-o", "nowhere/o.png"}, 1, "does not exist"},
        {{"effect", "Negative", "in_%d.png", "-o", "o.png"}, 2, "give a pattern such as"},
        {{"effect", "Negative", "in_0.png", "-o", "in_1.png"}, 1, "in_1.png exists already"},
        {{"sheet", "in_0.png", "--grid", "10x2", "-o", "s_%d.png"}, 2, "in_0.png (9 x 7)"},
        {{"raw", "in_0.png", "--layout", "bgr", "-o", "p.raw"}, 2, "rgb, rgba or argb"},
        {{"field", "swirl", "in_0.png", "-o", "f.raw"}, 2, "contour, slope, hue or value"},
        {{"feather", "in_0.png", "--softness", "9", "-o", "b.png"}, 2, "--softness must be 0 to 8"},
    };
    // Listed after big.png is written, so that file counts as an input that was already there and
    // not as output.
    const QStringList before = files();
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        // Only containment is checked, so a fragment may be part of a longer message such as the
        // whole usage text.
        EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << "\n"
                                            << r.err.toStdString();
        // Nothing written, not even a hidden part of a sequence.
        EXPECT_EQ(files(), before) << c.args.join(' ').toStdString();
    }
}

TEST_F(WexfieldProgram, ASequenceRunsWithAJsonSummaryAndReplacesOnlyWithForce) {
    // out_%03d.png numbers outputs from 1 with three digits: in_0 to in_2 become out_001 to
    // out_003, which the loop below rebuilds with arg(f + 1, 3, 10, '0').
    const Outcome first = run({"--json", "effect", "negative", "in_%d.png", "-o", "out_%03d.png"});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    // With --json, standard output must be exactly one JSON document; parse throws, and so fails
    // the test, if anything else is printed there.
    const nlohmann::json summary = nlohmann::json::parse(first.out.toStdString());
    EXPECT_EQ(summary["status"], "done");
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["width"], 9);
    EXPECT_EQ(summary["outputs"].size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const PlaneSet in = cli::readPicture(path(QString("in_%1.png").arg(f)));
        const PlaneSet out =
            cli::readPicture(path(QString("out_%1.png").arg(f + 1, 3, 10, QChar('0'))));
        // Negative inverts the colour channels and keeps alpha: a red of 200 becomes 55 while
        // alpha stays as it was.
        EXPECT_EQ(out.r(4, 3), 255 - in.r(4, 3)) << f;
        EXPECT_EQ(out.a(4, 3), in.a(4, 3)) << f;
    }
    // The outputs now exist, so a second run without --force is refused with code 1; with --force
    // (and -q) it replaces them and succeeds.
    EXPECT_EQ(run({"effect", "negative", "in_%d.png", "-o", "out_%03d.png"}).code, 1);
    EXPECT_EQ(run({"--force", "-q", "effect", "negative", "in_%d.png", "-o", "out_%03d.png"}).code,
              0);

    // No file matches the pattern, so the run fails, and --json still prints a summary whose
    // status is "failed".
    const Outcome failed =
        run({"--json", "effect", "Negative", "nothing_%d.png", "-o", "x_%d.png"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(nlohmann::json::parse(failed.out.toStdString())["status"], "failed");
}

TEST_F(WexfieldProgram, AFolderIsReadInNaturalOrder) {
    QDir(dir.path()).mkdir("seq");
    // Written out of order, and named so that plain text order would put f10 before f2; natural
    // order is f1, f2, f10.
    for (const int n : {10, 2, 1})
        cli::writePicture(path(QString("seq/f%1.png").arg(n)), testing::patternPlanes(9, 7, n));
    ASSERT_EQ(run({"effect", "Negative", "seq", "-o", "n_%d.png"}).code, 0);
    // Output n_k must be the negative of the k-th file in natural order: n_1 from seed 1, n_2 from
    // seed 2, n_3 from seed 10.
    for (const auto& [number, seed] : {std::pair{1, 1}, {2, 2}, {3, 10}})
        EXPECT_EQ(cli::readPicture(path(QString("n_%1.png").arg(number))).g(3, 2),
                  255 - testing::patternPlanes(9, 7, seed).g(3, 2))
            << number;
}

TEST_F(WexfieldProgram, FieldsForGameEnginesAndAnimatedBrushFiles) {
    ASSERT_EQ(run({"field", "hue", "in_0.png", "-o", "f.fga", "--power", "2"}).code, 0);
    QFile fga(path("f.fga"));
    ASSERT_TRUE(fga.open(QIODevice::ReadOnly));
    EXPECT_EQ(fga.readLine(), "9, 7, 1,\n");
    // After the header line come 2 more newlines besides one per pixel: 2 + 9 * 7 = 65.
    EXPECT_EQ(fga.readAll().count('\n'), 2 + 9 * 7);
    // Without --power and with a .png output, the field comes out as a picture the size of the
    // input.
    ASSERT_EQ(run({"field", "hue", "in_0.png", "-o", "flow.png"}).code, 0);
    const PlaneSet flow = cli::readPicture(path("flow.png"));
    EXPECT_EQ(flow.r.xBound(), 9);
    EXPECT_EQ(flow.b(4, 4), 0);
    EXPECT_EQ(flow.a(4, 4), 255);

    // A sequence into an image pipe and out of it again.
    ASSERT_EQ(run({"effect", "Negative", "in_%d.png", "-o", "walk.gih"}).code, 0);
    // Reading the .gih back gives its cells as frames, numbered from 1; Negative applied twice
    // must give back_k equal to in_(k-1) in every channel.
    ASSERT_EQ(run({"effect", "Negative", "walk.gih", "-o", "back_%d.png"}).code, 0);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(cli::readPicture(path(QString("back_%1.png").arg(f + 1))),
                  cli::readPicture(path(QString("in_%1.png").arg(f))))
            << f;
}

TEST_F(WexfieldProgram, HelpForEverySubcommand) {
    // Help for each subcommand exits 0 and prints that subcommand's usage line on standard output.
    for (const char* sub : {"effect", "field", "feather", "fx", "sheet", "raw"}) {
        const Outcome r = run({"help", sub});
        EXPECT_EQ(r.code, 0) << sub;
        EXPECT_TRUE(r.out.contains(QString("usage: wexfield ") + sub)) << r.out.toStdString();
    }
    EXPECT_TRUE(run({"--help"}).out.contains("Subcommands:"));
    EXPECT_EQ(run({"help", "nonsense"}).code, 2);
    // --list prints slots indented, with number, caption, range and default; Step size is the
    // caption the Mosaic usage error above names.
    EXPECT_TRUE(run({"effect", "--list"}).out.contains("        1 Step size  1..100, default 8"));
}

}  // namespace
}  // namespace wex
