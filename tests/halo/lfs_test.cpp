/*
 * Tests the light-effect settings text format: parseLfs turns text into either a LightEffect or an
 * error message, writeLfs writes text that must parse back to an equal effect, and loadLfs and
 * saveLfs do the same through files. The parsed helper expects success but still hands back an
 * effect, so one bad case does not stop a test. The refusal tests only ask that the error contain
 * a given fragment, often one that starts with a line number. The robustness tests mutate,
 * truncate and randomise the sample files and require that a result carries exactly one of an
 * effect or an error. The file tests write into a ScratchFolder of their own.
 */
#include "halo/lfs.h"
#include "sample_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wex::halo {
namespace {

using testing::readFile;
using testing::sampleFiles;

// EXPECT rather than ASSERT, and value_or falling back to an empty effect, let a failed parse be
// reported while the calling test goes on and fails on contents instead of stopping.
LightEffect parsed(std::string_view text) {
    LfsResult r = parseLfs(text);
    EXPECT_EQ(r.error, "") << text;
    return r.effect.value_or(LightEffect{});
}

// The text mixes CRLF and LF line ends, has extra bytes before the header, full-line and trailing
// comments, a blank line and spaces inside the brackets, so all of these must be accepted.
TEST(Lfs, ReadsLayersAndKeepsDefaultsForWhatIsLeftOut) {
    const LightEffect e = parsed(
        "\xEF\xBB\xBFlfs 1\r\n"
        "# a comment\n"
        "[glow]\n"
        "radius = 0.25   # trailing comment\n"
        "colour = 10 20 30\n"
        "\n"
        "[ nebula ]\n"
        "ramp = 0 0 0 0, 0.5 1 2 3,1 255 255 255\n"
        "octaves = 3\n");
    ASSERT_EQ(e.layers.size(), 2u);
    EXPECT_EQ(e.layers[0].kind, LayerKind::Glow);
    EXPECT_EQ(e.layers[0].number("radius"), 0.25);
    EXPECT_EQ(e.layers[0].value("colour"), (std::vector<double>{10, 20, 30}));
    // falloff is never written, so the parser must leave the value that makeLayer gives a new Glow
    // layer.
    EXPECT_EQ(e.layers[0].value("falloff"), makeLayer(LayerKind::Glow).value("falloff"));
    EXPECT_EQ(e.layers[1].kind, LayerKind::Nebula);
    EXPECT_EQ(e.layers[1].whole("octaves"), 3);
    // The three comma-separated stops flatten into one list of 4 numbers per stop, 12 in all, with
    // or without spaces around the commas.
    EXPECT_EQ(e.layers[1].value("ramp"),
              (std::vector<double>{0, 0, 0, 0, 0.5, 1, 2, 3, 1, 255, 255, 255}));
}

TEST(Lfs, AFileWithoutLayersIsValidAndEmpty) {
    // The header line alone is a whole file.
    EXPECT_TRUE(parsed("lfs 1\n").layers.empty());
}

TEST(Lfs, WritingAndReadingBackGivesTheSameEffect) {
    LightEffect effect;
    for (const auto& kind : layerKinds())
        effect.layers.push_back(makeLayer(kind.kind));
    // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, and fewer significant digits would
    // write it as 0.3, so the equality below would fail.
    effect.layers[0].value("radius") = {0.1 + 0.2};  // needs all 17 digits to survive
    effect.layers[1].value("centre") = {-1.75, 2};
    EXPECT_EQ(parsed(writeLfs(effect)), effect);
    // Each shipped sample must also come back unchanged after a write and a re-read.
    for (const auto& file : sampleFiles()) {
        const LightEffect sample = parsed(readFile(file));
        EXPECT_EQ(parsed(writeLfs(sample)), sample) << file;
    }
}

// A case passes when reason appears anywhere inside the error, so the fragments can leave out
// parts of the message.
struct Refused {
    const char* text;
    const char* reason;  // part of the expected message
};

TEST(Lfs, RefusesMalformedTextWithAReason) {
    // Whitespace-only text counts as empty, and version 0 is refused like version 2. Hex, a
    // leading plus and a decimal comma are not numbers. 1e999 overflows and gets its own message,
    // while nan, inf and 0 parse but fail the range check. A control byte is shown as '?' in the
    // message.
    const Refused cases[] = {
        {"", "the file is empty"},
        {"  \n\n", "the file is empty"},
        {"lfs\n", "line 1: not a light-effect settings file"},
        {"[glow]\nradius = 1\n", "line 1: not a light-effect settings file"},
        {"lfs 2\n", "line 1: version 2 is not supported"},
        {"lfs 0\n", "version 0 is not supported"},
        {"lfs one\n", "the version 'one' is not a whole number"},
        {"lfs 1.0\n", "is not a whole number"},
        {"lfs 99999999999999999999\n", "is not a whole number"},
        {"lfs 1\nradius = 1\n", "line 2: 'radius' comes before the first layer"},
        {"lfs 1\n[glo]\n", "line 2: unknown layer 'glo' (known: glow, ring, rays,"},
        {"lfs 1\n[glow\n", "line 2: a layer line must look like [glow]"},
        {"lfs 1\n[]\n", "unknown layer ''"},
        {"lfs 1\n[glow]\nsize = 1\n", "line 3: [glow] has no setting 'size'"},
        {"lfs 1\n\n[glow]\n\n\nsize = 1\n", "line 6: [glow] has no setting 'size'"},
        {"lfs 1\n[glow]\nradius 1\n", "line 3: expected 'setting = value'"},
        {"lfs 1\n[glow]\n= 1\n", "expected 'setting = value'"},
        {"lfs 1\n[glow]\nradius = 1\nradius = 2\n", "line 4: radius is set twice"},
        {"lfs 1\n[glow]\nradius =\n", "radius needs 1 number"},
        {"lfs 1\n[glow]\nradius = 1 2\n", "radius needs 1 number"},
        {"lfs 1\n[glow]\nradius = big\n", "radius: 'big' is not a number"},
        {"lfs 1\n[glow]\nradius = 0x10\n", "radius: '0x10' is not a number"},
        {"lfs 1\n[glow]\nradius = +1\n", "radius: '+1' is not a number"},
        {"lfs 1\n[glow]\nradius = 1,5\n", "radius: '1,5' is not a number"},
        {"lfs 1\n[glow]\nradius = 0\n", "radius must lie between 0.001 and 4"},
        {"lfs 1\n[glow]\nradius = 1e999\n", "radius: '1e999' is far out of range"},
        {"lfs 1\n[glow]\nradius = nan\n", "radius must lie between"},
        {"lfs 1\n[glow]\nradius = inf\n", "radius must lie between"},
        {"lfs 1\n[glow]\nradius = -0.5\n", "radius must lie between"},
        {"lfs 1\n[rays]\ncount = 2.5\n", "count must be a whole number"},
        {"lfs 1\n[rays]\ncount = 257\n", "count must lie between 1 and 256"},
        {"lfs 1\n[rays]\nseed = 2147483648\n", "seed must lie between 0 and 2147483647"},
        {"lfs 1\n[glow]\ncentre = 0\n", "centre needs 2 numbers"},
        {"lfs 1\n[glow]\ncentre = 0 3\n", "centre must lie between -2 and 2"},
        {"lfs 1\n[glow]\ncolour = 1 2\n", "colour needs 3 numbers"},
        {"lfs 1\n[glow]\ncolour = 1 2 256\n", "colour parts must be whole numbers from 0 to 255"},
        {"lfs 1\n[glow]\ncolour = 1 2 3.5\n", "colour parts must be whole numbers"},
        {"lfs 1\n[nebula]\nramp =\n", "ramp needs 1 to 16 stops"},
        {"lfs 1\n[nebula]\nramp = 0 0 0\n", "each stop needs four numbers"},
        {"lfs 1\n[nebula]\nramp = 0.5 0 0 0, 0.2 1 1 1\n", "stop positions must not decrease"},
        {"lfs 1\n[nebula]\nramp = 1.5 0 0 0\n", "stop positions must lie between 0 and 1"},
        {"lfs 1\n[nebula]\nramp = 0 0 0 300\n", "colour parts must be whole numbers"},
        {"lfs 1\n[glow]\nradius = 1\x01\n", "radius: '1?' is not a number"},
    };
    // A refused text must leave the effect empty and must also give a message that holds the
    // expected fragment.
    for (const auto& c : cases) {
        const LfsResult r = parseLfs(c.text);
        EXPECT_FALSE(r.effect) << c.text;
        EXPECT_NE(r.error.find(c.reason), std::string::npos)
            << "text: " << c.text << "\nerror: " << r.error;
    }
}

TEST(Lfs, RefusesTooManyLayersAndTooLargeFiles) {
    std::string text = "lfs 1\n";
    // The loop runs kMaxLayers + 1 times, one layer past the limit that the message calls 64.
    for (size_t i = 0; i <= kMaxLayers; ++i)
        text += "[glow]\n";
    EXPECT_NE(parseLfs(text).error.find("more than 64 layers"), std::string::npos);

    // Apart from the header the text is a single comment line and would otherwise be valid, so the
    // size limit alone refuses it, and the exact match shows that no other message comes first.
    std::string huge = "lfs 1\n" + std::string(kMaxLfsBytes, '#');
    EXPECT_EQ(parseLfs(huge).error, "the file is larger than 1 MiB");
}

// Each value after " = " in each sample, up to the end of its line, is replaced by each bad value
// in turn. The error must name a line, and more than 500 tries shows that the samples really hold
// settings.
TEST(Lfs, RefusesEveryBadValueInEverySettingOfTheSamples) {
    const char* badValues[] = {"",    "x",     "1e999",  "-1e999", "nan",
                               "inf", "1e300", "-1e300", "2,",     "99999999999999999999999"};
    int tried = 0;
    for (const auto& file : sampleFiles()) {
        const std::string text = readFile(file);
        for (size_t at = text.find(" = "); at != std::string::npos; at = text.find(" = ", at + 1)) {
            const size_t end = text.find('\n', at);
            for (const char* bad : badValues) {
                const std::string mutated = text.substr(0, at + 3) + bad + text.substr(end);
                const LfsResult r = parseLfs(mutated);
                ++tried;
                EXPECT_FALSE(r.effect) << file << " with " << bad << " at " << at;
                EXPECT_NE(r.error.find("line "), std::string::npos) << r.error;
            }
        }
    }
    EXPECT_GT(tried, 500);
}

// Every prefix, from empty to the whole file, is tried. has_value() != !error.empty() holds only
// when a result has either an effect with no error or an error with no effect.
TEST(Lfs, EveryTruncationOfTheSamplesIsReadOrRefusedWithAReason) {
    for (const auto& file : sampleFiles()) {
        const std::string text = readFile(file);
        for (size_t n = 0; n <= text.size(); ++n) {
            const LfsResult r = parseLfs(std::string_view(text).substr(0, n));
            EXPECT_NE(r.effect.has_value(), !r.error.empty()) << file << " cut at " << n;
        }
    }
}

TEST(Lfs, RandomBytesAreRefusedWithAReason) {
    // A linear congruential generator with a fixed seed makes the bytes the same on every run.
    // Only its top byte is used, since the low bits of such a generator repeat with short periods.
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 500; ++i) {
        // Odd rounds start with a valid header and a stars layer, so that the random bytes reach
        // setting parsing; even rounds hit the header check.
        std::string text = i % 2 ? "lfs 1\n[stars]\n" : "";
        const size_t length = next() % 300;
        for (size_t k = 0; k < length; ++k)
            text += static_cast<char>(next() >> 24);
        const LfsResult r = parseLfs(text);
        EXPECT_NE(r.effect.has_value(), !r.error.empty()) << i;
    }
}

// Each test gets a fresh folder, which is removed afterwards.
class LfsFiles : public ::testing::Test {
  protected:
    testing::ScratchFolder folder_{"halo_lfs_test"};
};

// Errors name only the file, not its folder. The version error also says which version is read.
// The size limit applies to loaded files as it does to parsed text.
TEST_F(LfsFiles, LoadingNamesTheFileAndWhyItWasRefused) {
    EXPECT_EQ(loadLfs(folder_ / "missing.lfs").error, "missing.lfs: no such file");
    std::filesystem::create_directory(folder_ / "folder.lfs");
    EXPECT_EQ(loadLfs(folder_ / "folder.lfs").error,
              "folder.lfs: is a folder, not a settings file");
    std::ofstream(folder_ / "v9.lfs") << "lfs 9\n";
    EXPECT_EQ(loadLfs(folder_ / "v9.lfs").error,
              "v9.lfs: line 1: version 9 is not supported (this renderer reads version 1)");
    std::ofstream(folder_ / "big.lfs") << "lfs 1\n" << std::string(kMaxLfsBytes, ' ');
    EXPECT_EQ(loadLfs(folder_ / "big.lfs").error, "big.lfs: the file is larger than 1 MiB");
}

// Exactly one entry left in the folder means saving leaves no temporary or extra file behind. A
// save into a folder that does not exist must return an error.
TEST_F(LfsFiles, SavingWritesAFileThatLoadsBackAndLeavesNothingElse) {
    LightEffect effect{{makeLayer(LayerKind::Ring), makeLayer(LayerKind::Stars)}};
    effect.layers[1].value("density") = {123};
    EXPECT_EQ(saveLfs(effect, folder_ / "saved.lfs"), "");
    EXPECT_EQ(loadLfs(folder_ / "saved.lfs").effect, effect);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_NE(saveLfs(effect, folder_ / "no such folder" / "x.lfs"), "");
}

}  // namespace
}  // namespace wex::halo
