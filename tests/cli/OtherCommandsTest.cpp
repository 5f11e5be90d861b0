// tuji collect, rehost and modify, each against a local server or a
// temporary folder, with a seeded settings file; rehost and modify beside
// their pages' job as the page drives it, on the same input.

#include "FakeSearchService.h"
#include "FolderFiles.h"
#include "RunTuji.h"
#include "app/Fonts.h"
#include "app/Paths.h"
#include "app/Wait.h"
#include "app/ui/MessageBox.h"
#include "collect/ui/KeywordPage.h"
#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "modify/ModifyJob.h"
#include "modify/ui/ModifyPage.h"
#include "rehost/ui/RehostPage.h"
#include "settings/ProgramSettings.h"
#include "settings/ui/WindowControls.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tuji {
namespace {

using test::LocalHttpServer;
using test::RunTuji;
using test::ServedResponse;
using test::TempFolder;

// Passes the size explicitly, so the length comes from the std::string and not from a terminator.
// An ASSERT_TRUE inside a void helper returns only from this helper. A failed open is recorded,
// but the calling test carries on.
void WriteFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// With no --max on the command line, the stored maximum of 3 is what limits the first run. Each
// saved file lands in a folder named after its keyword, below -o.
TEST(CollectCommand, KeywordsFromTheWordsIntoTheirFoldersWithTheStoredMaximum) {
    test::FakeSearchService service;
    ASSERT_TRUE(service.Start());
    TempFolder dir;
    const std::string settings = dir.file("settings.ini");
    // The stored search service address points the command at the fake service started above.
    test::SeedSettings(settings, "主界面", {{"搜索服务", service.BaseUrl()}});
    test::SeedSettings(
        settings, "采集图片",
        {{"编辑框最多图片数", "3"}, {"单选框图片标题", T("假")}, {"单选框自动命名", T("真")}});
    const std::string out = dir.file("out");
    // The keyword is the last argument. With -o, each saved path should begin with out, then the
    // keyword, then a slash.
    const auto run = RunTuji({"collect", "--settings", settings, "-o", out, "猫"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto items = run.Items();
    // Three items and three files come from the stored maximum of 3.
    ASSERT_EQ(items.size(), 3u) << run.out;
    const auto files = test::FolderFiles(QString::fromStdString(out));
    EXPECT_EQ(files.size(), 3u);
    for (const auto& item : items) {
        EXPECT_EQ(item[0], "saved");
        // rfind with position 0 only looks at the very start, so it acts as a starts-with test.
        // For example, out "/t/out" and the path "/t/out/猫/a.jpg" give 0, while any other path
        // gives npos.
        ASSERT_EQ(item[2].rfind(out + "/猫/", 0), 0u) << item[2];
        // Removing out and its slash leaves the relative key that FolderFiles builds, such as
        // "猫/a.jpg". So every reported path must name a file that was actually written.
        EXPECT_EQ(files.count(item[2].substr(out.size() + 1)), 1u);
    }

    // Address-only, overriding the maximum: one file of addresses.
    const auto addresses = RunTuji({"collect", "--settings", settings, "-o", out, "--max", "2",
                                    "--address-only", "-q", "外星人"});
    // --max 2 overrides the stored 3. Items() still has two entries under -q, so quiet mode keeps
    // the item lines.
    EXPECT_EQ(addresses.exitCode, 0) << addresses.err;
    EXPECT_EQ(addresses.Items().size(), 2u);
    std::string list;
    ASSERT_TRUE(ReadFileBytes(T("") + out + "/" + T("外星人.txt"), list));
    // The address file is named after the keyword. It holds one address per line, so two newlines
    // mean two addresses.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);

    // A file of addresses that cannot be written: every address failed.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out + "/狗.txt")));
    const auto unwritable = RunTuji(
        {"collect", "--settings", settings, "-o", out, "--max", "2", "--address-only", "狗"});
    // Exit code 1 reports the failure, while both addresses are still listed as items.
    EXPECT_EQ(unwritable.exitCode, 1) << unwritable.err;
    ASSERT_EQ(unwritable.Items().size(), 2u);
    EXPECT_EQ(unwritable.Items()[0][0], "failed");
}

// Two keywords with a stored maximum of 4 each should give 8 files. The page writes them and the
// command must write the same relative paths with the same bytes.
TEST(CollectCommand, WritesWhatThePageWritesFromTheSameSettings) {
    test::FakeSearchService service;
    ASSERT_TRUE(service.Start());
    TempFolder dir;
    const std::string settings = dir.file("settings.ini");
    const std::string byPage = dir.file("page");
    test::SeedSettings(settings, "主界面", {{"搜索服务", service.BaseUrl()}});
    test::SeedSettings(settings, "采集图片",
                       {{"编辑框保存目录", byPage},
                        {"编辑框最多图片数", "4"},
                        {"单选框图片标题", T("假")},
                        {"单选框原图片名", T("真")},
                        {"组合框线程数", "2"}});
    // The keyword list lives in a side file beside the settings. Its two keywords separated by '|'
    // account for 2 × 4 = 8 files.
    test::SeedSideFile(settings, "采集图片", "编辑框关键词列表", T("猫|外星人"));
    TempFolder program;
    // The page's program folder is a temporary one. SetWaitScale is 0 only while the page runs and
    // is put back to 1 before the command runs.
    SetProgramFolder(program.path());
    SetWaitScale(0);
    {
        // The page reads the search service from the program's store.
        ProgramSettings().Open(settings, SettingsMode::Memory);
        SettingsStore store;
        store.Open(settings, SettingsMode::Memory);
        KeywordPage page;
        // Controls are restored from the same section that the command reads, so both sides start
        // from identical values.
        RestoreWindowControls(store, &page, T("采集图片"));
        // Any message the page raises is answered with Ok, without a user.
        ScopedMessageResponder answer([](const MessageRequest&) { return MessageButton::Ok; });
        // The folder is read right after this block, so the click must have finished writing by
        // the time it returns.
        page.findChild<QPushButton*>(QString::fromUtf8("按钮开始采集"))->click();
        ProgramSettings().Close();
    }
    SetWaitScale(1);
    const auto pageFiles = test::FolderFiles(QString::fromStdString(byPage));
    ASSERT_EQ(pageFiles.size(), 8u);

    const std::string byCommand = dir.file("command");
    // Neither keywords nor a maximum are given here. The command takes both from the settings and
    // side file, as the page did.
    const auto run = RunTuji({"collect", "--settings", settings, "-o", byCommand});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Items().size(), 8u);
    // Map equality covers both the relative paths and every file's bytes.
    EXPECT_TRUE(test::FolderFiles(QString::fromStdString(byCommand)) == pageFiles);
}

// Only /img/one.png is served, so the reference to /img/gone.jpg fails. The stored image folder
// uses a backslash separator, and the filter "*.htm" selects the article.
class RehostCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // kPng is a member initialiser, so it is already set when SetUp serves it.
        server.Serve("/img/one.png", ServedResponse::Bytes(kPng, "image/png"));
        ASSERT_TRUE(server.Start());
        settings = dir.file("settings.ini");
        test::SeedSettings(settings, "转存图片",
                           {{"编辑框图片存放目录", "files\\pics"},
                            {"编辑框相对新域", "www.example.org"},
                            {"编辑框过滤", "*.htm"}});
    }
    // An article folder with one article: a saved image and a missing one.
    std::string MakeArticles(const std::string& name) {
        const std::string folder = dir.file(name);
        QDir().mkpath(QString::fromStdString(folder));
        // One src is double-quoted and the other single-quoted, and the line ends in CRLF. Both
        // runs get identical article bytes.
        WriteFile(folder + "/a.htm", "<p>x<img src=\"" + server.Url("/img/one.png") +
                                         "\"> <img src='" + server.Url("/img/gone.jpg") +
                                         "'></p>\r\n");
        return folder;
    }

    // The first eight bytes are the standard PNG signature. Length 17 covers the whole literal, so
    // the tail is served as written.
    const std::string kPng = std::string("\x89PNG\r\n\x1a\n rehosted", 17);
    LocalHttpServer server;
    TempFolder dir;
    std::string settings;
};

// The page and the command each rehost a fresh copy of the same article. The resulting folders
// must match, and the command must report each reference's state.
TEST_F(RehostCommandTest, SameResultsAsThePageAndAFailedReference) {
    SetWaitScale(0);
    const std::string byPage = MakeArticles("page");
    TempFolder program;
    SetProgramFolder(program.path());
    {
        SettingsStore store;
        store.Open(settings, SettingsMode::Memory);
        RehostPage page;
        RestoreWindowControls(store, &page, T("转存图片"));
        page.findChild<QLineEdit*>(QString::fromUtf8("编辑框文章目录"))
            ->setText(QString::fromStdString(byPage));
        // Every question the page asks is answered No.
        ScopedMessageResponder answer([](const MessageRequest&) { return MessageButton::No; });
        page.findChild<QPushButton*>(QString::fromUtf8("按钮开始转存"))->click();
    }
    SetWaitScale(1);
    const auto pageFiles = test::FolderFiles(QString::fromStdString(byPage));
    ASSERT_EQ(pageFiles.size(), 3u); // the article, its copy and one image

    const std::string byCommand = MakeArticles("command");
    // One failed reference is enough to make the exit code 1.
    const auto run = RunTuji({"rehost", "--settings", settings, byCommand});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // EXPECT_EQ on the maps prints both sides on a mismatch.
    EXPECT_EQ(test::FolderFiles(QString::fromStdString(byCommand)), pageFiles);
    // Each item is keyed by its address or article path (item[1]) and maps to its state (item[0]).
    std::map<std::string, std::string> states;
    for (const auto& item : run.Items())
        states[item[1]] = item[0];
    // A line for each reference, by its address, and one for the article.
    EXPECT_EQ(states, (std::map<std::string, std::string>{{server.Url("/img/one.png"), "saved"},
                                                          {server.Url("/img/gone.jpg"), "failed"},
                                                          {byCommand + "/a.htm", "saved"}}));

    // Without the failing reference everything succeeds.
    const auto excluded =
        RunTuji({"rehost", "--settings", settings, "--exclude", "*gone*", "--quiet", byCommand});
    EXPECT_EQ(excluded.exitCode, 0) << excluded.err;
    std::map<std::string, std::string> excludedStates;
    for (const auto& item : excluded.Items())
        excludedStates[item[1]] = item[0];
    // operator[] yields an empty string for a missing key. A reference that got no line therefore
    // fails this check instead of being skipped.
    EXPECT_EQ(excludedStates[server.Url("/img/gone.jpg")], "excluded") << excluded.out;
}

// A folder with no matching articles yields exit code 0 and prints nothing at all.
TEST_F(RehostCommandTest, AFolderWithoutArticlesIsNoFailure) {
    const std::string empty = dir.file("empty");
    QDir().mkpath(QString::fromStdString(empty));
    const auto run = RunTuji({"rehost", "--settings", settings, empty});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
}

class ModifyCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = dir.file("settings.ini");
        // Scale to half unless smaller than 30x30, PNG sources, a text
        // watermark with one fixed text, results in the parallel folder.
        test::SeedSettings(settings, "修改图片",
                           {{"选择框缩放尺寸", T("真")},
                            {"编辑框缩放值", "50"},
                            {"组合框缩放条件", "1"},
                            {"编辑框宽度", "30"},
                            {"编辑框高度", "30"},
                            {"选择框文字水印", T("真")},
                            {"编辑框文字内容", "tuji 2026"},
                            {"组合框水印方位", "3"},
                            {"编辑框图片类型", "*.png"},
                            {"选择框新目录保存修改", T("真")},
                            {"选择框包含子文件夹", T("真")}});
    }
    // Makes a folder with a 120×80 image, a 20×20 image in a subfolder, and a broken PNG. The big
    // image is above the 30×30 condition and the small one is below it.
    std::string MakeImages(const std::string& name) {
        const std::string folder = dir.file(name);
        QDir().mkpath(QString::fromStdString(folder + "/sub"));
        QImage big(120, 80, QImage::Format_RGB32);
        big.fill(QColor(200, 120, 40));
        big.save(QString::fromStdString(folder + "/big.png"));
        QImage small(20, 20, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        small.save(QString::fromStdString(folder + "/sub/small.png"));
        // This file matches *.png and starts like a PNG, so it is picked up. It is then reported
        // as failed.
        WriteFile(folder + "/broken.png", "\x89PNG not really");
        return folder;
    }

    TempFolder dir;
    std::string settings;
};

// The job is run directly with the page's settings and hooks. The command then runs on a fresh,
// identical folder, and both "(修改)" output folders must hold the same bytes.
TEST_F(ModifyCommandTest, SameImagesAsThePageJobFromTheSameSettings) {
    const std::string byPage = MakeImages("page");
    InstallFontSubstitutions(); // as the window's start does
    {
        SettingsStore store;
        store.Open(settings, SettingsMode::Memory);
        ModifyPage page;
        RestoreWindowControls(store, &page, T("修改图片"));
        // Settings kept outside the window controls are restored too, before CurrentSettings is
        // read.
        page.RestoreExtraSettings(store);
        // The page's start hands the job these, as its controls show them.
        ModifyJobHooks hooks;
        // These lambdas capture the page by reference and read its controls whenever the job calls
        // them. They are valid only inside this block, where the page lives.
        hooks.typeFilter = [&] {
            return FromQString(
                page.findChild<QLineEdit*>(QString::fromUtf8("编辑框图片类型"))->text());
        };
        hooks.includeSubfolders = [&] {
            return page.findChild<QCheckBox*>(QString::fromUtf8("选择框包含子文件夹"))->isChecked();
        };
        hooks.saveToNewFolder = [&] {
            return page.findChild<QCheckBox*>(QString::fromUtf8("选择框新目录保存修改"))
                ->isChecked();
        };
        // Codecs are started before the job, which then decodes and encodes the images.
        StartImageCodecs();
        ModifyJob job(page.CurrentSettings(), hooks);
        job.Run(byPage, ListingMode::FileSystemObject);
    }
    const auto pageFiles =
        test::FolderFiles(QString::fromStdString(byPage + std::string("(修改)")));
    // Two files come out, the big and the small image. The broken picture produces none.
    ASSERT_EQ(pageFiles.size(), 2u);

    const std::string byCommand = MakeImages("command");
    const auto run = RunTuji({"modify", "--settings", settings, byCommand});
    EXPECT_EQ(run.exitCode, 1) << run.err; // the broken picture
    // Compared whole; the bytes would fill the screen.
    EXPECT_TRUE(test::FolderFiles(QString::fromStdString(byCommand + std::string("(修改)"))) ==
                pageFiles);
    std::map<std::string, std::string> states;
    for (const auto& item : run.Items())
        states[item[1].substr(byCommand.size())] = item[0];
    EXPECT_EQ(states, (std::map<std::string, std::string>{{"/big.png", "modified"},
                                                          {"/broken.png", "failed"},
                                                          {"/sub/small.png", "modified"}}));
    QImage big(QString::fromStdString(byCommand + std::string("(修改)") + "/big.png"));
    // 120×80 scaled to 50% gives 60×40.
    EXPECT_EQ(big.size(), QSize(60, 40));
}

// The broken picture is removed so that the run can succeed. The options disable the new folder,
// subfolders and the text watermark, force scaling to 25% and convert to bmp.
TEST_F(ModifyCommandTest, OptionsOverrideTheStoredChanges) {
    const std::string folder = MakeImages("images");
    QFile::remove(QString::fromStdString(folder + "/broken.png"));
    const auto run = RunTuji({"modify", "--settings", settings, "--no-new-folder",
                              "--no-subfolders", "--no-watermark-text", "--scale", "25",
                              "--always-scale", "--format", "bmp", folder});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // --no-subfolders leaves only big.png to process.
    ASSERT_EQ(run.Items().size(), 1u) << run.out;
    // A new extension is a new file beside the source.
    QImage converted(QString::fromStdString(folder + "/big.bmp"));
    // 25% of 120×80 is 30×20.
    EXPECT_EQ(converted.size(), QSize(30, 20));
    // The text watermark is off and the fill is uniform, and BMP is lossless. So the centre pixel
    // keeps the exact fill colour.
    EXPECT_EQ(converted.pixelColor(15, 10), QColor(200, 120, 40));
    EXPECT_FALSE(QDir(QString::fromStdString(folder + std::string("(修改)"))).exists());
    // The small image in the skipped subfolder keeps its 20×20 size.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "/sub/small.png")).size(), QSize(20, 20));
}

TEST(CommandLineHelp, ListsTheCommandsAndTheirOptions) {
    const auto help = RunTuji({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"collect", "download", "rehost", "modify"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const auto modify = RunTuji({"modify", "--help"});
    EXPECT_EQ(modify.exitCode, 0);
    for (const char* option : {"--watermark-text", "--scale", "--format", "--md5", "--new-folder"})
        EXPECT_NE(modify.out.find(option), std::string::npos) << option;
    const auto version = RunTuji({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version output must match exactly, including the trailing newline.
    EXPECT_EQ(version.out, "tuji 1.0\n");
}

} // namespace
} // namespace tuji
