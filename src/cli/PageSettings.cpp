/*
 * Reads each page's stored controls from the settings store into plain values that the commands
 * start from, restoring them the way the window does. Each reader selects its page's section
 * first, because later reads look only in the selected section. Each key's default is the value
 * the window's control would otherwise show. A choice list keeps a stored index only inside its
 * item count, radio groups are resolved one button at a time, and number boxes are parsed from
 * their text. OpenSettingsReadOnly opens the store in its Memory mode.
 */
#include "cli/PageSettings.h"

#include "collect/DownloadJob.h"
#include "collect/SavePath.h"
#include "collect/SearchQuery.h"
#include "modify/BoxNumbers.h"
#include "modify/ImageCodecs.h"
#include "modify/Resize.h"
#include "modify/TextStyleSettings.h"
#include "settings/SettingsStore.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tuji {

namespace {

// A choice list's stored index, kept when it names one of its items.
int ReadChoice(SettingsStore& store, const char* key, int count, int defaultIndex) {
    // -1, an empty choice, passes through. With a count of 4, a stored 7 or -2 gives the default.
    const long long index = store.ReadNumber(T(key), defaultIndex);
    return index >= -1 && index < count ? static_cast<int>(index) : defaultIndex;
}

// A group of radio buttons restored one after the other, as the window
// does: a button read as checked unchecks the others, one read as unchecked
// leaves the group without a choice. Gives the checked button's place, -1
// for none.
int ReadRadioGroup(SettingsStore& store, const std::vector<const char*>& keys, int checked) {
    // With three keys and 2 as the start: nothing stored leaves 2. A stored true for the first key
    // makes it 0, and the later keys, then read with false as their default, keep it. A stored
    // false for the third key alone gives -1.
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool isChecked = checked == static_cast<int>(i);
        const bool stored = store.ReadBool(T(keys[i]), isChecked);
        if (stored)
            checked = static_cast<int>(i);
        else if (isChecked)
            checked = -1;
    }
    return checked;
}

int ReadThreadChoice(SettingsStore& store) {
    return ReadChoice(store, "组合框线程数", static_cast<int>(ThreadCountItems().size()),
                      kDefaultThreadCountIndex);
}

// Spaces around the number are dropped before parsing, and the result is narrowed to int.
int IntegerOf(std::string_view text) {
    return static_cast<int>(TextNumber(TrimSpaces(text)));
}

const char* const kInitialWatermarkText =
    "岚舟软件(tuji.example.org)\r\n"
    "现在时间(#年-#月-#日 #时:#分:#秒)|使用|隔开多组文字水印|将随机文字水印";

} // namespace

// Probes item numbers upward until one reads the same extension as item 0. With six distinct
// extensions, item 6 repeats the first and the count is 6; 64 bounds the search.
int TargetFormatCount() {
    // An item past the end reads as the first.
    int count = 1;
    while (count < 64 && TargetFormatExtension(count) != TargetFormatExtension(0))
        ++count;
    return count;
}

void OpenSettingsReadOnly(SettingsStore& store, const std::string& path) {
    store.Open(path, SettingsMode::Memory);
}

KeywordPageValues ReadKeywordPage(SettingsStore& store) {
    KeywordPageValues v;
    store.SelectSection(T("主界面"));
    // The search service sits in the main section, so it is read before the page's own section is
    // selected.
    v.searchService = store.ReadText(T("搜索服务"), kDefaultSearchService);
    store.SelectSection(T("采集图片"));
    // A side file read as text ends at its first zero byte.
    v.keywordList =
        std::string(TextBeforeZero(store.ReadSideFile(T("编辑框关键词列表"), T("猫|外星人"))));
    v.saveFolderText =
        store.ReadText(T("编辑框保存目录"), T("若没有指定目录，将保存到软件目录下的“关键词目录”"));
    v.maximumText = store.ReadText(T("编辑框最多图片数"), T("全部"));
    v.sizeIndex = ReadChoice(store, "组合框尺寸", int(SizeChoiceItems().size()), 0);
    v.typeIndex = ReadChoice(store, "组合框类型", int(TypeChoiceItems().size()), 0);
    v.colourIndex = ReadChoice(store, "组合框颜色", int(ColourChoiceItems().size()), 0);
    v.addressOnly = store.ReadBool(T("选择框仅保存图片地址"), false);
    // The three checks are the name, path and title buttons; the fourth button or no button leaves
    // all three false.
    const int naming = ReadRadioGroup(
        store, {"单选框原图片名", "单选框原图片路径", "单选框图片标题", "单选框自动命名"}, 2);
    v.namingMode = NamingModeFromChecks(naming == 0, naming == 1, naming == 2);
    v.threadIndex = ReadThreadChoice(store);
    return v;
}

BatchPageValues ReadBatchPage(SettingsStore& store) {
    BatchPageValues v;
    store.SelectSection(T("下载图片"));
    const std::string key = T("编辑框图片地址列表");
    // The list lives in its side file; files of an earlier version kept it
    // as a key.
    v.addressList = std::string(TextBeforeZero(store.ReadSideFile(key)));
    // An empty side file falls back to the key of the same name.
    if (v.addressList.empty()) v.addressList = store.ReadText(key);
    v.saveFolderText =
        store.ReadText(T("编辑框保存目录"), T("若没有指定目录，将保存到软件目录下的“图片目录”"));
    const int naming =
        ReadRadioGroup(store, {"单选框原图片名", "单选框原图片路径", "单选框自动命名"}, 2);
    v.namingMode = NamingModeFromChecks(naming == 0, naming == 1, false);
    v.threadIndex = ReadThreadChoice(store);
    return v;
}

RehostPageValues ReadRehostPage(SettingsStore& store) {
    RehostPageValues v;
    store.SelectSection(T("转存图片"));
    v.articleFolder = store.ReadText(T("编辑框文章目录"), T("C:\\文章目录"));
    v.filter = store.ReadText(T("编辑框过滤"), "*.htm");
    v.imageFolder = store.ReadText(T("编辑框图片存放目录"), "files\\img");
    v.oldDomain = store.ReadText(T("编辑框相对旧域"));
    v.newDomain = store.ReadText(T("编辑框相对新域"));
    v.excluded = store.ReadText(T("编辑框排除地址"));
    v.threadIndex = ReadThreadChoice(store);
    return v;
}

ModifyPageValues ReadModifyPage(SettingsStore& store) {
    ModifyPageValues v;
    store.SelectSection(T("修改图片"));
    WatermarkSettings& w = v.settings.watermarks;
    w.position = ReadChoice(store, "组合框水印方位", 4, kTopLeft);
    w.edgeDistance = IntegerOf(store.ReadText(T("编辑框边缘距离"), "5"));
    w.imageOn = store.ReadBool(T("选择框图像水印"), false);
    w.imageFile = store.ReadText(T("编辑框图像文件"), T("指定一个图像文件"));
    w.keyColour =
        static_cast<Colour>(store.ReadNumber(T("颜色选择器图像水印透明色"), kTransparentValue));
    w.textOn = store.ReadBool(T("选择框文字水印"), false);
    w.text = store.ReadText(T("编辑框文字内容"), T(kInitialWatermarkText));
    // The picker is restored first; the style's own key has the last word.
    w.style.backColour =
        static_cast<Colour>(store.ReadNumber(T("颜色选择器文字水印背景色"), w.style.backColour));
    w.style = ReadTextStyle(store, w.style);

    ResizeSettings& r = v.settings.resize;
    r.scaleOn = store.ReadBool(T("选择框缩放尺寸"), false);
    r.scalePercent = ScalePercentFromText(store.ReadText(T("编辑框缩放值"), "50"));
    // ReadChoice lets -1 through, but the condition and the target format need an item, so a
    // negative value falls back.
    r.condition = ReadChoice(store, "组合框缩放条件", 3, kNoCheck);
    if (r.condition < 0) r.condition = kNoCheck;
    r.widthLimit = IntegerOf(store.ReadText(T("编辑框宽度"), "50"));
    r.heightLimit = IntegerOf(store.ReadText(T("编辑框高度"), "50"));
    r.convertOn = store.ReadBool(T("选择框转换格式"), false);
    // The item count comes from probing the extensions, so a stored item is checked against the
    // list as it is now.
    r.targetItem = ReadChoice(store, "组合框保存格式", TargetFormatCount(), 0);
    if (r.targetItem < 0) r.targetItem = 0;
    r.quality = QualityFromText(store.ReadText(T("编辑框质量"), "75"));
    r.md5On = store.ReadBool(T("选择框改变md5"), false);

    v.typeFilter = store.ReadText(T("编辑框图片类型"), "*.jpg|*.png|*.bmp");
    v.includeSubfolders = store.ReadBool(T("选择框包含子文件夹"), false);
    v.saveToNewFolder = store.ReadBool(T("选择框新目录保存修改"), false);
    // The folder last chosen is kept under a key of the start button, not of an edit box;
    // RunModify refuses it when it is empty.
    v.lastFolder = store.ReadText(T("按钮开始修改.标记"));
    return v;
}

} // namespace tuji
