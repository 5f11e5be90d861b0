#!/usr/bin/env bash
# The image modification job beside its peers, in one run, on COUNT photos of
# 1920 x 1080 (default 200), every tool writing over a fresh copy:
#   scale      scale 50 % -> JPEG q 75
#   scale-text a text watermark at the bottom right, then scale 50 % -> JPEG
#   tiff       JPEG -> TIFF, every tool told to write LZW (the page's own
#              lossless choice; left to their defaults, mogrify writes no
#              compression and gm lossy JPEG-in-TIFF); tiffinfo shows what each
#              wrote
#   gif        JPEG -> GIF (a palette fitted to each image)
#   png        JPEG -> PNG, every tool at zlib level 6 with adaptive filtering
#              (mogrify and gm: -quality 65; vips: compression=6, filter=all)
#   webp       JPEG -> lossy WebP at quality 75, libwebp effort (method) 4
#   logo       a 200 x 80 PNG logo at the top left -> JPEG q 75
# Peers: ImageMagick's mogrify (plain and with the -define jpeg:size= hint),
# GraphicsMagick's gm mogrify (plain and with -size), libvips (vipsthumbnail,
# vips). Every tool runs pinned to the first processor (taskset -c 0), as the
# program pins itself there. Prints images/s, CPU seconds and peak memory
# (/usr/bin/time) for each, and each peer's time over ours.
#
#   bench/image-modify.sh [COUNT]        (as root it installs what it needs)
# TASKS="png webp" runs only those tasks. Each task's tools run back to back;
# the table gives wall and CPU time over ours (CPU time is the steadier of
# the two on a shared machine; wall time includes our flush of every result).
# BUILD_DIR chooses the build folder (default: build-bench beside the sources).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
count=${1:-200}
build=${BUILD_DIR:-$root/build-bench}

need=()
for pair in mogrify:imagemagick gm:graphicsmagick vipsthumbnail:libvips-tools tiffinfo:libtiff-tools \
    taskset:util-linux bc:bc; do
    command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
done
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "image-modify.sh: install ${need[*]} (apt-get install ${need[*]})" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${need[@]}"
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j2 --target bench_ImageModify >/dev/null
ours="$build/bench/bench_ImageModify"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}

work=$(mktemp -d /tmp/tuji-bench-XXXXXX)
cleanup() { if [[ -z "${KEEP_WORK:-}" ]]; then rm -rf "$work"; else echo "kept $work" >&2; fi; }
trap cleanup EXIT
"$ours" photos "$work/photos" "$count"
"$ours" logo "$work/logo.png"
text="TUJI 2024-03-05"

# One measured run: a fresh copy of the photos in $work/w, then the command
# (run by bash inside the copy) under /usr/bin/time.
declare -A wall cpu mem
measure() { # key command...
    local key=$1
    shift
    rm -rf "$work/w" "$work/out"
    cp -r "$work/photos" "$work/w"
    mkdir "$work/out"
    (cd "$work/w" && /usr/bin/time -o "$work/time" -f "%e %U %S %M" taskset -c 0 "$@" >/dev/null 2>&1) ||
        echo "  ($key failed)" >&2
    read -r e u s m < <(tail -n1 "$work/time")
    wall[$key]=$e
    cpu[$key]=$(echo "$u + $s" | bc -l)
    mem[$key]=$((m / 1024))
}
# What a TIFF run wrote: compression and predictor of its first file.
declare -A tiffkind
tiff_kind() { # key
    local file
    file=$(find "$work/w" -maxdepth 1 -name '*.tiff' | sort | head -n1)
    tiffkind[$1]=$(tiffinfo "$file" 2>/dev/null | sed -n 's/^ *Compression Scheme: //p; s/^ *Predictor: \([a-z ]*\).*/\1/p' |
        sed 's/ *$//' | paste -sd '+' -)
}
# How many megabytes of EXT files a run wrote (equal settings, similar sizes).
declare -A bytes_written
written() { # key EXT
    bytes_written[$1]=$(find "$work/w" -maxdepth 1 -name "*.$2" -printf '%s\n' | awk '{s += $1} END {printf "%.1f", s / 1048576}')
}
each() { # per-file tools: a loop over the photos, run as one measured command
    echo 'for f in *.jpg; do '"$1"'; done'
}
font=$(fc-match -f '%{file}' 'DejaVu Sans')

# The tasks to run (all by default); each task's tools run one after the
# other, so on a shared machine they meet about the same load.
read -ra tasks <<<"${TASKS:-scale scale-text tiff gif png webp logo}"
declare -A peers
peers[scale]="mogrify mogrify-hint gm gm-hint vipsthumbnail"
peers_scale() {
    measure scale/mogrify mogrify -resize 50% -quality 75 ./*.jpg
    measure scale/mogrify-hint mogrify -define jpeg:size=960x540 -resize 50% -quality 75 ./*.jpg
    measure scale/gm gm mogrify -resize 50% -quality 75 ./*.jpg
    measure scale/gm-hint gm mogrify -size 960x540 -resize 50% -quality 75 ./*.jpg
    # vipsthumbnail cannot write over the file it reads: its results go beside.
    measure scale/vipsthumbnail bash -c "vipsthumbnail --size 960x540 -o '$work/out/%s.jpg[Q=75]' ./*.jpg"
}

peers[scale-text]="mogrify gm"
peers_scale_text() {
    measure scale-text/mogrify mogrify -font "$font" -gravity SouthEast -pointsize 20 -fill blue -annotate +5+5 "$text" \
        -resize 50% -quality 75 ./*.jpg
    measure scale-text/gm gm mogrify -font "$font" -gravity SouthEast -pointsize 20 -fill blue -draw "text 5,5 '$text'" \
        -resize 50% -quality 75 ./*.jpg
}

peers[tiff]="mogrify gm vips"
peers_tiff() {
    measure tiff/mogrify mogrify -format tiff -compress LZW ./*.jpg
    tiff_kind tiff/mogrify
    measure tiff/gm gm mogrify -format tiff -compress LZW ./*.jpg
    tiff_kind tiff/gm
    measure tiff/vips bash -c "$(each 'vips copy "$f" "${f%.jpg}.tiff[compression=lzw]"')"
    tiff_kind tiff/vips
}

peers[gif]="mogrify gm vips"
peers_gif() {
    measure gif/mogrify mogrify -format gif ./*.jpg
    measure gif/gm gm mogrify -format gif ./*.jpg
    measure gif/vips bash -c "$(each 'vips copy "$f" "${f%.jpg}.gif"')"
}

peers[png]="mogrify gm vips"
peers_png() {
    measure png/mogrify mogrify -format png -quality 65 ./*.jpg
    written png/mogrify png
    measure png/gm gm mogrify -format png -quality 65 ./*.jpg
    written png/gm png
    measure png/vips bash -c "$(each 'vips copy "$f" "${f%.jpg}.png[compression=6,filter=all]"')"
    written png/vips png
}

peers[webp]="mogrify gm vips"
peers_webp() {
    measure webp/mogrify mogrify -format webp -quality 75 -define webp:method=4 ./*.jpg
    written webp/mogrify webp
    measure webp/gm gm mogrify -format webp -quality 75 -define webp:method=4 ./*.jpg
    written webp/gm webp
    measure webp/vips bash -c "$(each 'vips copy "$f" "${f%.jpg}.webp[Q=75,effort=4]"')"
    written webp/vips webp
}

peers[logo]="mogrify gm vips"
peers_logo() {
    measure logo/mogrify mogrify -draw "image over 5,5 0,0 '$work/logo.png'" -quality 75 ./*.jpg
    measure logo/gm gm mogrify -draw "image Over 5,5 0,0 '$work/logo.png'" -quality 75 ./*.jpg
    measure logo/vips bash -c "$(each 'vips composite2 "$f" "'"$work"'/logo.png" "$f.tmp.jpg[Q=75]" over --x 5 --y 5 && mv "$f.tmp.jpg" "$f"')"
}

for t in "${tasks[@]}"; do
    measure "$t/ours" "$ours" run "$t" . "$work/logo.png"
    [[ $t != tiff ]] || tiff_kind tiff/ours
    [[ $t != png && $t != webp ]] || written "$t/ours" "$t"
    "peers_${t//-/_}"
done

printf '\n%d photos of 1920 x 1080, one processor\n\n' "$count"
printf '| task | tool | seconds | images/s | CPU s | peak MB | time / ours | CPU / ours |\n|---|---|---|---|---|---|---|---|\n'
for t in "${tasks[@]}"; do
    for tool in ours ${peers[$t]}; do
        k="$t/$tool"
        ratio=$(echo "${wall[$k]} / ${wall[$t/ours]}" | bc -l)
        cpuratio=$(echo "${cpu[$k]} / ${cpu[$t/ours]}" | bc -l)
        rate=$(echo "$count / ${wall[$k]}" | bc -l)
        printf '| %s | %s | %.2f | %.1f | %.2f | %d | %.2f | %.2f |\n' "$t" "$tool" "${wall[$k]}" \
            "$rate" "${cpu[$k]}" "${mem[$k]}" "$ratio" "$cpuratio"
    done
done
for t in "${tasks[@]}"; do
    [[ $t == png || $t == webp ]] || continue
    printf '\n%s written (MB):' "$t"
    for tool in ours ${peers[$t]}; do printf ' %s: %s;' "$tool" "${bytes_written[$t/$tool]:-?}"; done
done
[[ " ${tasks[*]} " == *" tiff "* ]] || exit 0
printf '\nTIFF written (tiffinfo):'
for tool in ours ${peers[tiff]}; do printf ' %s: %s;' "$tool" "${tiffkind[tiff/$tool]:-?}"; done
printf '\n'
