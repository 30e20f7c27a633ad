/*
 * Tests FileListBox, which lists the files of a folder that match a pattern, and the naturalOrder
 * and alphabeticalOrder comparators used to sort the names. The fixture fills a temporary folder
 * with a hidden file, a file with no extension and a folder whose name matches *.bmp. The tests
 * compare each listing against an exact expected list.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "forms/file_list_box.h"

namespace wex {
namespace {

// Collects the shown names in row order, so a whole listing can be compared in one assertion.
QStringList entries(const FileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.itemText(i);
    return names;
}

class FileListBoxTest : public ::testing::Test {
  protected:
    FileListBoxTest() {
        for (const char* name :
             {"b.bmp", "A.BMP", "c.tga", "frame10.bmp", "frame2.bmp", ".hidden.bmp", "notes"})
            touch(name);
        // A folder named like a .bmp file; together with .hidden.bmp it must stay out of every
        // listing, which holds only plain, non-hidden files.
        QDir(folder.path()).mkdir("folder.bmp");
    }

    void touch(const QString& name) {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
};

TEST_F(FileListBoxTest, ShowsPlainFilesMatchingThePatternSortedByName) {
    FileListBox list;
    list.setPattern("*.bmp");
    list.setPath(folder.path());
    // Matching ignores case, so A.BMP matches *.bmp, and the default order compares characters
    // without regard to case, so frame10 sorts before frame2.
    EXPECT_EQ(entries(list), (QStringList{"A.BMP", "b.bmp", "frame10.bmp", "frame2.bmp"}));

    const struct {
        const char* pattern;
        QStringList expected;
    } cases[] = {
        {"*.tga", {"c.tga"}},
        {"*.TGA;*.bmp", {"A.BMP", "b.bmp", "c.tga", "frame10.bmp", "frame2.bmp"}},
        {"*.*", {"A.BMP", "b.bmp", "c.tga", "frame10.bmp", "frame2.bmp", "notes"}},
        {"frame?.bmp", {"frame2.bmp"}},
        {"*.png", {}},
    };
    for (const auto& c : cases) {
        list.setPattern(c.pattern);
        EXPECT_EQ(entries(list), c.expected) << c.pattern;
    }
}

TEST_F(FileListBoxTest, NaturalOrderSortsNumbersByValue) {
    FileListBox list;
    list.setPath(folder.path());
    list.setPattern("*.bmp");
    list.setNameOrder(naturalOrder);
    EXPECT_EQ(entries(list), (QStringList{"A.BMP", "b.bmp", "frame2.bmp", "frame10.bmp"}));
}

TEST_F(FileListBoxTest, RefreshRereadsAndSelectionGivesTheFile) {
    FileListBox list;
    list.setPath(folder.path());
    list.setPattern("*.tga");
    // The file is created after the list was read, so it appears only once Refresh reads the
    // folder again.
    touch("a.tga");
    EXPECT_EQ(entries(list), (QStringList{"c.tga"}));
    EXPECT_TRUE(list.fileName().isEmpty());
    list.Refresh();
    EXPECT_EQ(entries(list), (QStringList{"a.tga", "c.tga"}));
    list.setListIndex(1);
    EXPECT_EQ(list.fileName(), "c.tga");
    EXPECT_EQ(list.filePath(1), QDir(folder.path()).filePath("c.tga"));
    // Index 2 is past the two entries and gives an empty path.
    EXPECT_TRUE(list.filePath(2).isEmpty());

    // A folder that does not exist gives an empty list and clears the chosen file name.
    list.setPath(QDir(folder.path()).filePath("missing"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.fileName().isEmpty());
}

TEST(NameOrder, NaturalOrderComparesDigitRunsByValue) {
    const struct {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"frame2", "frame10", true},
        {"frame10", "frame2", false},
        {"Frame2", "frame10", true},
        {"7", "007", true},
        {"007", "7", false},
        {"x9y", "x10a", true},
        {"img", "img1", true},
        {"abc", "abd", true},
        {"a1b2", "a1b10", true},
        {"a", "A", false},
        {"A", "a", true},
        {"same", "same", false},
        {"99999999999999999999", "100000000000000000000", true},
    };
    // Letters compare without case first, so Frame2 precedes frame10, and case decides only on a
    // full tie, with uppercase first. Runs of equal value put fewer leading zeros first, as 7
    // before 007. Equal names give false, and the last case uses numbers too large for a 64-bit
    // integer.
    for (const auto& c : cases)
        EXPECT_EQ(naturalOrder(c.a, c.b), c.less) << c.a << " < " << c.b;

    QStringList names{"s10", "s2", "S1", "s02", "t", "s", "s2a", "s1"};
    // std::sort needs a strict ordering, so naturalOrder must never call a name less than itself
    // and must stay consistent across pairs.
    std::sort(names.begin(), names.end(), naturalOrder);
    EXPECT_EQ(names, (QStringList{"s", "S1", "s1", "s2", "s02", "s2a", "s10", "t"}));
    // Alphabetical order compares digits as characters, so s02 precedes S1 and s10 precedes s2.
    std::sort(names.begin(), names.end(), alphabeticalOrder);
    EXPECT_EQ(names, (QStringList{"s", "s02", "S1", "s1", "s10", "s2", "s2a", "t"}));
}

}  // namespace
}  // namespace wex
