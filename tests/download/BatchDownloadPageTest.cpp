/*
 * Tests of the batch download page built by the BatchPageTest fixture. They check where each
 * control sits and what it says, and how the paste and folder buttons act. They check how a run
 * over the address list reports, shows progress and stops. They also check how the controls and
 * the address list are saved to and restored from a settings section. Timers connected to the
 * progress bar's valueChanged click or stop in mid-run, and when a run ends Click returns two
 * texts: the summary and the offer of the failure list.
 */
#include "PageFixture.h"
#include "app/ui/Clipboard.h"
#include "app/ui/Shell.h"
#include "collect/SavePath.h"
#include "fs/Files.h"
#include "settings/SettingsStore.h"
#include "settings/ui/WindowControls.h"
#include "text/TextOps.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace tuji::test {
namespace {

// Each control is looked up by object name and must be a direct child of the page at the exact
// rectangle. The progress bar shares the top row (y 16) with 标签1 and 按钮粘贴, and it starts hidden.
TEST_F(BatchPageTest, FormPlacesEveryControl) {
    struct Place {
        const char* name;
        QRect rect;
    };
    const Place places[] = {
        {"标签1", {12, 16, 120, 24}},
        {"按钮粘贴", {124, 16, 72, 24}},
        {"进度条", {12, 16, 804, 24}},
        {"编辑框图片地址列表", {12, 48, 804, 368}},
        {"标签2", {12, 428, 80, 24}},
        {"编辑框保存目录", {92, 428, 526, 24}},
        {"按钮选择目录", {622, 428, 40, 24}},
        {"组合框线程数", {666, 428, 150, 24}},
        {"标签3", {12, 466, 80, 24}},
        {"单选框原图片名", {92, 466, 88, 24}},
        {"单选框原图片路径", {188, 466, 104, 24}},
        {"单选框自动命名", {300, 466, 104, 24}},
        {"按钮开始下载", {420, 462, 396, 32}},
    };
    for (const Place& p : places) {
        QWidget* control = Find<QWidget>(page.get(), p.name);
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->parentWidget(), page.get()) << p.name;
        EXPECT_EQ(control->geometry(), p.rect) << p.name;
    }
    // The label is a child of the progress bar, not of the page, so its rectangle is in the bar's
    // coordinates: x 10 inside the 804-wide bar.
    auto* label = Find<QLabel>(page.get(), "透明标签");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), Find<QProgressBar>(page.get(), "进度条"));
    EXPECT_EQ(label->geometry(), QRect(10, 0, 772, 24));
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(Find<QProgressBar>(page.get(), "进度条")->isVisible());

    EXPECT_EQ(Caption(), T("开始下载"));
    EXPECT_EQ(page->windowTitle(), QString::fromUtf8("下载图片"));
    EXPECT_EQ(BatchDownloadSection(), T("下载图片"));
    EXPECT_TRUE(Find<QRadioButton>(page.get(), "单选框自动命名")->isChecked());
    auto* threads = Find<QComboBox>(page.get(), "组合框线程数");
    // Ten items with the fifth one shown means the default is index 4, since item i reads as i + 1
    // threads, as the next test checks.
    EXPECT_EQ(threads->count(), 10);
    EXPECT_EQ(threads->currentText(), QString::fromUtf8("5 个线程下载图片"));
    EXPECT_EQ(Find<QLineEdit>(page.get(), "编辑框保存目录")->text(),
              QString::fromUtf8("若没有指定目录，将保存到软件目录下的“图片目录”"));
}

// Labels and buttons share no text accessor, so each widget is tried as a QLabel and then as a
// QAbstractButton; any other type leaves shown empty and fails the comparison.
TEST_F(BatchPageTest, CaptionsReadAsTheForm) {
    const std::pair<const char*, const char*> texts[] = {
        {"标签1", "图片地址列表："},
        {"按钮粘贴", "粘贴"},
        {"标签2", "保存目录："},
        {"按钮选择目录", ".."},
        {"标签3", "保存名称："},
        {"单选框原图片名", "原图片名"},
        {"单选框原图片路径", "原图片路径"},
        {"单选框自动命名", "自动命名"},
    };
    for (const auto& [name, text] : texts) {
        QWidget* w = Find<QWidget>(page.get(), name);
        ASSERT_NE(w, nullptr) << name;
        QString shown;
        if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
        EXPECT_EQ(shown, QString::fromUtf8(text)) << name;
    }
    EXPECT_TRUE(Find<QPlainTextEdit>(page.get(), "编辑框图片地址列表")->toPlainText().isEmpty());
    auto* threads = Find<QComboBox>(page.get(), "组合框线程数");
    // Item i must read as i + 1 followed by the fixed suffix, so index 0 reads "1 个线程下载图片" and
    // index 9 reads "10 个线程下载图片".
    for (int i = 0; i < threads->count(); ++i)
        EXPECT_EQ(threads->itemText(i),
                  QString::number(i + 1) + QString::fromUtf8(" 个线程下载图片"));
}

// The clipboard's CR LF becomes a single line feed in the editor. The earlier "old line" is gone,
// not kept before or after the pasted text.
TEST_F(BatchPageTest, PasteReplacesTheWholeList) {
    SetList("old line");
    SetClipboardText(T("http://127.0.0.1/a.jpg\r\n图.png"));
    Find<QPushButton>(page.get(), "按钮粘贴")->click();
    EXPECT_EQ(Find<QPlainTextEdit>(page.get(), "编辑框图片地址列表")->toPlainText(),
              QString::fromUtf8("http://127.0.0.1/a.jpg\n图.png"));
}

TEST_F(BatchPageTest, FolderButtonPicksLeftAndOpensRight) {
    // The shell's pickFolder and opened hooks are replaced by lambdas that only record their
    // arguments, so no dialog or folder window appears.
    ScopedShellStandIn shell;
    std::string askedFrom;
    std::vector<std::string> opened;
    shell.pickFolder = [&](const std::string& initial, const std::string&) {
        askedFrom = initial;
        return target.path();
    };
    shell.opened = [&](const std::string&, const std::string& path) { opened.push_back(path); };
    auto* button = Find<QPushButton>(page.get(), "按钮选择目录");
    // A right click is sent as a context-menu event straight to the button; it opens the folder
    // named in the save-folder box instead of showing a menu.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &event);
    };

    rightClick(); // the hint is no folder: the default one opens
    // A left click asks for a folder starting from whatever the box holds, here the hint text
    // itself, and writes the picked path back into the box.
    button->click();
    EXPECT_EQ(askedFrom, T("若没有指定目录，将保存到软件目录下的“图片目录”"));
    EXPECT_EQ(FromQString(Find<QLineEdit>(page.get(), "编辑框保存目录")->text()), target.path());
    rightClick();
    // The two opens come in order: first the default folder under the program path while the box
    // held the hint, then the picked target after the left click.
    EXPECT_EQ(opened,
              (std::vector<std::string>{program.path() + "/" + T("图片目录"), target.path()}));
}

// An empty list gives no message and leaves the caption at its resting text. It also creates no
// default folder, so the empty check comes before any folder is made.
TEST_F(BatchPageTest, EmptyListDoesNothing) {
    SetList("");
    EXPECT_TRUE(Click().empty());
    EXPECT_EQ(Caption(), T("开始下载"));
    EXPECT_FALSE(PathExists(program.file(T("图片目录"))));
}

TEST_F(BatchPageTest, OtherSchemesAndStrayWordsAreNeverRead) {
    // A local file that would be an image if anything read it.
    const std::string image = target.file("local.jpg");
    ASSERT_TRUE(WriteFileBytes(image, std::string("\xFF\xD8\xFF\xE0", 4) + "image"));
    SetFolder(target.path());
    // Six lines: two local-file forms, a script scheme, FTP, an http with no host and a bare word.
    // All six count as failures and none as downloaded.
    SetList("file://" + TextToUtf8Lenient(image) + "\nFILE:" + TextToUtf8Lenient(image) +
            "\njavascript:alert(1)\nftp://127.0.0.1/a.jpg\nhttp://\nword");
    EXPECT_EQ(Click(), (std::vector<std::string>{
                           "处理完成，共 6 个地址，成功下载 0 个，相同图片 0 个，下载失败 6 个",
                           "共有 6 项失败，是否查看失败列表？"}));
    EXPECT_EQ(Caption(), T("开始下载"));
}

TEST_F(BatchPageTest, LongListKeepsTheWindowAliveAndStops) {
    std::string list;
    // 100000 lines keep the run going long enough for the timer below to fire before it ends.
    for (int i = 0; i < 100000; ++i)
        list += "no address " + std::to_string(i) + "\n";
    SetList(list);
    // Once the lines start, a click that only the event loop can deliver.
    int seenAt = -1;
    auto* bar = Find<QProgressBar>(page.get(), "进度条");
    // Only the change to value 1 arms the timer, so the checks run once, 20 ms after the first
    // line starts, while the job is still going.
    QObject::connect(bar, &QProgressBar::valueChanged, page.get(), [&](int i) {
        if (i != 1) return;
        QTimer::singleShot(20, page.get(), [&] {
            seenAt = bar->value();
            EXPECT_EQ(Caption(), T("停止下载"));
            EXPECT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->maximum(), 100000);
            auto* label = Find<QLabel>(page.get(), "透明标签");
            EXPECT_TRUE(label->isVisible());
            // "(lines:current) line", the line as it stands in the list.
            EXPECT_EQ(label->text(),
                      QString("(100000:%1) no address %2").arg(seenAt).arg(seenAt - 1));
            // Clicking the start button while the job runs asks it to stop, and the caption
            // changes at once, before Click returns.
            StartButton()->click();
            EXPECT_EQ(Caption(), T("正在停止.."));
        });
    });
    std::vector<std::string> shown = Click();
    ASSERT_EQ(shown.size(), 2u);
    // After a stop the summary still counts all 100000 addresses. Only its prefix is compared,
    // because the failure count depends on where the stop landed.
    EXPECT_EQ(
        shown[0].rfind("处理完成，共 100000 个地址，成功下载 0 个，相同图片 0 个，下载失败 ", 0),
        0u);
    // A seenAt strictly between 0 and 100000 shows the run was cut short rather than finished.
    EXPECT_GT(seenAt, 0);
    EXPECT_LT(seenAt, 100000);
    EXPECT_EQ(Caption(), T("开始下载"));
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(BatchPageTest, ClosingTheProgramStopsARunningJob) {
    std::string list;
    for (int i = 0; i < 100000; ++i)
        list += "no address " + std::to_string(i) + "\n";
    SetList(list);
    page->StopRunningJob(); // no job yet: nothing happens
    auto* bar = Find<QProgressBar>(page.get(), "进度条");
    int highest = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, page.get(), [&](int i) {
        highest = std::max(highest, i);
        // The stop comes from a timer calling StopRunningJob directly, the path used when the
        // program closes, not through the start button.
        if (i == 1) QTimer::singleShot(20, page.get(), [&] { page->StopRunningJob(); });
    });
    std::vector<std::string> shown = Click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(
        shown[0].rfind("处理完成，共 100000 个地址，成功下载 0 个，相同图片 0 个，下载失败 ", 0),
        0u);
    EXPECT_GT(highest, 0);
    EXPECT_LT(highest, 100000);
    EXPECT_EQ(Caption(), T("开始下载"));
    EXPECT_FALSE(page->Job().IsRunning());
}

// Saved to a file-mode store and restored into a fresh page: the list keeps its blank middle line,
// SetThreads(2) comes back as index 1, and the chosen radio button also sets the job's naming
// mode.
TEST_F(BatchPageTest, ControlsComeBackFromTheSection) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(program.file("settings.ini"), SettingsMode::File));
    SetList("http://127.0.0.1/a.jpg\n\nhttp://127.0.0.1/b.jpg");
    SetFolder(target.path());
    SetThreads(2);
    Find<QRadioButton>(page.get(), "单选框原图片路径")->setChecked(true);
    SaveWindowControls(store, page.get(), BatchDownloadSection());

    BatchDownloadPage again;
    RestoreWindowControls(store, &again, BatchDownloadSection());
    EXPECT_EQ(Find<QPlainTextEdit>(&again, "编辑框图片地址列表")->toPlainText(),
              QString("http://127.0.0.1/a.jpg\n\nhttp://127.0.0.1/b.jpg"));
    EXPECT_EQ(FromQString(Find<QLineEdit>(&again, "编辑框保存目录")->text()), target.path());
    EXPECT_EQ(Find<QComboBox>(&again, "组合框线程数")->currentIndex(), 1);
    EXPECT_TRUE(Find<QRadioButton>(&again, "单选框原图片路径")->isChecked());
    // The workers' naming follows the restored buttons.
    EXPECT_EQ(again.Job().NamingMode(), kNameOriginalPath);
    EXPECT_EQ(again.property("settingsSection").toString(), QString::fromUtf8("下载图片"));
    // The list is in its side file, not in the ini.
    EXPECT_EQ(ReadFileBytes(program.file(T("inibin/下载图片-编辑框图片地址列表.ibn"))),
              "http://127.0.0.1/a.jpg\r\n\r\nhttp://127.0.0.1/b.jpg");
    EXPECT_FALSE(
        ContainsText(ReadFileBytes(program.file("settings.ini")), T("编辑框图片地址列表")));
}

// A list stored by the Windows program (GBK, CR LF) is shown; a list this
// program kept as an ini key is read when there is no side file, and moves
// into the side file at the next save.
TEST_F(BatchPageTest, TheAddressListComesFromItsSideFileOrAnOlderKey) {
    const std::string ini = program.file("settings.ini");
    // In this older ini the address list is a key whose lines are joined by "┊*┊", next to the
    // thread-count key.
    ASSERT_TRUE(WriteFileBytes(ini, T("[下载图片]\r\n编辑框图片地址列表=http://a/1.jpg┊*┊http://a/"
                                      "2.jpg\r\n组合框线程数=3")));
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(ini));
        BatchDownloadPage old;
        RestoreWindowControls(store, &old, BatchDownloadSection());
        // RestoreExtraSettings reads the old key when there is no side file. On save,
        // SaveExtraSettings drops that key from the ini while other keys such as 组合框线程数=3 stay.
        old.RestoreExtraSettings(store);
        EXPECT_EQ(Find<QPlainTextEdit>(&old, "编辑框图片地址列表")->toPlainText(),
                  QString("http://a/1.jpg\nhttp://a/2.jpg"));
        SaveWindowControls(store, &old, BatchDownloadSection());
        old.SaveExtraSettings(store);
        std::string after = ReadFileBytes(ini);
        EXPECT_FALSE(ContainsText(after, T("编辑框图片地址列表")));
        EXPECT_TRUE(ContainsText(after, T("组合框线程数=3")));
    }
    const std::string side = program.file(T("inibin/下载图片-编辑框图片地址列表.ibn"));
    // The moved list is written with CR LF between lines and nothing after the last one.
    EXPECT_EQ(ReadFileBytes(side), "http://a/1.jpg\r\nhttp://a/2.jpg");
    // This side file ends with a CR LF, which comes back as a trailing line feed in the editor
    // rather than being dropped.
    ASSERT_TRUE(WriteFileBytes(side, T("http://例子.cn/图.jpg\r\nhttp://b/3.jpg\r\n")));
    SettingsStore store;
    ASSERT_TRUE(store.Open(ini));
    BatchDownloadPage page2;
    RestoreWindowControls(store, &page2, BatchDownloadSection());
    page2.RestoreExtraSettings(store);
    EXPECT_EQ(Find<QPlainTextEdit>(&page2, "编辑框图片地址列表")->toPlainText(),
              QString::fromUtf8("http://例子.cn/图.jpg\nhttp://b/3.jpg\n"));
}

} // namespace
} // namespace tuji::test
