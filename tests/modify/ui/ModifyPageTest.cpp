#include "modify/ui/ModifyPage.h"

#include "app/ui/ColourPicker.h"
#include "app/ui/MessageBox.h"
#include "app/ui/Shell.h"
#include "fs/Files.h"
#include "modify/ImageCodecs.h"
#include "settings/SettingsStore.h"
#include "settings/ui/WindowControls.h"
#include "support/ModalDriver.h"
#include "text/Encoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace tuji {
namespace {

class ModifyPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once for the whole suite: any widget asking for the named family is given WenQuanYi
        // Micro Hei, so text and geometry do not depend on which fonts the machine has.
        QFont::insertSubstitution(QString::fromUtf8("宋体"), "WenQuanYi Micro Hei");
    }
    // Each test starts with pics/a.jpg, pics/b.jpg and pics/2020/a.jpg, all the same 30×20
    // picture, so a run without subfolders touches 2 files and a run with them touches 3.
    void SetUp() override {
        root_ = FromQString(dir_.path()) + "/pics";
        QDir().mkpath(ToQString(root_ + "/2020"));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        for (const char* name : {"/a.jpg", "/b.jpg", "/2020/a.jpg"})
            ASSERT_TRUE(WriteFileBytes(root_ + name, EncodeImage(image, kFormatJpeg)));
        // Records where the picker opened and its title, runs onPick_ so a test can queue actions
        // for the job that follows, and answers pickAnswer_; an empty answer acts as a cancel.
        shell_.pickFolder = [this](const std::string& initial, const std::string& title) {
            pickerStarts_.push_back(initial);
            pickerTitle_ = title;
            if (onPick_) onPick_();
            return pickAnswer_;
        };
        // Each open request is kept as "how:target", for example "explorer:" followed by the
        // output folder.
        shell_.opened = [this](const std::string& how, const std::string& target) {
            opened_.push_back(how + ":" + target);
        };
    }
    // A missing child is reported as a failure that does not stop the test, and the result is then
    // nullptr.
    template <typename W> W* Find(const char* name) {
        W* w = page_.findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* Start() { return Find<QPushButton>("按钮开始修改"); }

    QTemporaryDir dir_;
    std::string root_;
    ScopedShellStandIn shell_;
    std::vector<std::string> pickerStarts_, opened_, messages_;
    std::string pickerTitle_;
    std::string pickAnswer_;
    std::function<void()> onPick_;
    // Yes by default, so a completion question that offers to open the output folder is accepted
    // unless a test changes this.
    int messageAnswer_ = MessageButton::Yes;
    // Every message and question the page shows lands here in order, and each is answered with
    // messageAnswer_.
    ScopedMessageResponder responder_{[this](const MessageRequest& request) {
        messages_.push_back(request.text);
        return messageAnswer_;
    }};
    ModifyPage page_;
};

TEST_F(ModifyPageTest, EveryControlAtItsPlace) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    const Place places[] = {
        {"分组框1", {13, 16, 579, 224}},
        {"标签2", {16, 28, 88, 24}},
        {"组合框水印方位", {104, 28, 64, 23}},
        {"标签1", {400, 28, 115, 24}},
        {"编辑框边缘距离", {520, 28, 43, 24}},
        {"选择框图像水印", {16, 64, 88, 24}},
        {"编辑框图像文件", {104, 64, 411, 24}},
        {"按钮选择图像", {520, 64, 43, 24}},
        {"颜色选择器图像水印透明色", {464, 66, 48, 20}},
        {"选择框文字水印", {16, 98, 88, 24}},
        {"编辑框文字内容", {104, 98, 459, 110}},
        {"按钮输入文字", {33, 126, 64, 24}},
        {"按钮设置字体", {33, 154, 64, 24}},
        {"颜色选择器文字水印背景色", {33, 184, 64, 24}},
        {"处理画板", {448, 104, 100, 100}},
        {"分组框3", {13, 256, 579, 104}},
        {"选择框缩放尺寸", {16, 32, 88, 24}},
        {"编辑框缩放值", {104, 32, 40, 24}},
        {"标签3", {149, 32, 16, 24}},
        {"组合框缩放条件", {176, 32, 72, 23}},
        {"编辑框宽度", {256, 32, 64, 24}},
        {"标签4", {328, 32, 16, 24}},
        {"编辑框高度", {352, 32, 64, 24}},
        {"标签5", {424, 32, 123, 24}},
        {"选择框转换格式", {16, 65, 136, 24}},
        {"组合框保存格式", {152, 65, 204, 23}},
        {"标签7", {362, 65, 32, 24}},
        {"编辑框质量", {394, 65, 36, 24}},
        {"选择框改变md5", {440, 64, 123, 24}},
        {"标签6", {13, 378, 80, 24}},
        {"编辑框图片类型", {92, 378, 228, 24}},
        {"选择框包含子文件夹", {343, 378, 126, 24}},
        {"选择框新目录保存修改", {471, 378, 136, 24}},
        {"按钮开始修改", {13, 419, 579, 45}},
        {"进度条", {13, 472, 579, 24}},
    };
    // Geometries are relative to each widget's parent, so the controls inside a group box have
    // small offsets; null entries are skipped because Find has already reported them.
    for (const Place& p : places) {
        QWidget* w = Find<QWidget>(p.name);
        if (w) {
            EXPECT_EQ(w->geometry(), p.geometry) << p.name;
        }
    }
    // The label sits inside the progress bar, so the completion line is drawn over the bar.
    EXPECT_EQ(Find<QLabel>("透明标签")->parentWidget(), Find<QWidget>("进度条"));
    EXPECT_EQ(Find<QLabel>("透明标签")->pos(), QPoint(10, 0));
    EXPECT_EQ(Find<QLineEdit>("编辑框图片类型")->text(), QString::fromUtf8("*.jpg|*.png|*.bmp"));
    EXPECT_EQ(Find<QComboBox>("组合框保存格式")->itemText(3),
              QString::fromUtf8("TIFF - 多通道富格式图像"));
    // Three bars in the default text means the box starts with four bar-separated parts.
    EXPECT_EQ(Find<QPlainTextEdit>("编辑框文字内容")->toPlainText().count('|'), 3);
    EXPECT_EQ(Start()->text(), QString::fromUtf8("开始修改"));
}

TEST_F(ModifyPageTest, CaptionsAndChoices) {
    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {"标签2", "水印显示于"},
        {"标签1", "边缘距离(像素)"},
        {"选择框图像水印", "图像水印"},
        {"编辑框图像文件", "指定一个图像文件"},
        {"按钮选择图像", ".."},
        {"选择框文字水印", "文字水印"},
        {"按钮输入文字", "输入.."},
        {"按钮设置字体", "字体.."},
        {"编辑框边缘距离", "5"},
        {"选择框缩放尺寸", "缩放尺寸"},
        {"编辑框缩放值", "50"},
        {"标签3", "%"},
        {"编辑框宽度", "50"},
        {"标签4", "×"},
        {"编辑框高度", "50"},
        {"标签5", "时保持原尺寸"},
        {"选择框转换格式", "转换到指定格式"},
        {"标签7", "质量"},
        {"编辑框质量", "75"},
        {"选择框改变md5", "改变 MD5 值"},
        {"标签6", "图片类型："},
        {"选择框包含子文件夹", "包含子文件夹"},
        {"选择框新目录保存修改", "新目录保存修改"},
    };
    for (const Caption& c : captions) {
        QWidget* w = Find<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        // Reading the generic "text" property works for labels, line edits and buttons alike; a
        // widget without it gives an invalid value and so an empty string.
        const QVariant text = w->property("text");
        EXPECT_EQ(text.toString(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(Find<QGroupBox>("分组框1")->title(), QString::fromUtf8("插入水印"));
    EXPECT_EQ(Find<QGroupBox>("分组框3")->title(), QString::fromUtf8("更多修改"));
    const std::vector<std::pair<const char*, QStringList>> choices = {
        {"组合框水印方位", {"左上", "左下", "右上", "右下"}},
        {"组合框缩放条件", {"不检查", "小于", "大于"}},
        {"组合框保存格式",
         {"BMP -  Windows无压缩标准位图", "JPG -  高压缩跨平台图像", "GIF -  高压缩网络图形",
          "TIFF - 多通道富格式图像", "PNG -  无损透明图像", "WEBP - 高压缩透明网络图像"}},
    };
    for (const auto& [name, items] : choices) {
        auto* box = Find<QComboBox>(name);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        EXPECT_EQ(shown, items) << name;
        // Every combo box starts on its first item.
        EXPECT_EQ(box->currentIndex(), 0) << name;
    }
    EXPECT_TRUE(Find<QLabel>("处理画板")->isHidden());
}

// A right click starts the job too (listing through the wildcard search) and,
// while it runs, stops it like a left click.
TEST_F(ModifyPageTest, ARightClickStartsAndStops) {
    // The first right click opens the picker, and onPick_ queues a second right click that arrives
    // while the job runs and stops it before any file is changed, so the picker opens only once
    // and the report counts 0. With onPick_ cleared, the next run finishes over the 2 top-level
    // pictures, because subfolders are off.
    pickAnswer_ = root_;
    onPick_ = [this] {
        QTimer::singleShot(0, &page_,
                           [this] { emit Start()->customContextMenuRequested(QPoint(5, 5)); });
    };
    emit Start()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(pickerStarts_.size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    // rfind with position 0 is a starts-with check, since the message goes on after this text.
    EXPECT_EQ(messages_[0].rfind(T("修改完成，已修改 0 张图片,成功修改 0 张图片"), 0), 0u);
    onPick_ = nullptr;
    emit Start()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].rfind(T("修改完成，已修改 2 张图片,成功修改 2 张图片"), 0), 0u);
}

// The watermark and resize inputs start disabled and follow their check boxes; the width and
// height limits also depend on the resize condition.
TEST_F(ModifyPageTest, EnablingRules) {
    EXPECT_FALSE(Find<QLineEdit>("编辑框图像文件")->isEnabled());
    EXPECT_FALSE(Find<QPlainTextEdit>("编辑框文字内容")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("编辑框缩放值")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("组合框保存格式")->isEnabled());
    Find<QCheckBox>("选择框文字水印")->click();
    EXPECT_TRUE(Find<QPushButton>("按钮设置字体")->isEnabled());
    EXPECT_TRUE(Find<ColourPicker>("颜色选择器文字水印背景色")->isEnabled());
    Find<QCheckBox>("选择框缩放尺寸")->click();
    EXPECT_TRUE(Find<QComboBox>("组合框缩放条件")->isEnabled());
    // With the condition on its first item the limits stay disabled even though resizing is on.
    EXPECT_FALSE(Find<QLineEdit>("编辑框宽度")->isEnabled());
    auto* condition = Find<QComboBox>("组合框缩放条件");
    condition->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it by hand, as a user's choice
    // would.
    emit condition->activated(1);
    EXPECT_TRUE(Find<QLineEdit>("编辑框高度")->isEnabled());
    Find<QCheckBox>("选择框缩放尺寸")->click(); // off again: limits follow the disabled list
    EXPECT_FALSE(Find<QLineEdit>("编辑框宽度")->isEnabled());
}

// With subfolders and the new folder both on, all 3 pictures are written under a sibling folder
// named after root_ plus "(修改)", keeping the 2020 subfolder.
TEST_F(ModifyPageTest, ARunIntoTheNewFolderAndTheCompletionQuestion) {
    Find<QCheckBox>("选择框包含子文件夹")->setChecked(true);
    Find<QCheckBox>("选择框新目录保存修改")->setChecked(true);
    pickAnswer_ = root_;
    Start()->click();
    EXPECT_EQ(pickerTitle_, T("选择一个存放图片的文件夹，确定后将开始批量修改图片："));
    EXPECT_TRUE(PathIsFile(root_ + T("(修改)/2020/a.jpg")));
    EXPECT_TRUE(PathIsFile(root_ + T("(修改)/b.jpg")));
    const std::string line = T("修改完成，已修改 3 张图片,成功修改 3 张图片,失败 0 张图片");
    EXPECT_EQ(FromQString(Find<QLabel>("透明标签")->text()), line);
    ASSERT_EQ(messages_.size(), 1u);
    // The completion line is followed by the open-folder question and the output folder; the
    // default Yes answer makes the page open it once with "explorer".
    EXPECT_EQ(messages_[0], line + T("\r\n\r\n是否打开保存目录：\r\n") + root_ + T("(修改)"));
    EXPECT_EQ(opened_, std::vector<std::string>{"explorer:" + root_ + T("(修改)")});
    // After the run the button caption, the bar and the group boxes are back in their idle state.
    EXPECT_EQ(Start()->text(), QString::fromUtf8("开始修改"));
    EXPECT_EQ(Find<QProgressBar>("进度条")->value(), 0);
    EXPECT_TRUE(Find<QGroupBox>("分组框1")->isEnabled());

    // The next choice starts where the last one was made; No opens nothing.
    messageAnswer_ = MessageButton::No;
    // The second run answers No, so opened_ keeps its single entry, while the picker now opens at
    // the folder chosen last, which the start button keeps in its "tag" property.
    Start()->click();
    ASSERT_EQ(pickerStarts_.size(), 2u);
    EXPECT_EQ(pickerStarts_[1], root_);
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(Start()->property("tag").toString(), ToQString(root_));
}

// An empty picker answer leaves no message behind and no remembered folder in the tag.
TEST_F(ModifyPageTest, CancellingThePickerChangesNothing) {
    pickAnswer_ = "";
    Start()->click();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Start()->text(), QString::fromUtf8("开始修改"));
    EXPECT_FALSE(Start()->property("tag").isValid() &&
                 !Start()->property("tag").toString().isEmpty());
}

// The queued action runs while the job is busy: it records whether the second group box is
// disabled and then clicks again, which stops the job.
TEST_F(ModifyPageTest, ASecondClickStopsTheJob) {
    pickAnswer_ = root_;
    bool groupsDisabledDuringJob = false;
    onPick_ = [this, &groupsDisabledDuringJob] {
        QTimer::singleShot(0, &page_, [this, &groupsDisabledDuringJob] {
            groupsDisabledDuringJob = !Find<QGroupBox>("分组框3")->isEnabled();
            Start()->click();
        });
    };
    Start()->click();
    EXPECT_TRUE(groupsDisabledDuringJob);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind(T("修改完成，已修改 0 张图片,成功修改 0 张图片"), 0), 0u);
    // Both files were written from the same picture, so equal sizes after the stopped run agree
    // with neither having been rewritten.
    EXPECT_EQ(ReadFileBytes(root_ + "/a.jpg").size(), ReadFileBytes(root_ + "/b.jpg").size());
}

// Text style is saved by SaveExtraSettings next to the ordinary controls in the same section and
// is restored into a new page in the same order; italic was never set and must come back false.
TEST_F(ModifyPageTest, TextStyleKeysSurviveARestart) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(FromQString(dir_.filePath("settings.ini"))));
    TextStyle style;
    style.fontName = "WenQuanYi Micro Hei";
    style.fontSize = 14;
    style.bold = true;
    style.underline = true;
    style.textColour = 0x00112233;
    style.backColour = kTransparentValue;
    page_.setTextStyle(style);
    SaveWindowControls(store, &page_, T("修改图片"));
    page_.SaveExtraSettings(store);

    ModifyPage restarted;
    RestoreWindowControls(store, &restarted, T("修改图片"));
    restarted.RestoreExtraSettings(store);
    const TextStyle& back = restarted.textStyle();
    EXPECT_EQ(back.fontName, style.fontName);
    EXPECT_EQ(back.fontSize, 14);
    EXPECT_TRUE(back.bold);
    EXPECT_FALSE(back.italic);
    EXPECT_TRUE(back.underline);
    EXPECT_EQ(back.textColour, 0x00112233u);
    EXPECT_EQ(back.backColour, kTransparentValue);
    // The restored transparent background also reaches the colour picker, not only the stored
    // style.
    EXPECT_EQ(
        restarted.findChild<ColourPicker*>(QString::fromUtf8("颜色选择器文字水印背景色"))->colour(),
        kTransparentValue);
}

// Each field keeps only its leading number after leading spaces: " 12.5 " gives a percentage of
// 12.5 but integer limits of 12, "50 %" gives 50, and text with no digits or an empty box gives 0.
TEST_F(ModifyPageTest, NumbersAreReadFromTheirLeadingDigits) {
    struct Case {
        const char* text;
        float percent;
        int limit;
    };
    for (const Case& c : {Case{"50", 50, 50}, Case{" 12.5 ", 12.5f, 12}, Case{"50 %", 50, 50},
                          Case{"150%", 150, 150}, Case{"abc", 0, 0}, Case{"", 0, 0}}) {
        Find<QLineEdit>("编辑框缩放值")->setText(QString::fromUtf8(c.text));
        Find<QLineEdit>("编辑框宽度")->setText(QString::fromUtf8(c.text));
        Find<QLineEdit>("编辑框边缘距离")->setText(QString::fromUtf8(c.text));
        const ModifyJobSettings settings = page_.CurrentSettings();
        EXPECT_EQ(settings.resize.scalePercent, c.percent) << c.text;
        EXPECT_EQ(settings.resize.widthLimit, c.limit) << c.text;
        EXPECT_EQ(settings.watermarks.edgeDistance, c.limit) << c.text;
    }
}

// Quality is clamped, so "0" becomes 1 and "250" becomes 100, while text that does not read as a
// non-negative number, such as "abc", "" or "-5", falls back to 75.
TEST_F(ModifyPageTest, QualityIsOneToHundredAndDefaultsTo75) {
    struct Case {
        const char* text;
        int quality;
    };
    for (const Case& c :
         {Case{"75", 75}, Case{" 90 ", 90}, Case{"\xEF\xBC\x96\xEF\xBC\x90", 60}, Case{"0", 1},
          Case{"250", 100}, Case{"abc", 75}, Case{"", 75}, Case{"-5", 75}}) {
        Find<QLineEdit>("编辑框质量")->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(page_.CurrentSettings().resize.quality, c.quality) << c.text;
    }
}

// The quality box and the format combo are restored by the ordinary control save alone, with no
// extra-settings call; index 5 is the sixth format in the list.
TEST_F(ModifyPageTest, TheQualityAndTheNewFormatsSurviveARestart) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(FromQString(dir_.filePath("settings.ini"))));
    Find<QLineEdit>("编辑框质量")->setText("42");
    Find<QComboBox>("组合框保存格式")->setCurrentIndex(5);
    SaveWindowControls(store, &page_, T("修改图片"));
    store.SelectSection(T("修改图片"));
    EXPECT_EQ(store.ReadText(T("编辑框质量")), "42"); // kept by its kind word

    ModifyPage restarted;
    RestoreWindowControls(store, &restarted, T("修改图片"));
    EXPECT_EQ(restarted.findChild<QLineEdit*>(QString::fromUtf8("编辑框质量"))->text(), "42");
    EXPECT_EQ(restarted.CurrentSettings().resize.quality, 42);
    EXPECT_EQ(restarted.CurrentSettings().resize.targetItem, 5);
}

// A scale box that holds no positive percentage would shrink every picture
// to one pixel: the page refuses to start and says why; the full-width
// digits a Chinese input method types count as digits.
TEST_F(ModifyPageTest, AScaleWithoutAPositivePercentageRefusesToStart) {
    // With resizing on, every rejected scale text shows exactly one message and never opens the
    // picker, so a.jpg keeps its bytes.
    Find<QCheckBox>("选择框缩放尺寸")->click();
    const std::string before = ReadFileBytes(root_ + "/a.jpg");
    pickAnswer_ = root_;
    for (const char* text : {"", "abc", "-50", "0", "－５０", " . "}) {
        Find<QLineEdit>("编辑框缩放值")->setText(QString::fromUtf8(text));
        messages_.clear();
        Start()->click();
        ASSERT_EQ(messages_.size(), 1u) << text;
        EXPECT_EQ(messages_[0], T("缩放比例必须是大于 0 的数字（例如 50），请重新填写后再开始修改"))
            << text;
        EXPECT_TRUE(pickerStarts_.empty()) << text;
    }
    EXPECT_EQ(ReadFileBytes(root_ + "/a.jpg"), before);

    // Full-width digits and punctuation read like their plain forms, giving 50 and 12.5.
    Find<QLineEdit>("编辑框缩放值")->setText(QString::fromUtf8("５０"));
    EXPECT_EQ(page_.CurrentSettings().resize.scalePercent, 50);
    Find<QLineEdit>("编辑框缩放值")->setText(QString::fromUtf8("１２．５％"));
    EXPECT_EQ(page_.CurrentSettings().resize.scalePercent, 12.5f);
    Find<QLineEdit>("编辑框缩放值")->setText(QString::fromUtf8("５０"));
    messageAnswer_ = MessageButton::No;
    // A real run at 50 percent halves the 30×20 picture to 15×10 in place; the No answer keeps any
    // offered folder from being opened.
    Start()->click();
    EXPECT_EQ(DecodeImage(ReadFileBytes(root_ + "/a.jpg")).size(), QSize(15, 10));
}

// The completion message gives the failures, and the list of failed files
// with the reason for each is offered.
TEST_F(ModifyPageTest, FailuresAreCountedAndTheirListOffered) {
    // A .jpg that cannot be decoded joins the two good top-level files, so 3 are attempted, 2
    // succeed and 1 fails.
    ASSERT_TRUE(WriteFileBytes(root_ + "/broken.jpg", "\xFF\xD8\xFF not a picture"));
    Find<QCheckBox>("选择框缩放尺寸")->click();
    pickAnswer_ = root_;
    int finishedWith = -1;
    QObject::connect(&page_, &ModifyPage::jobFinished,
                     [&finishedWith](int, int succeeded) { finishedWith = succeeded; });
    QString shown;
    // When the failure list dialog opens modally, its body text is captured and the dialog is
    // rejected so the click can return.
    test::WhenModal([&shown](QWidget* w) {
        auto* body = w->findChild<QPlainTextEdit*>(QString::fromUtf8("编辑框正文"));
        if (body) shown = body->toPlainText();
        static_cast<QDialog*>(w)->reject();
    });
    Start()->click();
    // The first message is the completion report; the second asks whether to view the failures,
    // and the default Yes answer opens the dialog.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].rfind(T("修改完成，已修改 3 张图片,成功修改 2 张图片,失败 1 张图片"), 0),
              0u);
    EXPECT_EQ(messages_[1], T("共有 1 项失败，是否查看失败列表？"));
    EXPECT_EQ(finishedWith, 2);
    // Each failure line is the file path, a tab, and the reason.
    EXPECT_EQ(shown,
              ToQString(root_ + "/broken.jpg\t" + T("无法解码图片（文件损坏、不完整或过大）")));
}

// One picker change updates three places: the page's text style, the text box's Base colour and
// the style in CurrentSettings; 0x0000FF00 shows as pure green.
TEST_F(ModifyPageTest, TheBackgroundPickerColoursTheTextBox) {
    Find<ColourPicker>("颜色选择器文字水印背景色")->setColour(0x0000FF00);
    EXPECT_EQ(page_.textStyle().backColour, 0x0000FF00u);
    EXPECT_EQ(Find<QPlainTextEdit>("编辑框文字内容")->palette().color(QPalette::Base),
              QColor(0, 255, 0));
    EXPECT_EQ(page_.CurrentSettings().watermarks.style.backColour, 0x0000FF00u);
}

} // namespace
} // namespace tuji
