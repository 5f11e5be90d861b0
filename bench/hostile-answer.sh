#!/usr/bin/env bash
# The keyword page's job over hostile search answers: how long the
# user-interface thread stalls while an answer of up to the accepted size is
# fetched, decoded and cut up, and that a larger one is refused. The answers
# come from a loopback server inside the program; the job runs pinned to the
# first processor, as the program pins itself.
#
#   bench/hostile-answer.sh [MIB]
# BUILD_DIR chooses the build folder (default: build-bench beside the sources).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_need taskset:util-linux
ours=$(bench_build_target HostileAnswer)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c 0 "$ours" "$@"
