#pragma once

// The four commands over the pages' jobs. Each reads its page's stored
// controls, lets the options override them for this run, runs the job the
// page runs and gives the exit status.

#include "cli/Arguments.h"
#include "cli/CommandSupport.h"

#include <vector>

namespace tuji {

// The options of every command: --settings, --quiet, --help.
std::vector<OptionSpec> CommonOptions();

std::vector<OptionSpec> CollectOptions();
std::vector<OptionSpec> DownloadOptions();
std::vector<OptionSpec> RehostOptions();
std::vector<OptionSpec> ModifyOptions();

int RunCollect(RunContext& context);
int RunDownload(RunContext& context);
int RunRehost(RunContext& context);
int RunModify(RunContext& context);

} // namespace tuji
