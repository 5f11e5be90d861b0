#include "collect/ui/KeywordPage.h"

#include "FakeSearchService.h"
#include "app/Paths.h"
#include "app/Wait.h"
#include "app/ui/Clipboard.h"
#include "app/ui/MessageBox.h"
#include "app/ui/Shell.h"
#include "app/ui/StateListView.h"
#include "settings/ProgramSettings.h"
#include "settings/ui/WindowControls.h"
#include "support/ModalDriver.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tuji {
namespace {

// Looks a child up by its UTF-8 object name at any depth. A missing one adds a failure naming it
// and gives null, which is why the loops below guard with if, so the other controls are still
// checked.
template <typename W = QWidget> W* Find(QWidget& page, const char* name) {
    W* w = page.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What a right click reaches a control as, after the press itself.
void RightClick(QWidget* w) {
    // (5, 5) lies inside any control of the sizes used here. The event carries that local point
    // and its global mapping, and sendEvent delivers it synchronously, so the control has handled
    // it when RightClick returns.
    QPoint at(5, 5);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &request);
}

// Positions and sizes are compared exactly, so moving or resizing a control in the page means
// updating this table.
TEST(KeywordPage, FormControlsAtTheirPlaces) {
    KeywordPage page;
    EXPECT_EQ(page.windowTitle(), QString::fromUtf8("关键词采集图片"));
    EXPECT_EQ(page.size(), QSize(830, 510));
    struct Place {
        const char* name;
        QRect rect;
    } places[] = {
        {"标签1", {14, 16, 96, 24}},
        {"编辑框关键词列表", {110, 16, 323, 24}},
        {"按钮粘贴", {436, 16, 40, 24}},
        {"按钮输入关键词", {478, 16, 28, 24}},
        {"组合框尺寸", {508, 16, 100, 24}},
        {"组合框类型", {612, 16, 100, 24}},
        {"组合框颜色", {716, 16, 100, 24}},
        {"超级列表框", {12, 43, 805, 336}},
        {"标签2", {12, 388, 80, 24}},
        {"编辑框保存目录", {92, 388, 488, 24}},
        {"按钮选择目录", {585, 388, 40, 24}},
        {"标签4", {641, 388, 120, 24}},
        {"编辑框最多图片数", {764, 388, 53, 24}},
        {"标签3", {12, 420, 80, 24}},
        {"选择框仅保存图片地址", {502, 420, 136, 24}},
        {"组合框线程数", {642, 420, 174, 23}},
        {"按钮开始采集", {12, 454, 805, 42}},
    };
    for (const auto& p : places)
        if (QWidget* w = Find(page, p.name)) {
            EXPECT_EQ(w->geometry(), p.rect) << p.name;
        }
    // The four naming radio buttons share the row at y 420 and differ only in x. Only the title
    // one starts checked, which is why the job's naming mode starts as kNameTitle.
    const std::pair<const char*, int> radios[] = {{"单选框原图片名", 92},
                                                  {"单选框原图片路径", 193},
                                                  {"单选框图片标题", 305},
                                                  {"单选框自动命名", 401}};
    for (const auto& [name, x] : radios)
        if (auto* r = Find<QRadioButton>(page, name)) {
            EXPECT_EQ(r->x(), x) << name;
            EXPECT_EQ(r->y(), 420) << name;
            // name is a const char*, so it is wrapped in std::string to compare text; comparing
            // the pointers would compare addresses.
            EXPECT_EQ(r->isChecked(), std::string(name) == "单选框图片标题") << name;
        }
    // The keyword list starts with two keywords joined by "|" and carries a "tag" property whose
    // value is pinned as well.
    EXPECT_EQ(EditBoxText(Find(page, "编辑框关键词列表")), T("猫|外星人"));
    EXPECT_EQ(Find(page, "编辑框关键词列表")->property("tag").toString(),
              QString::fromUtf8("字节集方式"));
    // The limit box starts with text, not a number; the collection test later types "25" into it.
    EXPECT_EQ(Find<QLineEdit>(page, "编辑框最多图片数")->text(), QString::fromUtf8("全部"));
    auto* threads = Find<QComboBox>(page, "组合框线程数");
    // Ten thread choices, with the one naming 5 threads shown at start.
    EXPECT_EQ(threads->count(), 10);
    EXPECT_EQ(threads->currentText(), QString::fromUtf8("5 个线程下载图片"));
    // Thirteen entries: the first, general entry plus the twelve colours listed in the next test.
    EXPECT_EQ(Find<QComboBox>(page, "组合框颜色")->count(), 13);
    EXPECT_EQ(Find<QPushButton>(page, "按钮开始采集")->text(), QString::fromUtf8("开始采集"));
    StateListView* list = page.List();
    EXPECT_EQ(list->listModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("存放位置"));
    EXPECT_EQ(list->columnWidth(0), 450);
    EXPECT_EQ(list->columnWidth(1), 350);
    // The third column is 0 wide: it stays in the model, as the header check in the next test
    // shows, but takes no room on screen.
    EXPECT_EQ(list->columnWidth(2), 0);
    EXPECT_EQ(page.Job().NamingMode(), kNameTitle);
}

// Radio buttons, check boxes and push buttons all derive from QAbstractButton, so one cast covers
// them. Any other widget gives an empty string, which fails the comparison instead of passing
// silently.
QString TextOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

// Item texts in box order, so a box can be compared with one "|"-joined string; none of the items
// contains "|".
QStringList ItemsOf(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(KeywordPage, CaptionsChoicesAndColumnsReadAsTheForm) {
    KeywordPage page;
    const std::pair<const char*, const char*> texts[] = {
        {"标签1", "关键词列表："},
        {"按钮粘贴", "粘贴"},
        {"按钮输入关键词", ".."},
        {"标签2", "保存目录："},
        {"编辑框保存目录", "若没有指定目录，将保存到软件目录下的“关键词目录”"},
        {"按钮选择目录", ".."},
        {"标签4", "最多采集图片数："},
        {"标签3", "保存名称："},
        {"单选框原图片名", "原图片名"},
        {"单选框原图片路径", "原图片路径"},
        {"单选框图片标题", "图片标题"},
        {"单选框自动命名", "自动命名"},
        {"选择框仅保存图片地址", "仅保存图片地址"},
    };
    // The folder box's hint sentence is its actual text, not a placeholder, since TextOf reads
    // text().
    for (const auto& [name, text] : texts)
        if (QWidget* w = Find(page, name)) {
            EXPECT_EQ(TextOf(w), QString::fromUtf8(text)) << name;
        }
    EXPECT_FALSE(Find<QCheckBox>(page, "选择框仅保存图片地址")->isChecked());

    const std::pair<const char*, const char*> choices[] = {
        {"组合框尺寸", "全部尺寸|大尺寸|中尺寸|小尺寸|壁纸尺寸"},
        {"组合框类型", "全部类型|动态类型|静态类型"},
        {"组合框颜色", "全部颜色|红色(red)|橙色(orange)|黄色(yellow)|绿色(green)|青色(grass)|"
                       "蓝色(blue)|紫色(purple)|粉红色(pink)|棕色(brown)|黑色(black)|"
                       "白色(white)|黑白(bandw)"},
    };
    for (const auto& [name, items] : choices)
        if (auto* box = Find<QComboBox>(page, name)) {
            // Each box also starts on its first entry.
            EXPECT_EQ(ItemsOf(box).join('|'), QString::fromUtf8(items)) << name;
            EXPECT_EQ(box->currentIndex(), 0) << name;
        }

    // Three columns exist even though the third is 0 wide.
    QAbstractItemModel* columns = page.List()->listModel();
    EXPECT_EQ(columns->columnCount(), 3);
    EXPECT_EQ(columns->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("图片地址"));
    EXPECT_EQ(columns->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("图片标题"));
}

// A click on a row as the mouse gives it: the right button opens the row's
// image address, the left button does nothing.
TEST(KeywordPage, RightButtonOnARowOpensItsAddress) {
    KeywordPage page;
    // Shown, and events processed after appending, so the rows are laid out before positions are
    // taken from visualRect.
    page.show();
    page.AppendRow(0, "a.jpg", "http://127.0.0.1/a.jpg", "t");
    page.AppendRow(0, "b.jpg", "http://127.0.0.1/b.jpg", "t");
    QCoreApplication::processEvents();
    ScopedShellStandIn shell;
    std::vector<std::string> opened;
    shell.opened = [&](const std::string& how, const std::string& target) {
        opened.push_back(how + " " + target);
    };
    StateListView* list = page.List();
    auto press = [&](int row, Qt::MouseButton button) {
        // Centre of the address column (column 1) of the given row, in viewport coordinates, where
        // the view takes mouse events.
        const QPoint at = list->visualRect(list->listModel()->index(row, 1)).center();
        // Only a press is sent, no release: the right-button action must happen on the press
        // itself.
        QMouseEvent event(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), button,
                          button, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    };
    // The left press comes first, so anything it opened would still be in the record when the
    // right press is checked.
    press(1, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    press(1, Qt::RightButton);
    // Row 1's address, not row 0's, so the row under the pointer decides what opens.
    EXPECT_EQ(opened, std::vector<std::string>{"shell http://127.0.0.1/b.jpg"});
}

TEST(KeywordPage, AddressOnlyDisablesThreadsAndNaming) {
    KeywordPage page;
    auto* box = Find<QCheckBox>(page, "选择框仅保存图片地址");
    // click() toggles the box and emits its signals, as a user's click does.
    box->click();
    EXPECT_FALSE(Find(page, "组合框线程数")->isEnabled());
    for (const char* n : {"单选框原图片名", "单选框原图片路径", "单选框图片标题", "单选框自动命名"})
        EXPECT_FALSE(Find(page, n)->isEnabled()) << n;
    box->click();
    EXPECT_TRUE(Find(page, "组合框线程数")->isEnabled());
    EXPECT_TRUE(Find(page, "单选框自动命名")->isEnabled());
    // Restoring a ticked box from the settings applies the rule as well.
    box->setChecked(true);
    EXPECT_FALSE(Find(page, "单选框自动命名")->isEnabled());
    // A disabled radio button can still be checked from code, and the job's naming mode follows
    // it, so the mode is read from the checks whatever their enabled state.
    Find<QRadioButton>(page, "单选框自动命名")->setChecked(true);
    EXPECT_EQ(page.Job().NamingMode(), kNameAuto);
}

TEST(KeywordPage, PasteFolderButtonAndRowClicks) {
    KeywordPage page;
    // Text with a CRLF break; pasting replaces the list with it unchanged.
    SetClipboardText(T("狗\r\n鸟"));
    Find<QPushButton>(page, "按钮粘贴")->click();
    EXPECT_EQ(EditBoxText(Find(page, "编辑框关键词列表")), T("狗\r\n鸟"));

    ScopedShellStandIn shell;
    std::vector<std::pair<std::string, std::string>> opened;
    shell.opened = [&](const std::string& how, const std::string& target) {
        opened.emplace_back(how, target);
    };
    shell.pickFolder = [](const std::string&, const std::string&) { return std::string("/x/y"); };
    auto* button = Find<QPushButton>(page, "按钮选择目录");
    button->click();
    EXPECT_EQ(Find<QLineEdit>(page, "编辑框保存目录")->text(), "/x/y");
    // Right button: a missing folder opens the program's default folder.
    RightClick(button);
    // "/x/y" is still in the box at the first right click and does not exist; the temp folder
    // does, so the second right click opens it.
    test::TempFolder tmp;
    Find<QLineEdit>(page, "编辑框保存目录")->setText(ToQString(tmp.path()));
    RightClick(button);
    ASSERT_EQ(opened.size(), 2u);
    // Both open with "explorer", the first on the program's default keyword folder.
    EXPECT_EQ(opened[0], std::make_pair(std::string("explorer"), DefaultKeywordFolder()));
    EXPECT_EQ(opened[1], std::make_pair(std::string("explorer"), tmp.path()));

    page.AppendRow(0, "a.jpg", "http://127.0.0.1/a.jpg", "t");
    // OpenRowAddress opens a row's address with "shell", the way the right-button press does in
    // the earlier test.
    page.OpenRowAddress(0);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2],
              std::make_pair(std::string("shell"), std::string("http://127.0.0.1/a.jpg")));
}

TEST(KeywordPage, KeywordEditorEditsTheList) {
    KeywordPage page;
    std::string prompt;
    // The callback runs once the dialog is up. It checks the body is filled from the current list,
    // replaces it and presses OK, so the click below returns with the edit applied.
    test::WhenModal([&](QWidget* dialog) {
        prompt = FromQString(dialog->findChild<QLabel*>(QString::fromUtf8("编辑框提示"))->text());
        auto* body = dialog->findChild<QPlainTextEdit*>(QString::fromUtf8("编辑框正文"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(FromQString(body->toPlainText()), T("猫|外星人"));
        body->setPlainText(QString::fromUtf8("狗\n鸟"));
        dialog->findChild<QPushButton*>(QString::fromUtf8("按钮确定"))->click();
    });
    Find<QPushButton>(page, "按钮输入关键词")->click();
    EXPECT_EQ(prompt, T("请输入关键词列表，一行一个（同时支持使用|隔开多个关键词）"));
    // The dialog's LF line break comes back as CRLF in the list box, and the result splits into
    // two keywords.
    EXPECT_EQ(EditBoxText(Find(page, "编辑框关键词列表")), T("狗\r\n鸟"));
    EXPECT_EQ(SplitKeywords(EditBoxText(Find(page, "编辑框关键词列表"))).size(), 2u);
}

TEST(KeywordPage, ControlsComeBackFromItsSettingsSection) {
    test::TempFolder tmp;
    SettingsStore store;
    ASSERT_TRUE(store.Open(tmp.file("s.ini"), SettingsMode::Memory));
    {
        // The first page lives in an inner scope, so it is destroyed before a fresh page is
        // restored from the same store; only the store carries the values across.
        KeywordPage page;
        EXPECT_EQ(FromQString(page.property("settingsSection").toString()), T("采集图片"));
        SetEditBoxText(Find(page, "编辑框关键词列表"), T("狗\r\n鸟"));
        Find<QCheckBox>(page, "选择框仅保存图片地址")->setChecked(true);
        Find<QRadioButton>(page, "单选框原图片路径")->setChecked(true);
        // Index 0 is the first thread choice; after restoring, ThreadCountIndex reports it.
        Find<QComboBox>(page, "组合框线程数")->setCurrentIndex(0);
        SaveWindowControls(store, &page, KeywordPageSection());
    }
    KeywordPage page;
    RestoreWindowControls(store, &page, KeywordPageSection());
    EXPECT_EQ(EditBoxText(Find(page, "编辑框关键词列表")), T("狗\r\n鸟"));
    EXPECT_EQ(page.ThreadCountIndex(), 0);
    // The checked radio button comes back, and with it the job's naming mode.
    EXPECT_EQ(page.Job().NamingMode(), kNameOriginalPath);
    EXPECT_FALSE(Find(page, "组合框线程数")->isEnabled()); // the address-only rule
}

// A failed download is offered in the failure list after the counts.
TEST(KeywordPage, OffersTheFailedDownloadsAtTheEnd) {
    // Waits are scaled to 0 so the run does not pause; the scale is set back to 1 at the end.
    SetWaitScale(0);
    test::TempFolder tmp;
    test::FakeSearchService service;
    ASSERT_TRUE(service.Start());
    // For the keyword "k" the service answers two hits, an error page and a real image, so one
    // download fails and one succeeds.
    service.SetHits("k",
                    {test::FakeSearchService::Hit(service.ErrorPageUrl(), "err"),
                     test::FakeSearchService::Hit(
                         service.BaseUrl() + "/img/0/wp-files/2016/07/1-9-1024x361.png", "ok")});
    // ProgramSettings() is the shared store the page reads the search service address from, under
    // this section and key. It is opened in memory on a temp file.
    SettingsStore& store = ProgramSettings();
    ASSERT_TRUE(store.Open(tmp.file("settings.ini"), SettingsMode::Memory));
    store.SelectSection(T("主界面"));
    store.WriteText(T("搜索服务"), service.BaseUrl());
    std::vector<std::string> messages;
    ScopedMessageResponder responder([&](const MessageRequest& m) {
        messages.push_back(m.text);
        // No declines the offer, so the failure list is not opened and the click returns.
        return MessageButton::No;
    });
    KeywordPage page;
    SetEditBoxText(Find(page, "编辑框关键词列表"), "k");
    Find<QLineEdit>(page, "编辑框保存目录")->setText(ToQString(tmp.path()));
    Find<QPushButton>(page, "按钮开始采集")->click();
    // The counts message comes first, then the offer, which appears because one download failed.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  T("处理完成，共 1 个关键词，成功下载 1 张图片，相同图片 0 张，下载失败 1 张"),
                  T("共有 1 项失败，是否查看失败列表？")}));
    // Closed, and the wait scale restored, so the shared settings and waits do not carry into
    // later tests.
    store.Close();
    SetWaitScale(1);
}

// The whole job through the page, as a user runs it: the search service
// named in the settings file, the start button, the completion message.
TEST(KeywordPage, CollectsThroughTheStartButton) {
    SetWaitScale(0);
    test::TempFolder tmp;
    test::FakeSearchService service;
    ASSERT_TRUE(service.Start());
    SettingsStore& store = ProgramSettings();
    ASSERT_TRUE(store.Open(tmp.file("settings.ini"), SettingsMode::Memory));
    store.SelectSection(T("主界面"));
    store.WriteText(T("搜索服务"), service.BaseUrl());

    std::vector<std::string> messages;
    ScopedMessageResponder responder([&](const MessageRequest& m) {
        messages.push_back(m.text);
        // Ok answers the completion message; with no failures it is the only message.
        return MessageButton::Ok;
    });
    KeywordPage page;
    SetEditBoxText(Find(page, "编辑框关键词列表"), T("猫|狗"));
    Find<QLineEdit>(page, "编辑框保存目录")->setText(ToQString(tmp.path()));
    // A limit of 25 per keyword: two keywords, split at "|", give the 50 in the message.
    Find<QLineEdit>(page, "编辑框最多图片数")->setText("25");
    Find<QRadioButton>(page, "单选框自动命名")->setChecked(true);
    auto* start = Find<QPushButton>(page, "按钮开始采集");
    start->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              T("处理完成，共 2 个关键词，成功下载 50 张图片，相同图片 0 张，下载失败 0 张"));
    // Each keyword gets its own folder under the chosen one, here holding exactly the first
    // keyword's 25 images.
    EXPECT_EQ(QDir(ToQString(tmp.path() + "/" + T("猫"))).entryList(QDir::Files).size(), 25);
    // After the job the start button has its caption back, the list is empty and the address-only
    // box is enabled again.
    EXPECT_EQ(start->text(), QString::fromUtf8("开始采集"));
    EXPECT_EQ(page.List()->rowCount(), 0);
    EXPECT_TRUE(Find(page, "选择框仅保存图片地址")->isEnabled());
    store.Close();
    SetWaitScale(1);
}

} // namespace
} // namespace tuji
