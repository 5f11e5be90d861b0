/*
 * Turns a finished job's report into its failure list: one function shows the list outright, the
 * other first asks whether to show it, and asks only when at least one item failed.
 */
#include "editor/ui/FailureList.h"

#include "app/JobReport.h"
#include "app/ui/MessageBox.h"
#include "editor/ui/TextEditorDialog.h"
#include "text/Encoding.h"

#include <string>

namespace tuji {

void ShowFailureList(const JobReport& report, QWidget* owner) {
    ShowTextEditor(report.FailureListText(), T("失败的项目及原因："), T("失败列表"), owner);
}

bool OfferFailureList(const JobReport& report, QWidget* owner) {
    const int failed = report.Count(ItemState::Failed);
    if (failed == 0) return false;
    const std::string question =
        T("共有 ") + std::to_string(failed) + T(" 项失败，是否查看失败列表？");
    // Any answer other than 是, closing the box included, returns false without showing the list.
    if (ShowMessage(question, MessageStyle::YesNo | MessageStyle::IconExclamation) !=
        MessageButton::Yes)
        return false;
    ShowFailureList(report, owner);
    return true;
}

} // namespace tuji
