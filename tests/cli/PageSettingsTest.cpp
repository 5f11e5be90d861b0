// Every control a command reads, set on the page to something other than
// its form's value, saved as the window saves it, and read back by the
// command line: the same sections and keys, the same values.

#include "cli/PageSettings.h"

#include "app/Paths.h"
#include "collect/SavePath.h"
#include "collect/ui/KeywordPage.h"
#include "download/ui/BatchDownloadPage.h"
#include "modify/ui/ModifyPage.h"
#include "rehost/ui/RehostPage.h"
#include "settings/ui/WindowControls.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tuji {
namespace {

// EXPECT_NE records a failure that names the missing control, then returns the pointer as found.
template <typename Control> Control* Find(QWidget* page, const char* name) {
    Control* control = page->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Each test sets the controls a command reads, saves the window through SaveAndReopen, and
// compares what the command line reads back against what the page itself reports.
class PageSettingsTest : public ::testing::Test {
protected:
    // Saves the page's controls into the settings file, then opens it as
    // the command line does.
    SettingsStore& SaveAndReopen(QWidget* page, const char* section, ModifyPage* extra = nullptr) {
        // The window's store is opened writable and closed before the read-only open. This is the
        // order in which the window and then the command line would use the file.
        SettingsStore window;
        EXPECT_TRUE(window.Open(path));
        SaveWindowControls(window, page, T(section));
        if (extra) extra->SaveExtraSettings(window);
        window.Close();
        // store is a member, so the returned reference stays valid after the call. It stays open
        // until it is closed or reopened.
        OpenSettingsReadOnly(store, path);
        return store;
    }

    test::TempFolder dir;
    std::string path = dir.file("settings.ini");
    SettingsStore store;
};

TEST_F(PageSettingsTest, KeywordPage) {
    KeywordPage page;
    Find<QPlainTextEdit>(&page, "编辑框关键词列表")->setPlainText(QString::fromUtf8("狗\n猫|鱼"));
    Find<QLineEdit>(&page, "编辑框保存目录")->setText("/srv/k");
    Find<QLineEdit>(&page, "编辑框最多图片数")->setText("12");
    Find<QComboBox>(&page, "组合框尺寸")->setCurrentIndex(2);
    Find<QComboBox>(&page, "组合框类型")->setCurrentIndex(1);
    Find<QComboBox>(&page, "组合框颜色")->setCurrentIndex(6);
    Find<QRadioButton>(&page, "单选框原图片路径")->setChecked(true);
    Find<QCheckBox>(&page, "选择框仅保存图片地址")->setChecked(true);
    Find<QComboBox>(&page, "组合框线程数")->setCurrentIndex(7);
    // Inputs and choices are captured from the page before saving, so they are what the page
    // itself would use.
    const KeywordInputs in = page.Inputs();
    const SearchChoices choices = page.Choices();

    const KeywordPageValues v = ReadKeywordPage(SaveAndReopen(&page, "采集图片"));
    EXPECT_EQ(v.keywordList, in.keywordList);
    EXPECT_EQ(v.saveFolderText, in.saveFolderText);
    EXPECT_EQ(v.maximumText, in.maximumText);
    EXPECT_EQ(v.addressOnly, in.addressOnly);
    EXPECT_EQ(v.sizeIndex, choices.sizeIndex);
    EXPECT_EQ(v.typeIndex, choices.typeIndex);
    EXPECT_EQ(v.colourIndex, 6);
    // Checking this radio button must read back as kNameOriginalPath.
    EXPECT_EQ(v.namingMode, kNameOriginalPath);
    EXPECT_EQ(v.threadIndex, 7);
}

TEST_F(PageSettingsTest, BatchDownloadPage) {
    BatchDownloadPage page;
    Find<QPlainTextEdit>(&page, "编辑框图片地址列表")
        ->setPlainText("http://a.example/1.jpg\nhttp://a.example/2.jpg");
    Find<QLineEdit>(&page, "编辑框保存目录")->setText("/srv/b");
    Find<QRadioButton>(&page, "单选框原图片名")->setChecked(true);
    Find<QComboBox>(&page, "组合框线程数")->setCurrentIndex(0);

    const BatchPageValues v = ReadBatchPage(SaveAndReopen(&page, "下载图片"));
    // The two lines typed with "\n" read back joined by "\r\n".
    EXPECT_EQ(v.addressList, "http://a.example/1.jpg\r\nhttp://a.example/2.jpg");
    EXPECT_EQ(v.saveFolderText, "/srv/b");
    EXPECT_EQ(v.namingMode, kNameOriginal);
    EXPECT_EQ(v.threadIndex, 0);
}

TEST_F(PageSettingsTest, RehostPage) {
    RehostPage page;
    Find<QLineEdit>(&page, "编辑框文章目录")->setText("/srv/www");
    Find<QLineEdit>(&page, "编辑框过滤")->setText("*.html|*.htm");
    Find<QLineEdit>(&page, "编辑框图片存放目录")->setText("up/img");
    Find<QLineEdit>(&page, "编辑框相对旧域")->setText("old.example");
    Find<QLineEdit>(&page, "编辑框相对新域")->setText("new.example");
    Find<QLineEdit>(&page, "编辑框排除地址")->setText("*ads*|*.svg");
    Find<QComboBox>(&page, "组合框线程数")->setCurrentIndex(9);
    const RehostInputs in = page.Inputs();

    const RehostPageValues v = ReadRehostPage(SaveAndReopen(&page, "转存图片"));
    EXPECT_EQ(v.articleFolder, in.articleFolder);
    EXPECT_EQ(v.filter, in.filter);
    EXPECT_EQ(v.imageFolder, in.imageFolder);
    EXPECT_EQ(v.oldDomain, in.oldDomain);
    EXPECT_EQ(v.newDomain, in.newDomain);
    EXPECT_EQ(v.excluded, in.excluded);
    EXPECT_EQ(v.threadIndex, 9);
}

TEST_F(PageSettingsTest, ModifyPage) {
    ModifyPage page;
    Find<QComboBox>(&page, "组合框水印方位")->setCurrentIndex(2);
    Find<QLineEdit>(&page, "编辑框边缘距离")->setText("17");
    Find<QCheckBox>(&page, "选择框图像水印")->setChecked(true);
    Find<QLineEdit>(&page, "编辑框图像文件")->setText("/srv/logo.png");
    Find<QCheckBox>(&page, "选择框文字水印")->setChecked(true);
    Find<QPlainTextEdit>(&page, "编辑框文字内容")
        ->setPlainText(QString::fromUtf8("版权|所有\n#年"));
    Find<QCheckBox>(&page, "选择框缩放尺寸")->setChecked(true);
    Find<QLineEdit>(&page, "编辑框缩放值")->setText("35 %");
    Find<QComboBox>(&page, "组合框缩放条件")->setCurrentIndex(2);
    Find<QLineEdit>(&page, "编辑框宽度")->setText("640");
    Find<QLineEdit>(&page, "编辑框高度")->setText("0");
    Find<QCheckBox>(&page, "选择框转换格式")->setChecked(true);
    Find<QComboBox>(&page, "组合框保存格式")->setCurrentIndex(5);
    Find<QLineEdit>(&page, "编辑框质量")->setText("90");
    Find<QCheckBox>(&page, "选择框改变md5")->setChecked(true);
    Find<QLineEdit>(&page, "编辑框图片类型")->setText("*.jpg");
    Find<QCheckBox>(&page, "选择框包含子文件夹")->setChecked(true);
    Find<QCheckBox>(&page, "选择框新目录保存修改")->setChecked(true);
    // The last folder is held as the "tag" property of the start button, and it must read back as
    // lastFolder.
    Find<QPushButton>(&page, "按钮开始修改")->setProperty("tag", "/srv/photos");
    TextStyle style;
    style.fontName = T("黑体");
    style.fontSize = 24;
    style.bold = style.underline = true;
    style.textColour = 0x00123456;
    style.backColour = kTransparentValue;
    page.setTextStyle(style);
    // Captured before saving, so the comparison is against the page's own view of its settings.
    const ModifyJobSettings s = page.CurrentSettings();

    // The page is passed again as extra, so its extra settings are saved along with the controls.
    const ModifyPageValues v = ReadModifyPage(SaveAndReopen(&page, "修改图片", &page));
    const WatermarkSettings& w = v.settings.watermarks;
    EXPECT_EQ(w.position, s.watermarks.position);
    EXPECT_EQ(w.edgeDistance, s.watermarks.edgeDistance);
    EXPECT_EQ(w.imageOn, s.watermarks.imageOn);
    EXPECT_EQ(w.imageFile, s.watermarks.imageFile);
    EXPECT_EQ(w.keyColour, s.watermarks.keyColour);
    EXPECT_EQ(w.textOn, s.watermarks.textOn);
    EXPECT_EQ(w.text, s.watermarks.text);
    EXPECT_EQ(w.style.fontName, s.watermarks.style.fontName);
    EXPECT_EQ(w.style.fontSize, s.watermarks.style.fontSize);
    EXPECT_EQ(w.style.bold, true);
    EXPECT_EQ(w.style.underline, true);
    // Italic was never set, so it must stay false after the round trip.
    EXPECT_EQ(w.style.italic, false);
    EXPECT_EQ(w.style.textColour, s.watermarks.style.textColour);
    EXPECT_EQ(w.style.backColour, s.watermarks.style.backColour);
    const ResizeSettings& r = v.settings.resize;
    EXPECT_EQ(r.scaleOn, s.resize.scaleOn);
    EXPECT_EQ(r.scalePercent, s.resize.scalePercent);
    EXPECT_EQ(r.condition, s.resize.condition);
    EXPECT_EQ(r.widthLimit, s.resize.widthLimit);
    EXPECT_EQ(r.heightLimit, s.resize.heightLimit);
    EXPECT_EQ(r.convertOn, s.resize.convertOn);
    EXPECT_EQ(r.targetItem, s.resize.targetItem);
    EXPECT_EQ(r.quality, s.resize.quality);
    EXPECT_EQ(r.md5On, s.resize.md5On);
    EXPECT_EQ(v.typeFilter, "*.jpg");
    EXPECT_TRUE(v.includeSubfolders);
    EXPECT_TRUE(v.saveToNewFolder);
    EXPECT_EQ(v.lastFolder, "/srv/photos");
}

// The number boxes hold whatever the user typed; the command line reads
// each text as the page does.
TEST_F(PageSettingsTest, NumberBoxesReadAsThePageReadsThem) {
    // The inputs cover empty text, letters, a unit suffix, full-width digits, a negative, a
    // decimal, a value over 100, zero and leading space. Whatever number the page derives from
    // each, the command must derive the same.
    for (const char* typed : {"", "abc", "50 %", "５０", "-20", "12.5", "250", "0", " 7x"}) {
        SCOPED_TRACE(typed);
        ModifyPage page;
        Find<QLineEdit>(&page, "编辑框缩放值")->setText(QString::fromUtf8(typed));
        Find<QLineEdit>(&page, "编辑框质量")->setText(QString::fromUtf8(typed));
        const ResizeSettings shown = page.CurrentSettings().resize;
        const ResizeSettings read =
            ReadModifyPage(SaveAndReopen(&page, "修改图片")).settings.resize;
        EXPECT_EQ(read.scalePercent, shown.scalePercent);
        EXPECT_EQ(read.quality, shown.quality);
        // Closing the store lets the next iteration's read-only open start fresh.
        store.Close();
    }
}

// Opening an absent file read-only must give each reader its form's defaults and must not create
// the file.
TEST_F(PageSettingsTest, AMissingFileReadsAsTheFormsOwnValues) {
    OpenSettingsReadOnly(store, dir.file("absent.ini"));
    KeywordPage keywordPage;
    const KeywordPageValues k = ReadKeywordPage(store);
    EXPECT_EQ(k.keywordList, keywordPage.Inputs().keywordList);
    EXPECT_EQ(k.namingMode, kNameTitle);
    // The defaults expected are the title naming mode, thread index 4, a 50% scale and the
    // three-pattern type filter.
    EXPECT_EQ(k.threadIndex, 4);
    RehostPage rehostPage;
    EXPECT_EQ(ReadRehostPage(store).imageFolder, rehostPage.Inputs().imageFolder);
    ModifyPage modifyPage;
    const ModifyPageValues m = ReadModifyPage(store);
    EXPECT_EQ(m.settings.watermarks.text, modifyPage.CurrentSettings().watermarks.text);
    EXPECT_EQ(m.settings.resize.scalePercent, 50.0f);
    EXPECT_EQ(m.typeFilter, "*.jpg|*.png|*.bmp");
    // Nothing was written: the file is still absent.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("absent.ini"))));
}

} // namespace
} // namespace tuji
