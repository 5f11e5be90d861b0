#include "fs/ResultPlacement.h"

#include "fs/Files.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tuji {
namespace {

using test::TempFolder;

TEST(ResultPlacement, NumberedNames) {
    EXPECT_EQ(NumberedName("/p/logo.bmp", 1), "/p/logo_1.bmp");
    EXPECT_EQ(NumberedName("/p/a.tar.gz", 2), "/p/a.tar_2.gz");
    EXPECT_EQ(NumberedName("/p/README", 3), "/p/README_3");
    EXPECT_EQ(NumberedName("/p/.hidden", 1), "/p/.hidden_1");
    EXPECT_TRUE(IsTemporaryResultName(".tuji-Ab3dEf.part"));
    EXPECT_FALSE(IsTemporaryResultName(".tuji-Ab3dEf.part.jpg"));
    EXPECT_FALSE(IsTemporaryResultName("tuji-Ab3dEf.part"));
}

// Two runs over one folder, or a user saving meanwhile: the source that was
// read is the only thing a result may replace.
TEST(ResultPlacement, OnlyTheSourceThatWasReadIsReplaced) {
    TempFolder dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(WriteFileBytes(path, "read"));
    const FileIdentity read = IdentityOf(path, false);

    PlacedResult placed = ReplaceSourceWithResult(path, read, "result");
    ASSERT_TRUE(placed.written) << placed.reason;
    EXPECT_EQ(placed.path, path);
    EXPECT_EQ(ReadFileBytes(path), "result");

    // Now a.jpg is another file than the one read: it stays.
    placed = ReplaceSourceWithResult(path, read, "second result");
    EXPECT_FALSE(placed.written);
    EXPECT_FALSE(placed.reason.empty());
    EXPECT_EQ(ReadFileBytes(path), "result");

    // A link put in its place is neither followed nor replaced.
    ASSERT_TRUE(WriteFileBytes(dir.file("elsewhere"), "elsewhere"));
    const FileIdentity now = IdentityOf(path, false);
    ASSERT_TRUE(QFile::remove(dir.fsPath() + "/a.jpg"));
    ASSERT_TRUE(QFile::link("elsewhere", dir.fsPath() + "/a.jpg"));
    EXPECT_FALSE(ReplaceSourceWithResult(path, now, "x").written);
    EXPECT_FALSE(ReplaceSourceWithResult(path, IdentityOf(path, false), "x").written);
    EXPECT_EQ(ReadFileBytes(dir.file("elsewhere")), "elsewhere");
    EXPECT_EQ(QDir(dir.fsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(ResultPlacement, AFreeNameNeverReplacesAnything) {
    TempFolder dir;
    const FileIdentity like = IdentityOf(dir.path(), true);
    ASSERT_TRUE(WriteFileBytes(dir.file("logo.bmp"), "user's"));
    ASSERT_TRUE(QFile::link("nowhere", dir.fsPath() + "/logo_1.bmp")); // dangling
    const PlacedResult placed = PlaceResultUnderFreeName(dir.file("logo.bmp"), "new", like);
    ASSERT_TRUE(placed.written) << placed.reason;
    EXPECT_EQ(placed.path, dir.file("logo_2.bmp"));
    EXPECT_EQ(ReadFileBytes(dir.file("logo.bmp")), "user's");
    EXPECT_FALSE(PathExists(dir.file("nowhere")));
    EXPECT_EQ(ReadFileBytes(dir.file("logo_2.bmp")), "new");

    // No folder to write into: a reason, and nothing left behind.
    const PlacedResult failed = PlaceResultUnderFreeName(dir.file("missing/a.bmp"), "x", like);
    EXPECT_FALSE(failed.written);
    EXPECT_FALSE(failed.reason.empty());
}

} // namespace
} // namespace tuji
