// Saves that meet a crash, a full disk, a second instance or another program
// editing the file. Each test shows the whole file before and after.

#include "fs/Files.h"
#include "settings/SettingsEngine.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace tuji {
namespace {

// Hand-written, LF line ends, a foreign program's section, a note behind a
// header, and a CP936 euro sign (0x80) that is no GB18030 character.
// (T() takes UTF-8 only, so the stray byte is added between two T()s.)
const std::string kOld80 = T("旧") + "\x80";
const std::string kOldFile = T("[主界面]\n当前功能项=1\n搜索服务=http://127.0.0.1:8080\n"
                               "[别的程序]\n路径=C:\\x\n[下载图片] ;手写的说明\n"
                               "编辑框保存目录=") +
                             kOld80 + T("\n组合框线程数=4\n");

// The real disk, watched: after every operation the settings file must be
// the whole old file or the whole new one. From operation `dieAt` on (1-based,
// counted over every call) each operation fails with `error`, as for a
// process killed there or a disk that broke; a write that fails first puts
// half its bytes down, as a write cut short does.
class FaultyDisk : public SettingsDisk {
public:
    std::string watched;
    std::vector<std::string> allowed; // the contents the watched file may have
    int dieAt = 0;                    // 0 = never
    int failOnlyKind = 0;             // with dieAt: count only calls of this kind
    int error = EIO;
    int calls = 0;
    std::vector<std::string> log;
    bool tornSeen = false;

    enum Kind { Any = 0, WriteKind = 1, SyncKind = 2, RenameKind = 3 };

    int ReadWhole(const std::string& path, std::string& bytes) override {
        return Step("read", Any, [&] { return real().ReadWhole(path, bytes); });
    }
    int IsLink(const std::string& path, bool& link) override {
        return Step("stat", Any, [&] { return real().IsLink(path, link); });
    }
    int CreateTemp(const std::string& target, int& handle, std::string& temp) override {
        return Step("create", Any, [&] { return real().CreateTemp(target, handle, temp); });
    }
    int Write(int handle, const char* data, size_t length, size_t& written) override {
        ++calls;
        log.push_back("write");
        if (Dead(WriteKind)) {
            // Half the bytes reach the file before the end comes.
            size_t half = 0;
            if (length > 1) real().Write(handle, data, length / 2, half);
            written = 0;
            Check();
            return error;
        }
        int result = real().Write(handle, data, length, written);
        Check();
        return result;
    }
    int Sync(int handle) override {
        return Step("sync", SyncKind, [&] { return real().Sync(handle); });
    }
    int Close(int handle) override {
        // A descriptor is always let go, as the kernel does for a dead process.
        int result = real().Close(handle);
        ++calls;
        log.push_back("close");
        return Dead(Any) ? error : result;
    }
    int Rename(const std::string& from, const std::string& to) override {
        return Step("rename", RenameKind, [&] { return real().Rename(from, to); });
    }
    int Remove(const std::string& path) override { return real().Remove(path); }
    int SyncFolder(const std::string& folder) override {
        return Step("syncdir", Any, [&] { return real().SyncFolder(folder); });
    }
    int MakeFolder(const std::string& path) override {
        return Step("mkdir", Any, [&] { return real().MakeFolder(path); });
    }
    int Lock(const std::string& path, int& handle) override { return real().Lock(path, handle); }
    void Unlock(int handle) override { real().Unlock(handle); }

private:
    int kindCalls_ = 0;
    bool dead_ = false;

    static SettingsDisk& real() { return RealSettingsDisk(); }

    bool Dead(int kind) {
        if (dieAt == 0) return false;
        if (failOnlyKind == 0) return dead_ = dead_ || calls >= dieAt;
        if (kind == failOnlyKind) return ++kindCalls_ == dieAt;
        return false;
    }
    template <class Op> int Step(const char* name, int kind, Op op) {
        ++calls;
        log.push_back(name);
        int result = Dead(kind) ? error : op();
        Check();
        return result;
    }
    void Check() {
        if (watched.empty()) return;
        std::string now = ReadFileBytes(watched);
        if (std::find(allowed.begin(), allowed.end(), now) == allowed.end()) tornSeen = true;
    }
};

std::vector<std::string> FolderEntries(const test::TempFolder& dir) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(dir.fsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(FromQString(name));
    return names;
}

// The new file differs from the old one in the one value only.
std::string WithValue(std::string file, const std::string& oldValue, const std::string& value) {
    size_t at = file.find(oldValue);
    return file.replace(at, oldValue.size(), value);
}

// Killed (or failed) at every single step of a save: the file is always the
// whole old or the whole new one, never anything between, and a save that
// did not reach the disk says so and keeps the edit.
TEST(SettingsSave, ASaveCutAtAnyStepLeavesTheWholeOldOrNewFile) {
    const std::string newFile = WithValue(kOldFile, "=" + kOld80, T("=新的目录"));
    // How many disk operations a whole save takes.
    int steps = 0;
    {
        test::TempFolder dir;
        std::string path = dir.file("s.ini");
        ASSERT_TRUE(WriteFileBytes(path, kOldFile));
        FaultyDisk disk;
        SettingsEngine engine;
        engine.UseDisk(&disk);
        ASSERT_TRUE(engine.Open(path));
        disk.calls = 0;
        ASSERT_EQ(engine.SetValue(T("下载图片"), T("编辑框保存目录"), T("新的目录")), kEditDone);
        EXPECT_EQ(ReadFileBytes(path), newFile);
        steps = disk.calls;
        ASSERT_GE(steps, 6); // read, stat, create, write, sync, close, rename, ...
    }
    for (int dieAt = 1; dieAt <= steps; ++dieAt) {
        SCOPED_TRACE("cut at step " + std::to_string(dieAt));
        test::TempFolder dir;
        std::string path = dir.file("s.ini");
        ASSERT_TRUE(WriteFileBytes(path, kOldFile));
        FaultyDisk disk;
        disk.watched = path;
        disk.allowed = {kOldFile, newFile};
        SettingsEngine engine;
        engine.UseDisk(&disk);
        ASSERT_TRUE(engine.Open(path));
        disk.calls = 0;
        disk.dieAt = dieAt;
        int result = engine.SetValue(T("下载图片"), T("编辑框保存目录"), T("新的目录"));
        EXPECT_FALSE(disk.tornSeen);
        std::string onDisk = ReadFileBytes(path);
        ASSERT_TRUE(onDisk == kOldFile || onDisk == newFile) << onDisk;
        if (onDisk == kOldFile) {
            EXPECT_EQ(result, kEditFailed);
            EXPECT_EQ(engine.LastSave().state, SettingsSaveState::Failed);
            EXPECT_EQ(engine.LastSave().error, EIO);
            EXPECT_TRUE(engine.HasUnsavedEdits());
            // The edit waits in memory and reaches the disk once it works again.
            EXPECT_EQ(engine.GetValue(T("下载图片"), T("编辑框保存目录")), T("新的目录"));
            disk.dieAt = 0;
            EXPECT_TRUE(engine.Save().saved());
            EXPECT_EQ(ReadFileBytes(path), newFile);
        }
        engine.Close();
        // No temporary file is left behind.
        EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"s.ini", "s.ini.lock"}));
    }
}

// The temporary file of a save killed before its rename is cleared away by
// the next instance that holds the settings, and only that one.
TEST(SettingsSave, TemporariesOfAKilledSaveAreClearedByTheNextHolder) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    ASSERT_TRUE(WriteFileBytes(dir.file(".s.ini.ab12cd34.tmp"), "half"));
    ASSERT_TRUE(WriteFileBytes(dir.file(".other.ini.ab12cd34.tmp"), "not ours"));
    SettingsEngine reader;
    ASSERT_TRUE(reader.Open(path, SettingsMode::Memory));
    EXPECT_TRUE(PathExists(dir.file(".s.ini.ab12cd34.tmp")));
    SettingsEngine holder;
    ASSERT_TRUE(holder.Open(path));
    EXPECT_EQ(FolderEntries(dir),
              (std::vector<std::string>{".other.ini.ab12cd34.tmp", "s.ini", "s.ini.lock"}));
    EXPECT_EQ(ReadFileBytes(path), kOldFile);
}

// A full disk at the first, second or third write of a save.
TEST(SettingsSave, AFullDiskKeepsTheOldFileAndSaysSo) {
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE("ENOSPC at write " + std::to_string(nth));
        test::TempFolder dir;
        std::string path = dir.file("s.ini");
        ASSERT_TRUE(WriteFileBytes(path, kOldFile));
        FaultyDisk disk;
        disk.error = ENOSPC;
        SettingsStore store;
        store.Engine().UseDisk(&disk);
        ASSERT_TRUE(store.Open(path));
        // Writes before the failing one succeed: three saves, the nth fails.
        disk.failOnlyKind = FaultyDisk::WriteKind;
        disk.dieAt = nth;
        SettingsSaveResult result;
        for (int i = 1; i <= nth; ++i) {
            if (i == nth) {
                disk.watched = path;
                disk.allowed = {ReadFileBytes(path)};
            }
            SettingsBatch batch(store.Engine());
            store.In(T("主界面")).WriteNumber(T("当前功能项"), 10 + i);
            result = batch.Finish();
            if (i < nth) {
                EXPECT_TRUE(result.saved());
            }
        }
        EXPECT_FALSE(disk.tornSeen);
        EXPECT_EQ(result.state, SettingsSaveState::Failed);
        EXPECT_EQ(result.error, ENOSPC);
        EXPECT_EQ(SettingsSaveMessage(result),
                  T("保存配置失败（磁盘空间不足），配置文件保持原样，本次的改动没有保存。"));
        EXPECT_EQ(ReadFileBytes(path), disk.allowed.back());
        EXPECT_EQ(store.In(T("主界面")).ReadNumber(T("当前功能项")), 10 + nth);
        EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"s.ini", "s.ini.lock"}));
    }
}

// The same with the kernel's own refusal (a file size limit makes every
// write past it fail, as a full disk does), without any layer in between.
TEST(SettingsSave, AWriteTheKernelRefusesLeavesTheOldFile) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    std::string old = kOldFile;
    for (int i = 0; i < 200; ++i)
        old += T("[别的程序") + std::to_string(i) + "]\r\nx=" + std::string(100, 'y') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(path, old));
    SettingsEngine engine;
    ASSERT_TRUE(engine.Open(path));

    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = old.size() + 5; // the value grows by more than that
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int result = engine.SetValue(T("下载图片"), T("编辑框保存目录"), std::string(40, 'z'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(result, kEditFailed);
    EXPECT_EQ(engine.LastSave().state, SettingsSaveState::Failed);
    EXPECT_TRUE(engine.Save().saved()); // the edit waited in memory
    EXPECT_EQ(ReadFileBytes(path), WithValue(old, "=" + kOld80, "=" + std::string(40, 'z')));
}

struct LineCase {
    const char* name;
    std::string before, section, key, value, after;
};

// Lines end at LF, CR LF or a lone CR; a new key takes the file's own line
// end; every byte outside the value written stays.
TEST(SettingsSave, HandWrittenFilesKeepEveryByte) {
    const std::vector<LineCase> cases = {
        {"LF file: a key of a later section", kOldFile, T("下载图片"), T("组合框线程数"), "7",
         WithValue(kOldFile, T("组合框线程数=4"), T("组合框线程数=7"))},
        {"LF file: a new key under a header with a note", kOldFile, T("下载图片"),
         T("单选框自动命名"), T("真"),
         WithValue(kOldFile, T("[下载图片] ;手写的说明\n"),
                   T("[下载图片] ;手写的说明\n单选框自动命名=真\n"))},
        {"LF file: a new section keeps the final line end", kOldFile, T("转存图片"), "k", "v",
         kOldFile + T("[转存图片]\nk=v\n")},
        {"LF file: the first section", kOldFile, T("主界面"), T("当前功能项"), "3",
         WithValue(kOldFile, T("当前功能项=1"), T("当前功能项=3"))},
        {"lone CR line ends", "[A]\rx=1\r[B]\ry=2", "B", "y", "22", "[A]\rx=1\r[B]\ry=22"},
        {"lone CR: a new key", "[A]\rx=1\r[B]\ry=2", "A", "n", "5", "[A]\rn=5\rx=1\r[B]\ry=2"},
        {"mixed line ends, the first one is used for new keys", "[A]\nx=1\r\n[B]\ry=2\r\n", "B",
         "z", "0", "[A]\nx=1\r\n[B]\nz=0\ry=2\r\n"},
        {"a key of the next section under LF is not the key of A", "[A]\n[B]\nx=9", "A", "x", "1",
         "[A]\nx=1\n[B]\nx=9"},
        {"a note after ] ends the section before it", "[A]\nx=1\n[B] ;b\nx=2", "B", "x", "3",
         "[A]\nx=1\n[B] ;b\nx=3"},
        {"CR LF file stays CR LF", "[S]\r\na=1", "S", "b", "2", "[S]\r\nb=2\r\na=1"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        std::string path = dir.file("s.ini");
        ASSERT_TRUE(WriteFileBytes(path, c.before));
        SettingsEngine engine;
        ASSERT_TRUE(engine.Open(path));
        EXPECT_EQ(engine.SetValue(c.section, c.key, c.value), kEditDone);
        EXPECT_EQ(ReadFileBytes(path), c.after);
        EXPECT_EQ(engine.GetValue(c.section, c.key), c.value);
    }
}

TEST(SettingsSave, ReadsFindKeysUnderEveryLineEnd) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.In(T("主界面")).ReadText(T("搜索服务")), "http://127.0.0.1:8080");
    EXPECT_EQ(store.In(T("下载图片")).ReadNumber(T("组合框线程数")), 4);
    EXPECT_EQ(store.In(T("下载图片")).ReadText(T("编辑框保存目录")), kOld80);
    EXPECT_EQ(store.In(T("别的程序")).ReadText(T("当前功能项"), "-"), "-");
    EXPECT_EQ(store.Engine().SectionNames(),
              (std::vector<std::string>{T("主界面"), T("别的程序"), T("下载图片")}));
}

// A value that came back from a widget (where the 0x80 showed as a
// replacement mark) keeps its stored bytes; a real change replaces them.
TEST(SettingsSave, BytesAWidgetCannotHoldSurviveARoundTrip) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    SettingsSectionView page = store.In(T("下载图片"));
    std::string shown = FromQString(ToQString(page.ReadText(T("编辑框保存目录"))));
    ASSERT_NE(shown, kOld80);
    EXPECT_TRUE(page.WriteText(T("编辑框保存目录"), shown));
    EXPECT_EQ(ReadFileBytes(path), kOldFile);
    EXPECT_TRUE(page.WriteText(T("编辑框保存目录"), T("旧€")));
    EXPECT_EQ(ReadFileBytes(path), WithValue(kOldFile, kOld80, T("旧€")));
}

// Another program edits the file while this one runs: in place (same size
// and not), or by replacing it; the next save keeps its edit and ours.
TEST(SettingsSave, EditsMadeByAnotherProgramSurviveTheNextSave) {
    const std::string start = T("[修改图片]\r\n单选框原图片名=真\r\n编辑框宽度=100");
    struct Outside {
        const char* name;
        std::function<std::string(const std::string&)> edit;
    };
    const std::vector<Outside> outsides = {
        {"same size, in place",
         [](const std::string& f) { return WithValue(f, T("名=真"), T("名=假")); }},
        {"longer", [](const std::string& f) { return T("[其它]\r\nk=v\r\n") + f; }},
        {"shorter",
         [](const std::string& f) { return WithValue(f, T("单选框原图片名=真\r\n"), ""); }},
    };
    for (const Outside& outside : outsides) {
        SCOPED_TRACE(outside.name);
        test::TempFolder dir;
        std::string path = dir.file("s.ini");
        ASSERT_TRUE(WriteFileBytes(path, start));
        SettingsStore store;
        ASSERT_TRUE(store.Open(path));
        SettingsSectionView page = store.In(T("修改图片"));
        EXPECT_TRUE(page.WriteNumber(T("编辑框宽度"), 55));
        ASSERT_EQ(ReadFileBytes(path), WithValue(start, "=100", "=55"));
        // An editor saves its change in place while the program runs.
        std::string theirs = outside.edit(ReadFileBytes(path));
        ASSERT_TRUE(WriteFileBytes(path, theirs));
        EXPECT_TRUE(page.WriteNumber(T("编辑框高度"), 77));
        std::string expected = WithValue(theirs, T("[修改图片]"), T("[修改图片]\r\n编辑框高度=77"));
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(store.Engine().WholeText(), expected);
    }
}

TEST(SettingsSave, ASecondInstanceWritesNothingAndSaysWhy) {
    test::TempFolder dir;
    std::string path = dir.file(T("岚舟·图集工坊.ini"));
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    SettingsStore first;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(first.In(T("采集图片")).WriteSideFile(T("编辑框关键词列表"), "mine"));
    std::string side = dir.file(T("inibin/采集图片-编辑框关键词列表.ibn"));
    ASSERT_EQ(ReadFileBytes(side), "mine");

    SettingsStore second;
    EXPECT_FALSE(second.Open(path));
    SettingsBatch batch(second.Engine());
    second.In(T("主界面")).WriteNumber(T("当前功能项"), 3);
    second.In(T("采集图片")).WriteSideFile(T("编辑框关键词列表"), "theirs");
    second.In(T("新的")).WriteSideFile("k", "v");
    SettingsSaveResult result = batch.Finish();
    EXPECT_EQ(result.state, SettingsSaveState::NotHeld);
    EXPECT_EQ(SettingsSaveMessage(result),
              T("另一个岚舟·图集工坊正在使用配置文件，本次的配置没有保存。"));
    EXPECT_EQ(ReadFileBytes(path), kOldFile);
    EXPECT_EQ(ReadFileBytes(side), "mine");
    EXPECT_FALSE(PathExists(dir.file(T("inibin/新的-k.ibn"))));
    // It still sees its own changes.
    EXPECT_EQ(second.In(T("主界面")).ReadNumber(T("当前功能项")), 3);
    EXPECT_EQ(second.In(T("采集图片")).ReadSideFile(T("编辑框关键词列表")), "theirs");
    EXPECT_EQ(second.Engine().Save().state, SettingsSaveState::NotHeld);

    // The first one still writes both.
    EXPECT_TRUE(first.In(T("主界面")).WriteNumber(T("当前功能项"), 2));
    EXPECT_EQ(ReadFileBytes(path), WithValue(kOldFile, T("当前功能项=1"), T("当前功能项=2")));
}

// The same with two processes: this test binary runs again as the second
// instance (the child below), while this process holds the settings.
TEST(SettingsSave, ASecondProcessWritesNothing) {
    test::TempFolder dir;
    std::string path = dir.file(T("岚舟·图集工坊.ini"));
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    SettingsStore first;
    ASSERT_TRUE(first.Open(path));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TUJI_SETTINGS_CHILD", ToQString(path));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SettingsSaveChild.SecondInstance"});
    ASSERT_TRUE(child.waitForFinished(60000));
    QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("CHILD NotHeld")) << out.toStdString();
    EXPECT_EQ(ReadFileBytes(path), kOldFile);
    EXPECT_FALSE(PathExists(dir.file("inibin")));

    first.Close(); // the lock ends with the first process's store
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SettingsSaveChild.SecondInstance"});
    ASSERT_TRUE(child.waitForFinished(60000));
    out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains("CHILD Saved")) << out.toStdString();
    EXPECT_EQ(ReadFileBytes(dir.file(T("inibin/采集图片-编辑框关键词列表.ibn"))), "child");
}

TEST(SettingsSaveChild, SecondInstance) {
    QByteArray path = qgetenv("TUJI_SETTINGS_CHILD");
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of ASecondProcessWritesNothing";
    SettingsStore store;
    store.Open(FromQString(QString::fromUtf8(path)));
    SettingsBatch batch(store.Engine());
    store.In(T("主界面")).WriteNumber(T("当前功能项"), 3);
    store.In(T("采集图片")).WriteSideFile(T("编辑框关键词列表"), "child");
    SettingsSaveResult result = batch.Finish();
    std::printf("CHILD %s\n", result.state == SettingsSaveState::NotHeld ? "NotHeld"
                              : result.saved()                           ? "Saved"
                                                                         : "Other");
}

// A real kill: a child process saves again and again and is killed at a
// moment no one chooses; the file is always one whole version.
TEST(SettingsSave, AProcessKilledWhileSavingLeavesAWholeFile) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    std::string foreign;
    for (int i = 0; i < 3000; ++i)
        foreign += T("[别的程序") + std::to_string(i) + "]\nx=" + std::string(60, 'y') + "\n";
    // The value comes first and changes its length, so an edit in place
    // would move the whole rest of the file at every save.
    ASSERT_TRUE(WriteFileBytes(path, "[S]\nv=0\n" + foreign));
    std::mt19937 random(12345);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TUJI_SETTINGS_KILL", ToQString(path));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SettingsSaveChild.SavesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Once it saves, let it run a little, then kill it.
        const std::string before = ReadFileBytes(path);
        for (int wait = 0; wait < 2000 && ReadFileBytes(path) == before; ++wait)
            QThread::msleep(5);
        QThread::msleep(random() % 30);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        std::string now = ReadFileBytes(path);
        ASSERT_GT(now.size(), foreign.size() + 7);
        ASSERT_EQ(now.compare(0, 6, "[S]\nv="), 0);
        size_t valueEnd = now.size() - foreign.size() - 1;
        ASSERT_EQ(now.substr(valueEnd), "\n" + foreign);
        std::string value = now.substr(6, valueEnd - 6);
        size_t digits = value.find_first_not_of("0123456789");
        ASSERT_NE(digits, 0u) << value;
        if (digits != std::string::npos) {
            long long i = std::stoll(value.substr(0, digits));
            EXPECT_EQ(value.substr(digits), std::string(size_t(i % 37), 'z'));
        }
    }
    SettingsEngine next;
    ASSERT_TRUE(next.Open(path));
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"s.ini", "s.ini.lock"}));
}

TEST(SettingsSaveChild, SavesUntilKilled) {
    QByteArray path = qgetenv("TUJI_SETTINGS_KILL");
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of AProcessKilledWhileSaving";
    SettingsEngine engine;
    if (!engine.Open(FromQString(QString::fromUtf8(path)))) FAIL() << "no lock";
    for (long long i = 1; i < 1000000; ++i)
        engine.SetValue("S", "v", std::to_string(i) + std::string(size_t(i % 37), 'z'));
}

// The command line reads the settings beside a running program and never
// writes: no lock, no file, no side file.
TEST(SettingsSave, ReadOnlyModeNeverWritesNorLocks) {
    test::TempFolder dir;
    std::string path = dir.file(T("岚舟·图集工坊.ini"));
    ASSERT_TRUE(WriteFileBytes(path, kOldFile));
    SettingsStore running;
    ASSERT_TRUE(running.Open(path));
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(path, SettingsMode::Memory));
    EXPECT_EQ(reader.In(T("主界面")).ReadText(T("搜索服务")), "http://127.0.0.1:8080");
    EXPECT_TRUE(reader.In(T("主界面")).WriteText(T("搜索服务"), "x"));
    EXPECT_TRUE(reader.In("S").WriteSideFile("k", "v"));
    EXPECT_EQ(reader.In("S").ReadSideFile("k"), "v");
    EXPECT_EQ(reader.Engine().Save().state, SettingsSaveState::MemoryOnly);
    EXPECT_EQ(ReadFileBytes(path), kOldFile);
    EXPECT_EQ(FolderEntries(dir),
              (std::vector<std::string>{T("岚舟·图集工坊.ini"), T("岚舟·图集工坊.ini.lock")}));

    running.Close();
    test::TempFolder empty;
    SettingsStore alone;
    EXPECT_TRUE(alone.Open(empty.file("none.ini"), SettingsMode::Memory));
    alone.In("S").WriteText("a", "1");
    EXPECT_TRUE(FolderEntries(empty).empty()); // not even a lock file
}

// A settings file that is a link is never written through nor replaced.
TEST(SettingsSave, ALinkIsNeitherFollowedNorReplaced) {
    test::TempFolder dir;
    std::string target = dir.file("elsewhere.ini");
    ASSERT_TRUE(WriteFileBytes(target, "[S]\r\na=1"));
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(QFile::link(ToQString(target), ToQString(path)));
    SettingsEngine engine;
    ASSERT_TRUE(engine.Open(path));
    EXPECT_EQ(engine.SetValue("S", "a", "2"), kEditFailed);
    EXPECT_EQ(engine.LastSave().error, ELOOP);
    EXPECT_EQ(ReadFileBytes(target), "[S]\r\na=1");
    EXPECT_TRUE(QFileInfo(ToQString(path)).isSymLink());
}

// A link planted as the lock file would have the program create a file
// wherever it points; the program then holds nothing and writes nothing.
TEST(SettingsSave, ALinkPlantedAsTheLockCreatesNothing) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[S]\r\na=1"));
    std::string elsewhere = dir.file("planted");
    ASSERT_TRUE(QFile::link(ToQString(elsewhere), ToQString(path + ".lock")));
    SettingsEngine engine;
    EXPECT_FALSE(engine.Open(path));
    EXPECT_FALSE(PathExists(elsewhere));
    engine.SetValue("S", "a", "2");
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\na=1");
}

} // namespace
} // namespace tuji
