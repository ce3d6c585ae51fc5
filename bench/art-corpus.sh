#!/usr/bin/env bash
# Real SVG files through theme art's load (bench/ArtCorpus.cpp), summed up by cause.
#
#   bench/art-corpus.sh list <root> <list>      choose the corpus: <root> holds one folder per
#                                               package (extracted icon themes and clip art)
#   bench/art-corpus.sh run <root> <list> <out> load each file (three processes side by side)
#   bench/art-corpus.sh sum <out>               counts by place and cause
#   bench/art-corpus.sh compare <old> <new>     files taken or refused differently, and files
#                                               both take that draw differently
#
# The list: every regular .svg file of a package once by content, in path order, every k-th of
# them up to `perPackage` (openclipart up to `clipArt`), and all files that hold text, a
# DOCTYPE or are larger than 256 kB.
set -euo pipefail

perPackage=${QUARNEL_CORPUS_PER_PACKAGE:-300}
clipArt=${QUARNEL_CORPUS_CLIP_ART:-1500}
program=${QUARNEL_CORPUS_PROGRAM:-build/bench/bench/quarnel_art_corpus}

case "$1" in
list)
    root=$2 list=$3
    : > "$list"
    for package in "$root"/*/; do
        package=$(basename "$package")
        files=$(cd "$root" && find "$package" -type f -name '*.svg' | LC_ALL=C sort | xargs -r -d '\n' md5sum | awk '!seen[$1]++ { print $2 }')
        [ -n "$files" ] || continue
        count=$(printf '%s\n' "$files" | wc -l)
        cap=$perPackage
        [ "$package" = openclipart-svg ] && cap=$clipArt
        step=$(( (count + cap - 1) / cap ))
        {
            printf '%s\n' "$files" | awk -v step="$step" 'NR % step == 1 || step == 1'
            printf '%s\n' "$files" | (cd "$root" && xargs -r -d '\n' grep -l -E '<(svg:)?(text|tspan)|<!DOCTYPE[^>]*\[' || true)
            printf '%s\n' "$files" | (cd "$root" && xargs -r -d '\n' stat -c '%s %n') | awk '$1 > 262144 { print substr ($0, index ($0, " ") + 1) }'
        } | awk '!seen[$0]++' >> "$list"
    done
    wc -l < "$list"
    ;;
run)
    root=$2 list=$3 out=$4
    parts=$(mktemp -d)
    split -n l/3 "$list" "$parts/part."
    for part in "$parts"/part.*; do
        "$program" "$root" "$part" "$part.out" &
    done
    wait
    head -1 "$parts/part.aa.out" > "$out"
    for part in "$parts"/part.??.out; do tail -n +2 "$part"; done >> "$out"
    rm -r "$parts"
    ;;
sum)
    awk -F'\t' 'NR == 1 { for (i = 4; i <= NF - 2; ++i) place[i] = $i; next }
        { ++files; packages[$1] = 1
          for (i = 4; i <= NF - 2; ++i) { cause = $i ~ /^ok:/ ? "taken" : $i; ++count[place[i] "\t" cause] } }
        END { n = 0; for (p in packages) ++n
              printf "%d files from %d packages\n", files, n
              for (k in count) print k "\t" count[k] | "sort" }' "$2"
    ;;
compare)
    join -t $'\t' -j 1 <(awk -F'\t' 'NR > 1 { print $2 "\t" $0 }' "$2" | LC_ALL=C sort) <(awk -F'\t' 'NR > 1 { print $2 "\t" $0 }' "$3" | LC_ALL=C sort) |
        awk -F'\t' '{ n = (NF - 1) / 2
              for (i = 5; i <= n - 1; ++i) { a = $i; b = $(i + n)
                  if (a ~ /^ok:/ && b ~ /^ok:/ && a != b) print "draws differently\t" i - 4 "\t" $1
                  else if (a ~ /^ok:/ && b !~ /^ok:/) print "now refused (" b ")\t" i - 4 "\t" $1
                  else if (a !~ /^ok:/ && b ~ /^ok:/) print "now taken (was " a ")\t" i - 4 "\t" $1 } }'
    ;;
esac
