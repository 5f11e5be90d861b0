/*
 * Tests WriteFileAtomic's modes. Keep writes only when the name is free and otherwise reports
 * NameTaken, Replace overwrites, and a missing parent folder gives Failed. A symbolic link at the
 * target is neither written through nor replaced, and Replace keeps the permission bits of the
 * file it replaces. Folder listings confirm that no temporary file is left behind.
 */
#include "fs/AtomicWrite.h"

#include "fs/Files.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tuji;

TEST(AtomicWrite, KeepNeverReplacesAndLeavesNoTemporaryFile) {
    test::TempFolder tmp;
    std::string path = tmp.file("a.jpg");
    EXPECT_EQ(WriteFileAtomic(path, "one", ReplaceMode::Keep), AtomicWriteResult::Written);
    EXPECT_EQ(WriteFileAtomic(path, "two", ReplaceMode::Keep), AtomicWriteResult::NameTaken);
    EXPECT_EQ(ReadFileBytes(path), "one");
    EXPECT_EQ(WriteFileAtomic(path, "three", ReplaceMode::Replace), AtomicWriteResult::Written);
    EXPECT_EQ(ReadFileBytes(path), "three");
    // Only a.jpg remains after three writes, hidden entries included, so no write leaves its
    // temporary file behind.
    EXPECT_EQ(QDir(tmp.fsPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicWrite, MissingFolderFails) {
    test::TempFolder tmp;
    EXPECT_EQ(WriteFileAtomic(tmp.file("no/such/a.jpg"), "x", ReplaceMode::Keep),
              AtomicWriteResult::Failed);
    EXPECT_EQ(WriteFileAtomic(tmp.file("no/b.jpg"), "x", ReplaceMode::Replace),
              AtomicWriteResult::Failed);
    std::string bytes = "left alone";
    // A missing file makes ReadFileBytes return false and empty the output string instead of
    // leaving "left alone" in it.
    EXPECT_FALSE(ReadFileBytes(tmp.file("none"), bytes));
    EXPECT_TRUE(bytes.empty());
}

// A link in the result's place belongs to the user: the file it points at is
// never written through it, and the link itself stays.
TEST(AtomicWrite, NeverWritesThroughOrOverALink) {
    test::TempFolder tmp;
    const std::string outside = tmp.file("outside.jpg");
    ASSERT_EQ(WriteFileAtomic(outside, "theirs", ReplaceMode::Keep), AtomicWriteResult::Written);
    const std::string link = tmp.file("a.jpg");
    ASSERT_TRUE(QFile::link(FsPath(outside), FsPath(link)));
    // Replace fails rather than swap the link out, and Keep sees the link as a taken name.
    EXPECT_EQ(WriteFileAtomic(link, "ours", ReplaceMode::Replace), AtomicWriteResult::Failed);
    EXPECT_EQ(WriteFileAtomic(link, "ours", ReplaceMode::Keep), AtomicWriteResult::NameTaken);
    EXPECT_EQ(ReadFileBytes(outside), "theirs");
    EXPECT_TRUE(QFileInfo(FsPath(link)).isSymLink());
    // Two entries, the outside file and the link; QDir::System is included so that the link is
    // counted even if it were broken.
    EXPECT_EQ(QDir(tmp.fsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(AtomicWrite, ReplaceKeepsThePermissionsOfTheFileItReplaces) {
    test::TempFolder tmp;
    const std::string path = tmp.file("a.html");
    ASSERT_EQ(WriteFileAtomic(path, "one", ReplaceMode::Keep), AtomicWriteResult::Written);
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(FsPath(path), mode));
    ASSERT_EQ(WriteFileAtomic(path, "two", ReplaceMode::Replace), AtomicWriteResult::Written);
    EXPECT_EQ(ReadFileBytes(path), "two");
    EXPECT_EQ(QFileInfo(FsPath(path)).permissions() & 0x7077, mode & 0x7077);
}
