/*
 * Connects the main window to the settings store. The constructor hooks the first showing of the
 * window to RestoreTab, page creation to RestorePage, the window's close to SaveSequence and the
 * header's save to SaveFromHeader. A restored page is marked in created_ and watched for its own
 * Close event. Saves run through SaveAll, which opens one SettingsBatch, writes the tab index and
 * then every created page in index order. The saving_ flag turns saves requested during a running
 * save into no-ops, and each step wraps its work in KeepSettingsSection.
 */
#include "settings/ui/WindowStateSaving.h"

#include "app/ui/MainWindow.h"
#include "app/ui/MessageBox.h"
#include "settings/ui/SettingsNoticeBoxes.h"
#include "settings/ui/WindowControls.h"
#include "text/Encoding.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace tuji {

namespace {

// The per-page arrays hold exactly four entries (see the static_assert), so every index into them
// passes through this check first.
bool ValidIndex(int index) {
    return index >= 0 && index < kPageCount;
}

} // namespace

std::string PageSection(int index) {
    // The re-hosting page keeps "转存图片", not its window title.
    static const char* const sections[kPageCount] = {"采集图片", "下载图片", "转存图片",
                                                     "修改图片"};
    // An index of 4 or -1 gives an empty string rather than a section.
    return ValidIndex(index) ? T(sections[index]) : std::string();
}

WindowStateSaving::WindowStateSaving(MainWindow* window, SettingsStore& store)
    : QObject(window), window_(window), store_(store) {
    static_assert(kPageCount == 4, "one section per page");
    InstallSettingsNoticeBoxes();
    window_->restoreLastTab = [this] { RestoreTab(); };
    connect(window_, &MainWindow::pageCreated, this, &WindowStateSaving::RestorePage);
    connect(window_, &MainWindow::closing, this, &WindowStateSaving::SaveSequence);
    connect(window_, &MainWindow::saveRequested, this, &WindowStateSaving::SaveFromHeader);
}

void WindowStateSaving::setPageSteps(int index, PageStep restore, PageStep save) {
    if (!ValidIndex(index)) return;
    restoreSteps_[size_t(index)] = std::move(restore);
    saveSteps_[size_t(index)] = std::move(save);
}

std::string WindowStateSaving::SectionOf(int index) const {
    QWidget* page = window_->pageIfCreated(index);
    QVariant named = page ? page->property(kSettingsSectionProperty) : QVariant();
    // A created page with a non-empty "settingsSection" property uses that name; an uncreated
    // page, or an absent or empty property, falls back to the tab's fixed section.
    if (named.isValid() && !named.toString().isEmpty()) return FromQString(named.toString());
    return PageSection(index);
}

void WindowStateSaving::RestoreTab() {
    KeepSettingsSection keep(store_);
    store_.SelectSection(T("主界面"));
    // The current tab is the default, so a missing key leaves the tab unchanged.
    long long tab = store_.ReadNumber(T("当前功能项"), window_->currentTab());
    // The tab strip ignores an index it has no tab for; tab 0 stays.
    if (tab >= 0 && tab < kPageCount) window_->setCurrentTab(int(tab));
}

void WindowStateSaving::RestorePage(int index, QWidget* page) {
    if (!ValidIndex(index) || !page) return;
    // A page may be created while another page saves or restores (its
    // handlers run between two controls); that one's section stays selected.
    KeepSettingsSection keep(store_);
    std::string section = SectionOf(index);
    RestoreWindowControls(store_, page, section);
    // SavePage and PageWasCreated test this flag, so only pages restored in this run are ever
    // saved.
    created_[size_t(index)] = true;
    // This lets eventFilter see the page's own Close and save that page alone.
    page->installEventFilter(this);
    // Selected again because event handlers run while the controls are restored may have selected
    // another section.
    store_.SelectSection(section);
    if (auto* steps = dynamic_cast<PageSettingsSteps*>(page)) steps->RestoreExtraSettings(store_);
    if (restoreSteps_[size_t(index)]) {
        // Selected again because RestoreExtraSettings may have left another section selected.
        store_.SelectSection(section);
        restoreSteps_[size_t(index)](store_, page);
    }
}

void WindowStateSaving::SavePage(int index) {
    if (!ValidIndex(index) || !created_[size_t(index)]) return;
    QWidget* page = window_->pageIfCreated(index);
    if (!page) return;
    KeepSettingsSection keep(store_);
    SettingsBatch batch(store_.Engine());
    std::string section = SectionOf(index);
    SaveWindowControls(store_, page, section);
    store_.SelectSection(section);
    if (auto* steps = dynamic_cast<PageSettingsSteps*>(page)) steps->SaveExtraSettings(store_);
    if (saveSteps_[size_t(index)]) {
        store_.SelectSection(section);
        saveSteps_[size_t(index)](store_, page);
    }
}

SettingsSaveResult WindowStateSaving::SaveAll() {
    KeepSettingsSection keep(store_);
    // One save for the whole sequence: the file is replaced once.
    SettingsBatch batch(store_.Engine());
    store_.SelectSection(T("主界面"));
    // The tab is written before the pages, inside the same batch.
    store_.WriteNumber(T("当前功能项"), window_->currentTab());
    for (int i = 0; i < kPageCount; ++i)
        SavePage(i);
    return batch.Finish();
}

bool WindowStateSaving::Report(const SettingsSaveResult& result) {
    std::string message = SettingsSaveMessage(result);
    // An empty message means there is nothing to show, so saved() alone decides the result.
    if (message.empty()) return result.saved();
    ShowMessage(message, MessageStyle::IconExclamation);
    return false;
}

void WindowStateSaving::SaveSequence() {
    // A save asked for while one runs (a click handled between two controls)
    // is that same save.
    if (saving_) return;
    // The flag is set for the whole save, so a close or header click handled inside it returns at
    // the check above.
    saving_ = true;
    SettingsSaveResult result = SaveAll();
    saving_ = false;
    Report(result);
}

void WindowStateSaving::SaveFromHeader() {
    if (saving_) return;
    saving_ = true;
    SettingsSaveResult result = SaveAll();
    saving_ = false;
    // The success box appears only when Report found the save on disk.
    if (Report(result)) ShowMessage(T("保存完毕！"), MessageStyle::Ok);
}

bool WindowStateSaving::PageWasCreated(int index) const {
    return ValidIndex(index) && created_[size_t(index)];
}

bool WindowStateSaving::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        for (int i = 0; i < kPageCount; ++i)
            if (window_->pageIfCreated(i) == watched && !saving_) {
                saving_ = true;
                SettingsBatch batch(store_.Engine());
                SavePage(i);
                SettingsSaveResult result = batch.Finish();
                saving_ = false;
                Report(result);
            }
    }
    // The base result is returned, so the Close event itself is never filtered out.
    return QObject::eventFilter(watched, event);
}

} // namespace tuji
