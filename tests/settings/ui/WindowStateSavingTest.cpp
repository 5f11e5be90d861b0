/*
 * Exercises WindowStateSaving, which ties a MainWindow's lazily created pages to sections of an
 * INI file held by a SettingsStore. Each test either writes the file first or starts with none,
 * then runs Start (or its own copy of it) to open the store, register page factories and attach
 * the saver. It then checks which pages exist, what their controls show and what bytes reach the
 * file after a close, a header save or SaveSequence. PageWithExtras stands for a page that keeps
 * extra keys through PageSettingsSteps, and onFirstPage lets a test run code while the first page
 * is being built.
 */
#include "settings/ui/WindowStateSaving.h"

#include "app/ui/MainWindow.h"
#include "app/ui/MessageBox.h"
#include "fs/Files.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace tuji {
namespace {

// Object names and texts hold Chinese characters, so they are built from UTF-8 to match exactly
// the names the saver looks up.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A page with one edit box "编辑框保存目录" and one check box.
QWidget* MakePage(QWidget* owner) {
    // The owner parents the page, so it is destroyed with the window; the Qt::Window flag makes it
    // a window of its own, which lets a test close the page by itself.
    auto* page = new QWidget(owner, Qt::Window);
    // "form" is what a page shows when its section has no value for this box, so tests use it to
    // tell an unrestored page from a restored one.
    auto* folder = new QLineEdit(U("form"), page);
    folder->setObjectName(U("编辑框保存目录"));
    auto* box = new QCheckBox(page);
    // Left unchecked; the expected files list it as "假" before the edit box's key.
    box->setObjectName(U("选择框包含子文件夹"));
    return page;
}

QLineEdit* FolderBox(QWidget* page) {
    // findChild returns null when no child has this name, and the tests dereference the result
    // unchecked.
    return page->findChild<QLineEdit*>(U("编辑框保存目录"));
}

// The image modification page keeps keys beside its controls.
class PageWithExtras : public QWidget, public PageSettingsSteps {
public:
    explicit PageWithExtras(QWidget* owner) : QWidget(owner, Qt::Window) {}
    // Records the store's section at the moment the saver calls this, so a test can check the step
    // ran in this page's section; "Sans" is the value when the key is absent.
    void RestoreExtraSettings(SettingsStore& store) override {
        section = store.Section();
        fontName = store.ReadText(T("文字.字体名称"), "Sans");
    }
    void SaveExtraSettings(SettingsStore& store) override {
        // Lets a test post events in the middle of a save, before this page writes its keys.
        if (beforeSave) beforeSave();
        store.WriteText(T("文字.字体名称"), fontName);
        // Written with a fixed value on every save, so any saved file has "文字.字色=255" in this
        // page's section.
        store.WriteNumber(T("文字.字色"), 255);
    }
    std::string section, fontName;
    std::function<void()> beforeSave;
};

class WindowStateSavingTest : public testing::Test {
protected:
    // Each test gets a fresh path inside its own temporary folder; the file exists only if the
    // test writes it.
    void SetUp() override { path = dir.file(T("岚舟·图集工坊.ini")); }
    // The start routine: open the store, create the window with its pages.
    void Start() {
        // A fatal assertion here returns only from Start, not from the calling test.
        ASSERT_TRUE(store.Open(path));
        window = std::make_unique<MainWindow>();
        for (int i = 0; i < 3; ++i)
            window->setPageFactory(i, [this](QWidget* owner) {
                // std::exchange clears the hook before calling it, so it runs once, for whichever
                // of tabs 0 to 2 is built first, and cannot run again if the call causes another
                // page to be made.
                if (onFirstPage) std::exchange(onFirstPage, nullptr)();
                return MakePage(owner);
            });
        window->setPageFactory(3, [this](QWidget* owner) {
            // Only a raw pointer is kept; the page is parented to the owner the window passes in.
            extras = new PageWithExtras(owner);
            return extras;
        });
        // Attached before show(), because the tests expect the stored tab and its page to be
        // restored by the time show() returns.
        saving = new WindowStateSaving(window.get(), store);
        window->show();
    }
    // Raw bytes, so comparisons include the "\r\n" line ends and the lack of one after the last
    // line.
    std::string Ini() { return ReadFileBytes(path); }

    // Declared first, so it is destroyed last: the window and store go before the folder is
    // removed.
    test::TempFolder dir;
    std::string path;
    SettingsStore store;
    std::unique_ptr<MainWindow> window;
    WindowStateSaving* saving = nullptr;
    PageWithExtras* extras = nullptr;
    std::function<void()> onFirstPage;
};

// With no file, only tab 0's page is created, and closing writes the main section plus that one
// page's section.
TEST_F(WindowStateSavingTest, FirstRunShowsTabZeroAndClosingSavesOnlyThatPage) {
    Start();
    EXPECT_EQ(window->currentTab(), 0);
    ASSERT_TRUE(window->pageIfCreated(0));
    EXPECT_FALSE(window->pageIfCreated(1));
    EXPECT_EQ(FolderBox(window->pageIfCreated(0))->text(), "form");
    window->close();
    // Sections here follow tab numbers across all tests: 0 "采集图片", 1 "下载图片", 2 "转存图片", 3 "修改图片".
    EXPECT_EQ(Ini(), T("[主界面]\r\n当前功能项=0\r\n[采集图片]\r\n选择框包含子文件夹=假\r\n"
                       "编辑框保存目录=form"));
}

TEST_F(WindowStateSavingTest, TheStoredTabOpensItsPageFirstWithItsControls) {
    ASSERT_TRUE(WriteFileBytes(path, T("[主界面]\r\n当前功能项=2\r\n[转存图片]\r\n"
                                       "编辑框保存目录=/data/articles")));
    Start();
    EXPECT_EQ(window->currentTab(), 2);
    ASSERT_TRUE(window->pageIfCreated(2));
    // Only the stored tab's page is built at start; the others wait until they are shown.
    EXPECT_FALSE(window->pageIfCreated(0));
    EXPECT_EQ(FolderBox(window->pageIfCreated(2))->text(), "/data/articles");
    window->setCurrentTab(0);
    ASSERT_TRUE(window->pageIfCreated(0));
    // Tab 0 is built lazily on the switch and restored from its own, empty, section.
    EXPECT_EQ(FolderBox(window->pageIfCreated(0))->text(), "form"); // its own section is empty
}

TEST_F(WindowStateSavingTest, AStoredTabOutsideTheStripLeavesTabZero) {
    // Seven is past the last of the four tabs, so the saver falls back to tab 0.
    ASSERT_TRUE(WriteFileBytes(path, T("[主界面]\r\n当前功能项=7")));
    Start();
    EXPECT_EQ(window->currentTab(), 0);
    EXPECT_TRUE(window->pageIfCreated(0));
}

TEST_F(WindowStateSavingTest, HeaderSaveSavesAPageShownAndHiddenAgain) {
    Start();
    // Tab 1 is created, edited and hidden again by the switch back; the save must still include
    // it.
    window->setCurrentTab(1);
    FolderBox(window->pageIfCreated(1))->setText("/data/batch");
    window->setCurrentTab(0);
    std::vector<MessageRequest> shown;
    {
        // Answers each message box raised inside this block instead of showing it; the block ends
        // the responder before the checks.
        ScopedMessageResponder responder([&](const MessageRequest& r) {
            shown.push_back(r);
            return MessageButton::Ok;
        });
        emit window->saveRequested();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, T("保存完毕！"));
    EXPECT_EQ(shown[0].title, T("岚舟："));
    EXPECT_EQ(shown[0].style & MessageStyle::IconMask, MessageStyle::IconInformation);
    // The low four bits of style hold the button set, and IconMask the icon.
    EXPECT_EQ(shown[0].style & 0x0F, MessageStyle::Ok);
    EXPECT_TRUE(window->isVisible()); // saving does not close
    EXPECT_TRUE(ContainsText(Ini(), T("[下载图片]")));
    EXPECT_TRUE(ContainsText(Ini(), T("编辑框保存目录=/data/batch")));
    EXPECT_TRUE(ContainsText(Ini(), T("当前功能项=0")));
    // Tab 2 was never created, so no section is written for it.
    EXPECT_FALSE(ContainsText(Ini(), T("[转存图片]")));
    EXPECT_TRUE(saving->PageWasCreated(1));
    EXPECT_FALSE(saving->PageWasCreated(2));
}

TEST_F(WindowStateSavingTest, ExtraStepsRunInThePagesSection) {
    // Stored tab 3 makes PageWithExtras the first page, so its extra restore step runs at start.
    ASSERT_TRUE(WriteFileBytes(path, T("[主界面]\r\n当前功能项=3\r\n[修改图片]\r\n"
                                       "文字.字体名称=宋体")));
    Start();
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->section, T("修改图片"));
    EXPECT_EQ(extras->fontName, T("宋体"));
    extras->fontName = T("黑体");

    // A callback registered for a tab runs after the page's own steps.
    std::vector<std::string> calls;
    // Given an empty first step and a save callback; the callback records the store's section when
    // it runs.
    saving->setPageSteps(3, {}, [&](SettingsStore& s, QWidget*) { calls.push_back(s.Section()); });
    window->close();
    // One call, made while the store still points at the page's section.
    EXPECT_EQ(calls, (std::vector<std::string>{T("修改图片")}));
    EXPECT_TRUE(ContainsText(Ini(), T("文字.字体名称=黑体")));
}

TEST_F(WindowStateSavingTest, APageNamesItsSectionByProperty) {
    // Built by hand with only a tab-0 factory; the saver pointer is not kept.
    ASSERT_TRUE(store.Open(path));
    window = std::make_unique<MainWindow>();
    window->setPageFactory(0, [](QWidget* owner) {
        QWidget* page = MakePage(owner);
        // The property replaces the page's default section name, so its keys go under "[别的节]" and
        // the tab-0 section is never written.
        page->setProperty(kSettingsSectionProperty, U("别的节"));
        return page;
    });
    new WindowStateSaving(window.get(), store);
    window->show();
    FolderBox(window->pageIfCreated(0))->setText("x");
    window->pageIfCreated(0)->close(); // a page saves itself when asked to close
    EXPECT_TRUE(ContainsText(Ini(), T("[别的节]\r\n选择框包含子文件夹=假\r\n编辑框保存目录=x")));
    EXPECT_FALSE(ContainsText(Ini(), T("[采集图片]")));
}

// Quick wheel notches over the tab strip while the first page restores:
// every page reads its own section, and the strip shows the page displayed.
TEST_F(WindowStateSavingTest, TabsChangedDuringARestoreKeepPagesInTheirSections) {
    // Each of the four sections holds a distinct value, so a page restored from the wrong section
    // shows it.
    const std::string file = T("[主界面]\r\n当前功能项=0\r\n[采集图片]\r\n编辑框保存目录=A\r\n"
                               "[下载图片]\r\n编辑框保存目录=B\r\n[转存图片]\r\n"
                               "编辑框保存目录=C\r\n[修改图片]\r\n文字.字体名称=D");
    ASSERT_TRUE(WriteFileBytes(path, file));
    // Posted as the first page is made, they run at the first event pass of
    // its restore.
    onFirstPage = [this] {
        for (int tab : {1, 2, 3})
            QTimer::singleShot(0, [this, tab] { window->setCurrentTab(tab); });
    };
    Start();
    // Runs the timers and any restores still queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->currentTab(), 3);
    EXPECT_EQ(window->shownPage(), window->pageIfCreated(3));
    for (int i = 0; i < 4; ++i) {
        QWidget* page = window->pageIfCreated(i);
        if (!page) continue;
        // Exactly the shown page is visible; every other created page is hidden.
        EXPECT_EQ(page == window->shownPage(), page->isVisible()) << i;
    }
    const char* letters[] = {"A", "B", "C"};
    // Tabs passed over while the first page restored may never be created.
    for (int i = 0; i < 3; ++i) {
        if (QWidget* page = window->pageIfCreated(i)) {
            // A created page holds its own section's letter, not the letter of the tab current
            // when its restore began.
            EXPECT_EQ(FolderBox(page)->text(), letters[i]) << i;
        }
    }
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->fontName, "D");
    // Back to tab 0 so the saved current tab equals the stored one.
    window->setCurrentTab(0);
    // Saving what was restored changes nothing but the current tab.
    ScopedMessageResponder quiet([](const MessageRequest&) { return MessageButton::Ok; });
    saving->SaveSequence();
    // Every stored value survives; the added lines are keys the saved pages write, the check box
    // of tab 0 and the fixed colour key of tab 3.
    EXPECT_EQ(Ini(), T("[主界面]\r\n当前功能项=0\r\n[采集图片]\r\n选择框包含子文件夹=假\r\n"
                       "编辑框保存目录=A\r\n[下载图片]\r\n编辑框保存目录=B\r\n[转存图片]\r\n"
                       "编辑框保存目录=C\r\n[修改图片]\r\n文字.字色=255\r\n文字.字体名称=D"));
}

// A page created (and restored) while another page saves: the saving page's
// later keys still go to its own section.
TEST_F(WindowStateSavingTest, APageCreatedDuringASaveLeavesTheSavingPagesSection) {
    ASSERT_TRUE(WriteFileBytes(path, T("[主界面]\r\n当前功能项=3\r\n[下载图片]\r\n"
                                       "编辑框保存目录=B")));
    Start();
    ASSERT_TRUE(extras);
    // Mid-save, a switch to tab 1 is posted, so that page is created and restored while extras is
    // still saving.
    extras->beforeSave = [this] { QTimer::singleShot(0, [this] { window->setCurrentTab(1); }); };
    ScopedMessageResponder quiet([](const MessageRequest&) { return MessageButton::Ok; });
    saving->SaveSequence();
    ASSERT_TRUE(window->pageIfCreated(1));
    // The page created mid-save read its own section.
    EXPECT_EQ(FolderBox(window->pageIfCreated(1))->text(), "B");
    // The saving page's keys still land in "[修改图片]"; the font name is "Sans" because the file had
    // none.
    EXPECT_EQ(Ini(), T("[主界面]\r\n当前功能项=3\r\n[下载图片]\r\n编辑框保存目录=B\r\n"
                       "[修改图片]\r\n文字.字色=255\r\n文字.字体名称=Sans"));
}

// A second instance, or a disk that refuses: the header says so instead of
// "保存完毕！", and so does the close.
TEST_F(WindowStateSavingTest, ASaveThatDidNotReachTheDiskIsNeverReportedAsDone) {
    ASSERT_TRUE(WriteFileBytes(path, T("[主界面]\r\n当前功能项=1")));
    SettingsStore other;
    // The first store holds the file, so opening it again fails.
    ASSERT_TRUE(other.Open(path)); // the first copy of the program
    // The test goes on with the store that failed to open: the window still restores from the
    // file.
    EXPECT_FALSE(store.Open(path));
    window = std::make_unique<MainWindow>();
    for (int i = 0; i < 4; ++i)
        window->setPageFactory(i, MakePage);
    saving = new WindowStateSaving(window.get(), store);
    window->show();
    // The stored tab is still read although the file is not held.
    EXPECT_EQ(window->currentTab(), 1);
    FolderBox(window->pageIfCreated(1))->setText("/mine");
    std::vector<std::string> shown;
    ScopedMessageResponder responder([&](const MessageRequest& r) {
        shown.push_back(r.text);
        return MessageButton::Ok;
    });
    emit window->saveRequested();
    window->close();
    // The header save and the close each show this same message.
    const std::string notHeld = T("另一个岚舟·图集工坊正在使用配置文件，本次的配置没有保存。");
    EXPECT_EQ(shown, (std::vector<std::string>{notHeld, notHeld}));
    // The file keeps its bytes exactly.
    EXPECT_EQ(Ini(), T("[主界面]\r\n当前功能项=1"));
    // No file named "inibin" is left in the folder.
    EXPECT_FALSE(PathExists(dir.file("inibin")));
}

TEST_F(WindowStateSavingTest, ASaveTheDiskRefusesSaysWhyInsteadOfDone) {
    Start();
    FolderBox(window->pageIfCreated(0))->setText("/new");
    // The file became a link meanwhile: the program neither writes through
    // it nor replaces it.
    std::string target = dir.file("target.ini");
    ASSERT_TRUE(WriteFileBytes(target, "[x]"));
    ASSERT_TRUE(QFile::remove(ToQString(path)));
    // The INI path now names a symbolic link to target.
    ASSERT_TRUE(QFile::link(ToQString(target), ToQString(path)));
    std::vector<MessageRequest> shown;
    {
        ScopedMessageResponder responder([&](const MessageRequest& r) {
            shown.push_back(r);
            return MessageButton::Ok;
        });
        emit window->saveRequested();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              T("保存配置失败（配置文件是一个链接），配置文件保持原样，本次的改动没有保存。"));
    EXPECT_EQ(shown[0].style & MessageStyle::IconMask, MessageStyle::IconExclamation);
    // The link's target is not written through.
    EXPECT_EQ(ReadFileBytes(target), "[x]");
    // Once the file is a file again, the changes kept in memory are saved.
    ASSERT_TRUE(QFile::remove(ToQString(path)));
    shown.clear();
    {
        ScopedMessageResponder responder([&](const MessageRequest& r) {
            shown.push_back(r);
            return MessageButton::Ok;
        });
        emit window->saveRequested();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, T("保存完毕！"));
    // The edit made before the refused save is kept in memory and written now.
    EXPECT_TRUE(ContainsText(Ini(), T("编辑框保存目录=/new")));
}

} // namespace
} // namespace tuji
