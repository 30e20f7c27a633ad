/*
 * Checks encodeRaw, which writes a picture's planes out as packed 8-bit pixels, row by row from
 * the top, and replaceFileContent, which puts bytes into a file and returns either an empty string
 * or a message naming the path. The SafeFileTest fixture gives each test a fresh temporary folder
 * and removes it afterwards. The file tests check the target's final bytes and permissions, and
 * check that the folder holds only that one file.
 */
#include "utilities/raw_encoder.h"
#include "utilities/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/resource.h>
#include <csignal>

namespace wex {
namespace {

namespace fs = std::filesystem;

PlaneSet twoPixels() {
    PlaneSet p(2, 1);
    const uint8_t px[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 4; ++c)
            p.channel(c)(x, 0) = px[x][c];
    return p;
}

// In every layout alpha keeps its place and Big reverses only the three colour bytes, so pixel (1,
// 2, 3, 4) in RGBA Big becomes 3, 2, 1, 4.
TEST(RawEncoder, TwoPixelsInEveryLayout) {
    struct Case {
        RawChannels channels;
        RawByteOrder order;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {RawChannels::RGB, RawByteOrder::Little, {1, 2, 3, 5, 6, 7}},
        {RawChannels::RGB, RawByteOrder::Big, {3, 2, 1, 7, 6, 5}},
        {RawChannels::RGBA, RawByteOrder::Little, {1, 2, 3, 4, 5, 6, 7, 8}},
        {RawChannels::RGBA, RawByteOrder::Big, {3, 2, 1, 4, 7, 6, 5, 8}},
        {RawChannels::ARGB, RawByteOrder::Little, {4, 1, 2, 3, 8, 5, 6, 7}},
        {RawChannels::ARGB, RawByteOrder::Big, {4, 3, 2, 1, 8, 7, 6, 5}},
    };
    const PlaneSet p = twoPixels();
    for (const auto& c : cases)
        EXPECT_EQ(encodeRaw(p, 2, 1, c.channels, c.order), c.bytes)
            << int(c.channels) << " " << int(c.order);
}

TEST(RawEncoder, RowsFromTheTopAndSpareColumnLeftOut) {
    std::mt19937 rng(7);
    const int32_t w = 37, h = 23;
    PlaneSet p(w, h);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < p.channel(c).size(); ++i)
            p.channel(c).data()[i] = rng() & 255;
    // ARGB Big writes alpha, then blue, green and red for each pixel, and the loop below checks
    // this at every position.
    const auto out = encodeRaw(p, w, h, RawChannels::ARGB, RawByteOrder::Big);
    // The output uses four bytes per pixel with no padding, so 37 x 23 x 4 = 3404, and no plane
    // byte beyond column w - 1 reaches the output.
    ASSERT_EQ(out.size(), size_t(w * h * 4));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = &out[(size_t(y) * w + x) * 4];
            ASSERT_EQ(px[0], p.a(x, y));
            ASSERT_EQ(px[1], p.b(x, y));
            ASSERT_EQ(px[2], p.g(x, y));
            ASSERT_EQ(px[3], p.r(x, y));
        }
}

TEST(RawEncoder, EmptyPictureAndPlanesTooSmall) {
    EXPECT_TRUE(encodeRaw(PlaneSet(), 0, 0, RawChannels::RGB, RawByteOrder::Little).empty());
    // Planes of 3 x 3 cannot supply a 5 x 2 picture, so encodeRaw throws SizeError instead of
    // returning bytes.
    EXPECT_THROW(encodeRaw(PlaneSet(3, 3), 5, 2, RawChannels::RGB, RawByteOrder::Little),
                 SizeError);
}

class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The seed and a random_device value make the folder name differ between runs and between
        // test processes running at the same time.
        dir =
            fs::temp_directory_path() /
            ("wex-safe-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::vector<uint8_t> read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

TEST_F(SafeFileTest, ReplacesLongerFileWithExactlyTheNewContent) {
    const fs::path target = dir / "out.raw";
    std::ofstream(target, std::ios::binary) << std::string(1000, 'x');
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<uint8_t> bytes = {1, 2, 3, 5, 6, 7};
    // An empty string means success. The old 1000 bytes must not survive past the six new ones.
    EXPECT_EQ(replaceFileContent(target.string(), bytes), "");
    EXPECT_EQ(read(target), bytes);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Only the target remains, so the write left no other file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, FailedWriteKeepsTheOldFileAndNamesThePath) {
    const fs::path target = dir / "keep.raw";
    std::ofstream(target, std::ios::binary) << "old content";
    // A file size limit makes the write fail part-way, for root too.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // process.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 5000 bytes exceed the 100-byte limit, so the write fails part-way.
    const std::string msg = replaceFileContent(target.string(), std::vector<uint8_t>(5000, 9));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are both put back before any assertion runs, so a failing check
    // cannot leave the rest of the run limited.
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_NE(msg.find(target.string()), std::string::npos) << msg;
    EXPECT_NE(msg.find("too large"), std::string::npos) << msg;
    const auto old = read(target);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, ReadOnlyFileIsRefusedAndKept) {
    const fs::path target = dir / "locked.raw";
    std::ofstream(target, std::ios::binary) << "old content";
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A target without write permission is refused with this exact message and keeps its old
    // content.
    EXPECT_EQ(replaceFileContent(target.string(), {1, 2, 3}),
              "Cannot write \"" + target.string() + "\": the file is read-only.");
    const auto old = read(target);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, UnusablePathsAreRefusedWithTheirName) {
    const std::string missing = (dir / "no-such-folder" / "out.raw").string();
    const std::string msg = replaceFileContent(missing, {1, 2, 3});
    // Both a missing folder and a path that is itself a folder give the system's error text after
    // the quoted path.
    EXPECT_EQ(msg, "Cannot write \"" + missing + "\": No such file or directory.");
    EXPECT_EQ(replaceFileContent(dir.string(), {1}),
              "Cannot write \"" + dir.string() + "\": Is a directory.");
}

}  // namespace
}  // namespace wex
