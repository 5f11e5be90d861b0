#pragma once

// The four pages' stored controls, read the way the window restores them:
// the same sections and keys, the forms' own values where a key is missing.
// The store is only read; a command line run never writes the settings file.

#include "modify/ModifyJob.h"

#include <string>

namespace tuji {

class SettingsStore;

// Opens `path` read-only: a copy in memory, no lock taken, edits never
// reach the disk. A missing file reads as every key missing.
void OpenSettingsReadOnly(SettingsStore& store, const std::string& path);

// 采集图片
struct KeywordPageValues {
    std::string keywordList;    // 编辑框关键词列表 (side file)
    std::string saveFolderText; // 编辑框保存目录
    std::string maximumText;    // 编辑框最多图片数
    int sizeIndex = 0;          // 组合框尺寸
    int typeIndex = 0;          // 组合框类型
    int colourIndex = 0;        // 组合框颜色
    bool addressOnly = false;   // 选择框仅保存图片地址
    int namingMode = 0;  // 单选框原图片名 / 原图片路径 / 图片标题 / 自动命名
    int threadIndex = 0; // 组合框线程数
    std::string searchService; // 主界面 / 搜索服务
};
KeywordPageValues ReadKeywordPage(SettingsStore& store);

// 下载图片
struct BatchPageValues {
    std::string addressList; // 编辑框图片地址列表 (side file, or the key of older files)
    std::string saveFolderText; // 编辑框保存目录
    int namingMode = 0;
    int threadIndex = 0;
};
BatchPageValues ReadBatchPage(SettingsStore& store);

// 转存图片
struct RehostPageValues {
    std::string articleFolder, filter, imageFolder, oldDomain, newDomain, excluded;
    int threadIndex = 0;
};
RehostPageValues ReadRehostPage(SettingsStore& store);

// 修改图片
struct ModifyPageValues {
    ModifyJobSettings settings;
    std::string typeFilter; // 编辑框图片类型
    bool includeSubfolders = false;
    bool saveToNewFolder = false;
    std::string lastFolder; // 按钮开始修改.标记: the folder picked last
};
ModifyPageValues ReadModifyPage(SettingsStore& store);

// The items of 组合框保存格式 this build writes (BMP, JPG, GIF, TIFF, ...).
int TargetFormatCount();

} // namespace tuji
