/*
 * Checks that SaveWindowControls and RestoreWindowControls carry a window's control states to and
 * from the settings. The fixture opens a SettingsStore on an ini in a temporary folder, and Form
 * builds a widget tree named in the program's naming. Tests save a form and look at whole ini
 * lines and at the files under inibin, then restore into a fresh Form. They also cover missing or
 * unknown stored values, excluded names and options, and a restore of another window that runs
 * during a save or restore.
 */
#include "settings/ui/WindowControls.h"

#include "app/ui/ColourPicker.h"
#include "fs/Files.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace tuji {
namespace {

// Gives QString object names and texts from UTF-8 literals; T() gives the std::string form that
// the ini bytes are compared against.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A small form in the program's naming; every control in its form state.
struct Form {
    // Every control has window as an ancestor, so Form's destruction frees them all. The starting
    // states (100, checked box, first radio on, index 4, items x and y) are what a restore must
    // leave alone when nothing is stored.
    Form() {
        auto* inner = new QWidget(&window); // nested controls take part too
        keywords = new QPlainTextEdit(inner);
        keywords->setObjectName(U("编辑框关键词列表"));
        // With this tag the box's text goes to a side file under inibin and never into the ini, as
        // the save test checks.
        keywords->setProperty("tag", U("字节集方式"));
        folder = new QPlainTextEdit(&window);
        folder->setObjectName(U("编辑框保存目录"));
        maximum = new QLineEdit(U("100"), &window);
        maximum->setObjectName(U("编辑框最多图片数"));
        addressesOnly = new QCheckBox(&window);
        addressesOnly->setObjectName(U("选择框仅保存图片地址"));
        addressesOnly->setChecked(true);
        autoName = new QRadioButton(&window);
        autoName->setObjectName(U("单选框自动命名"));
        autoName->setChecked(true);
        titleName = new QRadioButton(&window);
        titleName->setObjectName(U("单选框图片标题"));
        threads = new QComboBox(&window);
        threads->setObjectName(U("组合框线程数"));
        for (int i = 1; i <= 10; ++i)
            threads->addItem(QString("%1 threads").arg(i));
        // Index 4 is the state a restore keeps when the stored index names no item, for example
        // 99.
        threads->setCurrentIndex(4);
        start = new QPushButton(&window);
        start->setObjectName(U("按钮开始采集"));
        start->setProperty("tag", U("开始"));
        colour = new ColourPicker(&window);
        colour->setObjectName(U("颜色选择器文字水印背景色"));
        label = new QLabel(U("form"), &window);
        // A QLabel with an edit-box name; the save test checks this name never reaches the ini, so
        // the widget's type decides, not its name.
        label->setObjectName(U("编辑框像标签")); // a label, whatever its name says
        files = new QListWidget(&window);
        files->setObjectName(U("列表框文件"));
        // Several rows can be selected at once, so the restore test can select rows 0 and 2
        // together.
        files->setSelectionMode(QAbstractItemView::MultiSelection);
        files->addItems({"x", "y"});
        checked = new QListWidget(&window);
        checked->setObjectName(U("选择列表框项目"));
    }
    QWidget window;
    QPlainTextEdit* keywords;
    QPlainTextEdit* folder;
    QLineEdit* maximum;
    QCheckBox* addressesOnly;
    QRadioButton* autoName;
    QRadioButton* titleName;
    QComboBox* threads;
    QPushButton* start;
    ColourPicker* colour;
    QLabel* label;
    QListWidget* files;
    QListWidget* checked;
};

class WindowControlsTest : public testing::Test {
protected:
    void SetUp() override {
        path = dir.file(T("岚舟·图集工坊.ini"));
        ASSERT_TRUE(store.Open(path));
    }
    std::string Ini() { return ReadFileBytes(path); }
    // Wraps the file in CR LF on both sides so only a whole line matches, the first and last
    // included; "x=1" is not found inside "ax=1".
    bool IniHasLine(const char* utf8Line) {
        std::string line = T(utf8Line);
        std::string file = "\r\n" + Ini() + "\r\n";
        return file.find("\r\n" + line + "\r\n") != std::string::npos;
    }
    test::TempFolder dir;
    std::string path;
    SettingsStore store;
};

TEST_F(WindowControlsTest, SavingWritesEachKindInItsForm) {
    Form form;
    form.keywords->setPlainText(U("猫\n狗\n"));
    form.folder->setPlainText("a\nb");
    form.addressesOnly->setChecked(false);
    form.titleName->setChecked(true);
    form.threads->setCurrentIndex(2);
    // 0x33·65536 + 0x22·256 + 0x11 = 3342336 + 8704 + 17 = 3351057, the decimal value expected in
    // the ini.
    form.colour->setColour(0x00332211u);
    form.files->item(1)->setSelected(true);
    form.checked->addItems({"p", "q", "r"});
    for (int i = 0; i < 3; ++i) {
        form.checked->item(i)->setFlags(form.checked->item(i)->flags() | Qt::ItemIsUserCheckable);
        form.checked->item(i)->setCheckState(i == 1 ? Qt::Unchecked : Qt::Checked);
    }
    // The current row is saved as .选中=1, while the check states give .打勾=0,2: the indexes of the
    // checked items, with row 1 left out.
    form.checked->setCurrentRow(1);
    SaveWindowControls(store, &form.window, T("采集图片"));

    EXPECT_TRUE(IniHasLine("[采集图片]"));
    // The plain text's line break is stored as ┊*┊, so the value stays on one ini line.
    EXPECT_TRUE(IniHasLine("编辑框保存目录=a┊*┊b"));
    EXPECT_TRUE(IniHasLine("编辑框最多图片数=100"));
    EXPECT_TRUE(IniHasLine("选择框仅保存图片地址=假"));
    EXPECT_TRUE(IniHasLine("单选框自动命名=假"));
    EXPECT_TRUE(IniHasLine("单选框图片标题=真"));
    EXPECT_TRUE(IniHasLine("组合框线程数=2"));
    EXPECT_TRUE(IniHasLine("按钮开始采集.标记=开始"));
    EXPECT_TRUE(IniHasLine("颜色选择器文字水印背景色=3351057")); // 0x00332211
    EXPECT_TRUE(IniHasLine("列表框文件.选中=1"));
    EXPECT_TRUE(IniHasLine("选择列表框项目.选中=1"));
    EXPECT_TRUE(IniHasLine("选择列表框项目.打勾=0,2"));
    // The side-file edit box, the labels and the options stay out of the ini.
    for (const char* absent :
         {"编辑框关键词列表", "编辑框像标签", "组合框线程数.列表", "组合框线程数.内容", "\r\n\r\n"})
        EXPECT_EQ(Ini().find(T(absent)), std::string::npos) << absent;
    // No blank line inside and no line end at the end of the file.
    EXPECT_FALSE(EndsWithText(Ini(), "\r\n"));

    // Side files end each line with CR LF, so "猫\n狗\n" becomes "猫\r\n狗\r\n".
    EXPECT_EQ(ReadFileBytes(dir.path() + T("/inibin/采集图片-编辑框关键词列表.ibn")),
              T("猫\r\n狗\r\n"));
    // All items are written to the side file, whether or not they are selected.
    EXPECT_EQ(ReadFileBytes(dir.path() + T("/inibin/采集图片-列表框文件.ibn")), "x\r\ny\r\n");
    EXPECT_EQ(ReadFileBytes(dir.path() + T("/inibin/采集图片-选择列表框项目.ibn")),
              "p\r\nq\r\nr\r\n");
}

TEST_F(WindowControlsTest, RestoringPutsTheSavedStatesBack) {
    {
        Form form;
        form.keywords->setPlainText(U("猫\n狗"));
        form.folder->setPlainText("a\nb");
        form.addressesOnly->setChecked(false);
        form.titleName->setChecked(true);
        form.threads->setCurrentIndex(2);
        form.start->setProperty("tag", U("停止"));
        form.colour->setColour(0x00332211u);
        form.files->addItem("z");
        form.files->item(0)->setSelected(true);
        form.files->item(2)->setSelected(true);
        form.checked->addItems({"p", "q"});
        form.checked->item(1)->setFlags(form.checked->item(1)->flags() | Qt::ItemIsUserCheckable);
        form.checked->item(1)->setCheckState(Qt::Checked);
        form.checked->setCurrentRow(0);
        SaveWindowControls(store, &form.window, T("采集图片"));
    }
    Form fresh;
    RestoreWindowControls(store, &fresh.window, T("采集图片"));
    EXPECT_EQ(fresh.keywords->toPlainText(), U("猫\n狗"));
    EXPECT_EQ(fresh.folder->toPlainText(), "a\nb");
    EXPECT_FALSE(fresh.addressesOnly->isChecked());
    EXPECT_TRUE(fresh.titleName->isChecked());
    EXPECT_FALSE(fresh.autoName->isChecked());
    // Items count from "1 threads", so the stored index 2 shows "3 threads".
    EXPECT_EQ(fresh.threads->currentText(), "3 threads");
    EXPECT_EQ(fresh.start->property("tag").toString(), U("停止"));
    EXPECT_EQ(fresh.colour->colour(), 0x00332211u);
    // The fresh form starts with two items; three means the item list came back from the side
    // file.
    ASSERT_EQ(fresh.files->count(), 3);
    EXPECT_TRUE(fresh.files->item(0)->isSelected());
    EXPECT_FALSE(fresh.files->item(1)->isSelected());
    EXPECT_TRUE(fresh.files->item(2)->isSelected());
    ASSERT_EQ(fresh.checked->count(), 2);
    EXPECT_EQ(fresh.checked->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(fresh.checked->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(fresh.checked->currentRow(), 0);
}

TEST_F(WindowControlsTest, MissingKeysAndOtherValuesKeepOrDecideTheFormState) {
    Form form;
    RestoreWindowControls(store, &form.window, T("采集图片")); // first run: nothing stored
    EXPECT_TRUE(form.addressesOnly->isChecked());
    EXPECT_EQ(form.threads->currentIndex(), 4);
    EXPECT_EQ(form.maximum->text(), "100");
    EXPECT_EQ(form.files->count(), 2);
    // Restoring with nothing stored must not create even an empty section.
    EXPECT_EQ(Ini(), ""); // restoring writes nothing

    store.SelectSection(T("采集图片"));
    // "1" is not 真, so the box is unchecked; only 真 checks it.
    store.Engine().SetValue(T("采集图片"), T("选择框仅保存图片地址"), "1");
    store.Engine().SetValue(T("采集图片"), T("组合框线程数"), "99");
    RestoreWindowControls(store, &form.window);
    EXPECT_FALSE(form.addressesOnly->isChecked()); // anything but "真" unchecks
    EXPECT_EQ(form.threads->currentIndex(), 4);    // no such item: unchanged
}

TEST_F(WindowControlsTest, ExcludedNamesAndOptions) {
    Form form;
    form.threads->setEditable(true);
    form.threads->setEditText("7 threads, typed");
    // Both trailing options are on: the editable combo box's typed text goes into the ini as .内容,
    // and its item list goes to a .列表 side file.
    SaveWindowControls(store, &form.window, "S", {T("编辑框保存目录"), T("选择框仅保存图片地址")},
                       true, true);
    EXPECT_EQ(Ini().find(T("编辑框保存目录")), std::string::npos);
    EXPECT_EQ(Ini().find(T("选择框仅保存图片地址")), std::string::npos);
    EXPECT_TRUE(IniHasLine("组合框线程数.内容=7 threads, typed"));
    EXPECT_TRUE(PathIsFile(dir.path() + T("/inibin/S-组合框线程数.列表.ibn")));

    Form fresh;
    // Emptying the list first means a count of 10 can only come from the side file.
    fresh.threads->clear();
    fresh.threads->setEditable(true);
    store.Engine().SetValue("S", T("选择框仅保存图片地址"), T("假"));
    RestoreWindowControls(store, &fresh.window, "S", {T("选择框仅保存图片地址")}, true, true);
    EXPECT_TRUE(fresh.addressesOnly->isChecked()); // excluded: not read
    EXPECT_EQ(fresh.threads->count(), 10);         // the list came back from its side file
    EXPECT_EQ(fresh.threads->currentText(), "7 threads, typed");

    Form withoutOptions;
    withoutOptions.threads->clear();
    // Without the options the side-file list is not read, so the cleared combo box stays empty.
    RestoreWindowControls(store, &withoutOptions.window, "S");
    EXPECT_EQ(withoutOptions.threads->count(), 0);
}

// An event handler that selects another section (a page restored while this
// one saves or restores) does not move this window's keys there.
TEST(WindowControlsSections, EventsBetweenControlsDoNotMoveKeys) {
    test::TempFolder dir;
    std::string path = dir.file("s.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[S1]\r\nx=1\r\n[S2]\r\n" + T("编辑框保存目录=two")));
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    Form first;
    QWidget other;
    auto* otherBox = new QLineEdit(&other);
    otherBox->setObjectName(U("编辑框保存目录"));
    // A zero-delay timer runs only when events are processed, so this restore of S2 happens
    // between the controls of the save or restore that follows.
    auto nested = [&] { RestoreWindowControls(store, &other, "S2"); };

    QTimer::singleShot(0, nested);
    SaveWindowControls(store, &first.window, "S1");
    EXPECT_EQ(otherBox->text(), "two");
    std::string ini = ReadFileBytes(path);
    EXPECT_TRUE(ContainsText(ini, "[S2]\r\n" + T("编辑框保存目录=two")));
    // S2 keeps just its one key: no key of the first form was written under the section the nested
    // restore selected.
    EXPECT_EQ(store.Engine().KeyNames("S2"), std::vector<std::string>{T("编辑框保存目录")});

    first.maximum->setText("7");
    QTimer::singleShot(0, nested);
    RestoreWindowControls(store, &first.window, "S1");
    // The value comes from S1 as written by the save above, not from the form's 7 and not from S2.
    EXPECT_EQ(first.maximum->text(), "100"); // from S1, not the form's 7 nor S2
}

} // namespace
} // namespace tuji
