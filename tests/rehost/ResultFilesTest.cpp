/*
 * Checks the writer behind the results folder. Images are written once and never overwritten,
 * while articles are replaced whole. A link anywhere on the way is refused, and concurrent writers
 * of one image end with a single write. A ResultFolder takes a base folder and a relative path
 * that may mix separators, and valid() and Problem() report a path that cannot be used. Each write
 * returns Written, Identical or Failed, and on failure it fills a problem text that quotes the
 * path relative to the base.
 */
#include "rehost/ResultFiles.h"

#include "app/Paths.h"
#include "fs/Files.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tuji {
namespace {

using test::TempFolder;

TEST(ResultFiles, ImagesAreNeverReplacedAndArticlesReplacedInOneStep) {
    TempFolder folder;
    // The mixed separators and the trailing slash are normalised, and both the problem text and
    // the saved path use files/img.
    ResultFolder images(folder.path(), T("转存结果") + "/files\\img/");
    ASSERT_TRUE(images.valid()) << images.Problem();
    std::string problem;
    EXPECT_EQ(images.WriteNew("A.png", "png", &problem), ResultWrite::Written);
    EXPECT_EQ(images.WriteNew("A.png", "png", &problem), ResultWrite::Identical);
    // Different bytes under an existing image name fail, and the first content stays, as the read
    // below shows.
    EXPECT_EQ(images.WriteNew("A.png", "other", &problem), ResultWrite::Failed);
    EXPECT_EQ(problem, T("‘转存结果/files/img/A.png’已存在，内容不同"));
    const std::string saved = folder.path() + "/" + T("转存结果") + "/files/img/A.png";
    EXPECT_EQ(ReadFileBytes(saved), "png");

    ResultFolder results(folder.path(), T("转存结果"));
    EXPECT_EQ(results.Replace("a.htm", "one", &problem), ResultWrite::Written);
    // Replace overwrites an existing article and reports Written each time.
    EXPECT_EQ(results.Replace("a.htm", "two", &problem), ResultWrite::Written);
    EXPECT_EQ(ReadFileBytes(folder.path() + "/" + T("转存结果") + "/a.htm"), "two");
    // A folder where the result should go.
    ASSERT_TRUE(QDir().mkpath(FsPath(folder.path() + "/" + T("转存结果") + "/b.htm")));
    EXPECT_EQ(results.Replace("b.htm", "x", &problem), ResultWrite::Failed);
    EXPECT_EQ(problem, T("‘转存结果/b.htm’已存在，不是文件"));
    // Nothing half-written is left behind.
    EXPECT_EQ(
        QDir(FsPath(folder.path() + "/" + T("转存结果"))).entryList(QDir::Files | QDir::Hidden),
        QStringList{"a.htm"});
}

TEST(ResultFiles, LinksAreNeverFollowed) {
    TempFolder folder, elsewhere;
    const std::string results = folder.path() + "/" + T("转存结果");
    ASSERT_TRUE(QDir().mkpath(FsPath(results)));
    const std::string source = folder.file("a.htm");
    ASSERT_TRUE(WriteFileBytes(source, "source"));
    // The test makes three links: an article name to a file outside, a folder name to another temp
    // folder, and an image name to the same source file.
    ASSERT_TRUE(QFile::link(FsPath(source), FsPath(results + "/a.htm")));
    ASSERT_TRUE(QFile::link(elsewhere.fsPath(), FsPath(results + "/pics")));
    ASSERT_TRUE(QFile::link(FsPath(source), FsPath(results + "/A.png")));

    ResultFolder folderOk(folder.path(), T("转存结果"));
    std::string problem;
    EXPECT_EQ(folderOk.Replace("a.htm", "result", &problem), ResultWrite::Failed);
    EXPECT_EQ(problem, T("‘转存结果/a.htm’是链接，不向链接指向的地方写入"));
    // Even a link to a file of the very same bytes is no saved image.
    EXPECT_EQ(folderOk.WriteNew("A.png", "source", &problem), ResultWrite::Failed);
    EXPECT_EQ(ReadFileBytes(source), "source");

    // A link on the way to the target makes the whole ResultFolder invalid. Every write through it
    // then fails without touching the link's target.
    ResultFolder linked(folder.path(), T("转存结果") + "/pics/img");
    EXPECT_FALSE(linked.valid());
    EXPECT_EQ(linked.Problem(), T("‘转存结果/pics’是链接，不向链接指向的地方写入"));
    EXPECT_EQ(linked.WriteNew("B.png", "png", &problem), ResultWrite::Failed);
    EXPECT_TRUE(QDir(elsewhere.fsPath()).isEmpty());
}

// Eight threads write the same name with the same bytes at once. Exactly one may report Written
// and the other seven Identical, so none fails.
TEST(ResultFiles, WorkersSavingTheSameImageAtOnce) {
    TempFolder folder;
    ResultFolder images(folder.path(), "r/img");
    ASSERT_TRUE(images.valid());
    std::vector<ResultWrite> outcomes(8);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < outcomes.size(); ++i)
        workers.emplace_back([&, i] {
            std::string problem;
            outcomes[i] = images.WriteNew("C.gif", "GIF89a", &problem);
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), ResultWrite::Written), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), ResultWrite::Identical), 7);
}

} // namespace
} // namespace tuji
