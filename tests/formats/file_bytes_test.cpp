/*
 * Checks writeFileBytes, writeFileText and readFileBytes in a temporary directory. A write
 * replaces the whole file and leaves no other entry beside it, and a read gives back the bytes as
 * written. Each failing call gives a message naming the file or the size limit, and the directory
 * keeps its contents.
 */
#include "formats/file_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "format_fixtures.h"
#include "formats/format_error.h"

namespace wex::formats::testing {
namespace {

// Sorted so the comparison with an expected list does not depend on the order the directory
// iterator gives entries in.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileBytes, ReplacesWholeFilesAndLeavesNothingBeside) {
    const TempDir dir;
    // The 1000-byte file is longer than what replaces it, so a write that only overwrote its start
    // would leave bytes behind.
    writeAll(dir / "out.gbr", Bytes(1000, 7));
    writeFileBytes(dir / "out.gbr", Bytes{1, 2, 3});
    EXPECT_EQ(readAll(dir / "out.gbr"), (Bytes{1, 2, 3}));
    writeFileText(dir / "f.fga", "1, 1, 1,\n");
    EXPECT_EQ(readFileBytes(dir / "f.fga", 100),
              (Bytes{'1', ',', ' ', '1', ',', ' ', '1', ',', '\n'}));
    // Any extra entry left beside the written files would fail this comparison.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"f.fga", "out.gbr"}));
}

TEST(FileBytes, FailuresNameTheFileAndChangeNothing) {
    const TempDir dir;
    writeAll(dir / "keep.gbr", Bytes{9});
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* reason;
    };
    // The last case reads a 1-byte file with a limit of 0, so its message must give both the size
    // and the limit.
    const Case cases[] = {
        {"write into a missing folder",
         [&] { writeFileBytes(dir / "missing" / "x.gbr", Bytes{1}); }, "missing/x.gbr"},
        {"write over a folder", [&] { writeFileBytes(dir / "folder", Bytes{1}); }, "folder"},
        {"read a missing file", [&] { readFileBytes(dir / "none.gbr", 100); }, "none.gbr"},
        {"read a folder", [&] { readFileBytes(dir / "folder", 100); }, "folder"},
        {"read a file over the limit", [&] { readFileBytes(dir / "keep.gbr", 0); },
         "1 bytes, more than the 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(failureOf([&] { c.call(); }), ::testing::HasSubstr(c.reason));
    }
    // After every failure the directory still holds just the folder and the first file, whose
    // single byte is unchanged.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "keep.gbr"}));
    EXPECT_EQ(readAll(dir / "keep.gbr"), Bytes{9});
}

}  // namespace
}  // namespace wex::formats::testing
