// What a modification job must never do to the user's files, whatever the
// folder holds: change a picture twice, write over a file it did not make
// from that same source, lose a source to a failed write, or count a
// failure as a success.

#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "modify/ModifyJob.h"
#include "text/Encoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tuji {
namespace {

std::string PictureOf(int w, int h, int format, QRgb colour = qRgb(40, 120, 200)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeImage(image, format);
}

QSize SizeOf(const std::string& path) {
    return DecodeImage(ReadFileBytes(path)).size();
}

QRgb ColourOf(const std::string& path) {
    const QImage image = DecodeImage(ReadFileBytes(path));
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
           std::abs(qBlue(a) - qBlue(b)) < 12;
}

// Byte for byte, without printing megabytes when it fails.
testing::AssertionResult Holds(const std::string& path, const std::string& bytes) {
    const std::string now = ReadFileBytes(path);
    if (now == bytes) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << path << " changed: " << now.size() << " bytes, were " << bytes.size();
}

bool Link(const std::string& target, const std::string& link) {
    return QFile::link(ToQString(target), ToQString(link));
}

// Every file under the folder (links not followed), relative, sorted.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& inner : FilesUnder(info.filePath()))
                files << info.fileName() + "/" + inner;
        } else {
            files << info.fileName();
        }
    }
    return files;
}

class ModifyJobSafety : public testing::Test {
protected:
    void SetUp() override {
        top_ = FromQString(dir_.path());
        root_ = top_ + "/pics";
        QDir().mkpath(ToQString(root_));
    }
    void Put(const std::string& name, const std::string& bytes) {
        const std::string path = root_ + "/" + name;
        QDir().mkpath(QFileInfo(ToQString(path)).path());
        ASSERT_TRUE(WriteFileBytes(path, bytes));
    }
    ModifyJobHooks Hooks() {
        ModifyJobHooks hooks;
        hooks.status = [this](const std::string& line) { statuses_.push_back(line); };
        hooks.includeSubfolders = [this] { return subfolders_; };
        hooks.saveToNewFolder = [this] { return newFolder_; };
        hooks.typeFilter = [this] { return filter_; };
        hooks.processEvents = [] {};
        return hooks;
    }
    static ModifyJobSettings Scaling() {
        ModifyJobSettings settings;
        settings.resize.scaleOn = true;
        return settings;
    }
    static ModifyJobSettings ConvertingTo(int item) {
        ModifyJobSettings settings;
        settings.resize.convertOn = true;
        settings.resize.targetItem = item;
        return settings;
    }
    std::map<std::string, ItemOutcome> OutcomesOf(const ModifyJob& job) {
        std::map<std::string, ItemOutcome> outcomes;
        for (const ItemOutcome& outcome : job.Report().Outcomes()) {
            EXPECT_EQ(outcomes.count(outcome.source), 0u) << "twice: " << outcome.source;
            outcomes[outcome.source] = outcome;
        }
        return outcomes;
    }

    QTemporaryDir dir_;
    std::string top_, root_;
    std::vector<std::string> statuses_;
    bool subfolders_ = true;
    bool newFolder_ = false;
    std::string filter_ = "*.jpg";
};

// Web roots often carry links such as "up -> ..". However deep they lead, a
// picture is scaled once, nothing outside the chosen folder is touched, and
// the job never walks into its own output.
TEST_F(ModifyJobSafety, FolderLinksAreWalkedAtMostOnce) {
    for (const bool newFolder : {false, true}) {
        SCOPED_TRACE(newFolder ? "new folder" : "in place");
        QTemporaryDir dir;
        top_ = FromQString(dir.path());
        root_ = top_ + "/pics";
        Put("a.jpg", PictureOf(400, 300, kFormatJpeg));
        Put("sub/b.jpg", PictureOf(400, 300, kFormatJpeg));
        ASSERT_TRUE(WriteFileBytes(top_ + "/beside.jpg", PictureOf(400, 300, kFormatJpeg)));
        ASSERT_TRUE(Link("..", root_ + "/up"));
        ASSERT_TRUE(Link(".", root_ + "/sub/self"));
        ASSERT_TRUE(Link(root_ + "/sub", root_ + "/again"));
        ASSERT_TRUE(Link(T("../pics(修改)"), root_ + "/out"));
        newFolder_ = newFolder;
        for (const ListingMode mode :
             {ListingMode::FileSystemObject, ListingMode::WildcardSearch}) {
            ModifyJob job(Scaling(), Hooks());
            job.Run(root_, mode);
            EXPECT_EQ(job.processed(), 2);
            EXPECT_EQ(job.succeeded(), 2);
        }
        const std::string results = newFolder ? root_ + T("(修改)") : root_;
        // In place the second run halves again; a walk through a link would
        // have halved more often.
        const QSize expected = newFolder ? QSize(200, 150) : QSize(100, 75);
        EXPECT_EQ(SizeOf(results + "/a.jpg"), expected);
        EXPECT_EQ(SizeOf(results + "/sub/b.jpg"), expected);
        EXPECT_EQ(SizeOf(top_ + "/beside.jpg"), QSize(400, 300));
        if (newFolder) {
            // The second run kept the first run's results and numbered its own.
            EXPECT_EQ(FilesUnder(ToQString(results)),
                      QStringList({"a.jpg", "a_1.jpg", "sub/b.jpg", "sub/b_1.jpg"}));
        }
    }
}

// "*.jpg|*.JPG" fits a.jpg twice; it is still scaled and counted once.
TEST_F(ModifyJobSafety, AFileFittingTwoPatternsIsProcessedOnce) {
    filter_ = "*.jpg|*.JPG|a.*";
    Put("a.jpg", PictureOf(400, 300, kFormatJpeg));
    Put("B.JPG", PictureOf(400, 300, kFormatJpeg));
    for (const ListingMode mode : {ListingMode::FileSystemObject, ListingMode::WildcardSearch}) {
        ModifyJob job(Scaling(), Hooks());
        job.Run(root_, mode);
        EXPECT_EQ(job.processed(), 2);
        EXPECT_EQ(job.succeeded(), 2);
    }
    EXPECT_EQ(SizeOf(root_ + "/a.jpg"), QSize(100, 75));
    EXPECT_EQ(SizeOf(root_ + "/B.JPG"), QSize(100, 75));
}

// logo.png, logo.bmp and logo.jpg converted to BMP: the user's own logo.bmp
// only ever becomes its own conversion; the others take numbered names.
TEST_F(ModifyJobSafety, AResultNeverReplacesAFileFromAnotherSource) {
    const QRgb red = qRgb(220, 20, 20), green = qRgb(20, 200, 20), blue = qRgb(20, 20, 220);
    Put("logo.png", PictureOf(40, 30, kFormatPng, red));
    Put("logo.bmp", PictureOf(40, 30, kFormatBmp, green));
    Put("logo.jpg", PictureOf(40, 30, kFormatJpeg, blue));
    const std::string userBmp = ReadFileBytes(root_ + "/logo.bmp");

    filter_ = "*.png|*.jpg";
    ModifyJob job(ConvertingTo(0), Hooks());
    job.Run(root_, ListingMode::WildcardSearch);
    EXPECT_TRUE(Holds(root_ + "/logo.bmp", userBmp));
    EXPECT_TRUE(Near(ColourOf(root_ + "/logo_1.bmp"), red));
    EXPECT_TRUE(Near(ColourOf(root_ + "/logo_2.bmp"), blue));
    EXPECT_EQ(OutcomesOf(job)[root_ + "/logo.jpg"].detail, root_ + "/logo_2.bmp");
    EXPECT_EQ(job.renamed(), 2);
    EXPECT_EQ(statuses_.back(), T("修改完成，已修改 2 张图片,成功修改 2 张图片,失败 0 张图片,"
                                  "其中 2 张图片因重名另存为新文件名"));

    // Into the new folder: three sources, one name, three results; an
    // earlier run's file under that name stays too.
    newFolder_ = true;
    filter_ = "logo.*";
    const std::string out = root_ + T("(修改)");
    QDir().mkpath(ToQString(out));
    ASSERT_TRUE(WriteFileBytes(out + "/logo.bmp", "earlier"));
    ModifyJob elsewhere(ConvertingTo(0), Hooks());
    elsewhere.Run(root_, ListingMode::FileSystemObject);
    EXPECT_EQ(elsewhere.succeeded(), 3);
    EXPECT_EQ(elsewhere.renamed(), 3);
    std::map<std::string, ItemOutcome> outcomes = OutcomesOf(elsewhere);
    EXPECT_TRUE(Near(ColourOf(outcomes[root_ + "/logo.png"].detail), red));
    EXPECT_TRUE(Near(ColourOf(outcomes[root_ + "/logo.bmp"].detail), green));
    EXPECT_TRUE(Near(ColourOf(outcomes[root_ + "/logo.jpg"].detail), blue));
    EXPECT_TRUE(Holds(out + "/logo.bmp", "earlier"));
    EXPECT_EQ(FilesUnder(ToQString(out)),
              QStringList({"logo.bmp", "logo_1.bmp", "logo_2.bmp", "logo_3.bmp"}));
}

// Patterns take whole names; an output's bytes are what its name says; a
// picture that cannot go back under its name fails untouched and is listed.
TEST_F(ModifyJobSafety, BackupsStayAndEveryOutputMatchesItsName) {
    const std::string jpeg = PictureOf(400, 300, kFormatJpeg);
    const std::string icon = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(qRgb(9, 9, 9));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        image.save(&buffer, "ICO");
        return bytes.toStdString();
    }();
    Put("photo.jpg", jpeg);
    Put("photo.jpg.bak", jpeg);
    Put("old.jpg~", jpeg);
    Put("x.jpe", jpeg);
    Put("fav.ico", icon);
    filter_ = "*.jpg|*.jpe|*.ico";
    ModifyJob job(Scaling(), Hooks());
    job.Run(root_, ListingMode::FileSystemObject);
    EXPECT_EQ(job.processed(), 3);
    EXPECT_TRUE(Holds(root_ + "/photo.jpg.bak", jpeg));
    EXPECT_TRUE(Holds(root_ + "/old.jpg~", jpeg));
    EXPECT_EQ(ReadFileBytes(root_ + "/x.jpe").rfind("\xFF\xD8\xFF", 0), 0u);
    EXPECT_EQ(SizeOf(root_ + "/x.jpe"), QSize(200, 150));
    EXPECT_TRUE(Holds(root_ + "/fav.ico", icon));
    ASSERT_EQ(job.Report().Failures().size(), 1u);
    EXPECT_EQ(job.Report().Failures()[0].source, root_ + "/fav.ico");
    EXPECT_EQ(job.Report().Failures()[0].detail, T("无法按扩展名 .ico 写回这种格式"));
}

// In place, a file link would carry the result to its target, perhaps
// outside the chosen folder; the link fails and both files stay.
TEST_F(ModifyJobSafety, NoResultIsWrittenThroughAFileLink) {
    const std::string jpeg = PictureOf(40, 30, kFormatJpeg);
    ASSERT_TRUE(WriteFileBytes(top_ + "/elsewhere.jpg", jpeg));
    ASSERT_TRUE(Link(top_ + "/elsewhere.jpg", root_ + "/link.jpg"));
    ModifyJob job(Scaling(), Hooks());
    job.Run(root_, ListingMode::FileSystemObject);
    EXPECT_EQ(job.succeeded(), 0);
    ASSERT_EQ(job.failed(), 1);
    EXPECT_EQ(job.Report().Failures()[0].detail, T("文件是链接，不经链接修改"));
    EXPECT_TRUE(Holds(top_ + "/elsewhere.jpg", jpeg));
    EXPECT_TRUE(QFileInfo(ToQString(root_ + "/link.jpg")).isSymLink());

    // Into a new folder the link is only read.
    newFolder_ = true;
    ModifyJob elsewhere(Scaling(), Hooks());
    elsewhere.Run(root_, ListingMode::FileSystemObject);
    EXPECT_EQ(elsewhere.succeeded(), 1);
    EXPECT_EQ(SizeOf(root_ + T("(修改)/link.jpg")), QSize(20, 15));
    EXPECT_FALSE(QFileInfo(ToQString(root_ + T("(修改)/link.jpg"))).isSymLink());
}

// A web server reading the pictures as another user must still read them.
TEST_F(ModifyJobSafety, AResultKeepsItsSourcesModeAndOwner) {
    Put("a.jpg", PictureOf(40, 30, kFormatJpeg));
    const QByteArray native = QFile::encodeName(ToQString(root_ + "/a.jpg"));
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(native.constData(), 33, 33), 0);
    }
    for (const bool newFolder : {false, true}) {
        newFolder_ = newFolder;
        ModifyJob job(Scaling(), Hooks());
        job.Run(root_, ListingMode::FileSystemObject);
        ASSERT_EQ(job.succeeded(), 1);
        struct stat info {};
        const std::string result = job.Report().Outcomes()[0].detail;
        ASSERT_EQ(::stat(QFile::encodeName(ToQString(result)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << result;
        if (root) {
            EXPECT_EQ(info.st_uid, 33u) << result;
            EXPECT_EQ(info.st_gid, 33u) << result;
        }
    }
}

// A file standing where the output folder should be: every write fails,
// every failure is counted and listed, no source changes.
TEST_F(ModifyJobSafety, AnUnwritableOutputIsAFailureNotASuccess) {
    const std::string jpeg = PictureOf(40, 30, kFormatJpeg);
    Put("a.jpg", jpeg);
    Put("sub/b.jpg", jpeg);
    ASSERT_TRUE(WriteFileBytes(root_ + T("(修改)"), "a file, not a folder"));
    newFolder_ = true;
    ModifyJob job(Scaling(), Hooks());
    job.Run(root_, ListingMode::FileSystemObject);
    EXPECT_EQ(job.processed(), 2);
    EXPECT_EQ(job.succeeded(), 0);
    EXPECT_EQ(job.failed(), 2);
    EXPECT_EQ(statuses_.back(), T("修改完成，已修改 2 张图片,成功修改 0 张图片,失败 2 张图片"));
    EXPECT_TRUE(Holds(root_ + "/a.jpg", jpeg));
    for (const ItemOutcome& failure : job.Report().Failures())
        EXPECT_FALSE(failure.detail.empty());
}

// Scaling on with no positive percentage would make every picture 1×1.
TEST_F(ModifyJobSafety, ScalingWithoutAPositivePercentageTouchesNothing) {
    const std::string jpeg = PictureOf(40, 30, kFormatJpeg);
    Put("a.jpg", jpeg);
    for (const float percent : {0.0f, -50.0f, std::nanf("")}) {
        ModifyJobSettings settings = Scaling();
        settings.resize.scalePercent = percent;
        EXPECT_FALSE(ModifyJob::SettingsProblem(settings).empty()) << percent;
        ModifyJob job(settings, Hooks());
        EXPECT_FALSE(job.Run(root_, ListingMode::FileSystemObject));
        EXPECT_EQ(job.processed(), 0);
        EXPECT_EQ(statuses_.back(), ModifyJob::SettingsProblem(settings));
    }
    EXPECT_TRUE(Holds(root_ + "/a.jpg", jpeg));
    EXPECT_TRUE(ModifyJob::SettingsProblem(Scaling()).empty());
}

// The child half of the write-fault tests: one in-place job over the folder
// the parent names, in a process whose writes into it fail.
TEST(WriteFaultChild, RunJob) {
    const QByteArray folder = qgetenv("TUJI_FAULT_JOB_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of WriteFaults tests";
    ModifyJobSettings settings;
    if (qgetenv("TUJI_FAULT_CHANGE") == "md5")
        settings.resize.md5On = true;
    else
        settings.resize.scaleOn = true;
    ModifyJobHooks hooks;
    hooks.typeFilter = [] { return std::string("*.jpg"); };
    ModifyJob job(settings, hooks);
    job.Run(folder.toStdString(), ListingMode::FileSystemObject);
    std::printf("processed=%d succeeded=%d failed=%d\n", job.processed(), job.succeeded(),
                job.failed());
    for (const ItemOutcome& failure : job.Report().Failures())
        std::printf("reason=%s\n", ToQString(failure.detail).toUtf8().constData());
    std::fflush(stdout);
}

// A full disk, a write-back that never reached the disk, a kill mid-write:
// the source stays byte for byte, and a failure is never counted as a
// success. The control run (no fault) proves the child really writes.
TEST(WriteFaults, AFailedWriteLeavesTheSourceByteForByte) {
    struct Case {
        const char* fault;
        const char* change;
        const char* reason; // UTF-8; empty: no failure expected
    };
    const Case cases[] = {
        {"none", "scale", ""},
        {"write-enospc", "scale", "磁盘空间不足"},
        {"write-enospc", "md5", "磁盘空间不足"},
        {"fsync-enospc", "scale", "磁盘空间不足"},
        {"fsync-enospc", "md5", "磁盘空间不足"},
        {"kill-write", "scale", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.change);
        QTemporaryDir dir;
        const std::string folder = FromQString(dir.path());
        const std::string source = PictureOf(400, 300, kFormatJpeg);
        ASSERT_TRUE(WriteFileBytes(folder + "/a.jpg", source));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", TUJI_WRITE_FAULTS);
        env.insert("TUJI_FAULT", c.fault);
        env.insert("TUJI_FAULT_DIR", dir.path() + "/");
        env.insert("TUJI_FAULT_JOB_DIR", dir.path());
        env.insert("TUJI_FAULT_CHANGE", c.change);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=WriteFaultChild.RunJob"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());

        const std::string now = ReadFileBytes(folder + "/a.jpg");
        if (std::string(c.fault) == "none") {
            EXPECT_TRUE(output.contains("processed=1 succeeded=1 failed=0"))
                << output.toStdString();
            EXPECT_EQ(DecodeImage(now).size(), QSize(200, 150));
            continue;
        }
        EXPECT_TRUE(Holds(folder + "/a.jpg", source));
        if (!c.reason) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            // What the kill left behind is no picture of the user's: the
            // next run, taking every name, passes over it.
            ModifyJobHooks hooks;
            hooks.typeFilter = [] { return std::string("*"); };
            hooks.processEvents = [] {};
            ModifyJobSettings settings;
            settings.resize.scaleOn = true;
            ModifyJob next(settings, hooks);
            next.Run(folder, ListingMode::FileSystemObject);
            EXPECT_EQ(next.processed(), 1);
            EXPECT_EQ(next.succeeded(), 1);
            continue;
        }
        EXPECT_TRUE(output.contains("processed=1 succeeded=0 failed=1")) << output.toStdString();
        EXPECT_TRUE(output.contains(QString("reason=") + QString::fromUtf8(c.reason)))
            << output.toStdString();
        // The temporary file went with the failure.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
    }
}

} // namespace
} // namespace tuji
