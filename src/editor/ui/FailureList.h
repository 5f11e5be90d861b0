#pragma once

// The failure list every job offers at its end: which items failed and why,
// shown in the text-list editor's read mode.

class QWidget;

namespace tuji {

class JobReport;

// Shows the report's failures ("item<TAB>reason", one a line) in the editor's
// read mode, titled "失败列表".
void ShowFailureList(const JobReport& report, QWidget* owner = nullptr);

// After a job's completion message: when anything failed, asks
// "共有 n 项失败，是否查看失败列表？" and on 是 shows the list. Returns
// whether the list was shown; does nothing when nothing failed.
bool OfferFailureList(const JobReport& report, QWidget* owner = nullptr);

} // namespace tuji
