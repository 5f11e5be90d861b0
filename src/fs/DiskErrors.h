#pragma once

// Why a write did not reach the disk, in the words every job shows the user.

#include <string>

namespace tuji {

// A short Chinese reason for an errno value, program text ("磁盘空间不足").
std::string DiskErrorText(int error);

} // namespace tuji
