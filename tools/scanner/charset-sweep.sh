#!/bin/bash
# Sweeps the scanner's reading of byte-mode text without an ECI over the word lists of the
# languages of each single-byte set, two revisions side by side:
#   tools/scanner/charset-sweep.sh OLD NEW [WORDS]
# OLD and NEW are revisions (NEW may be "worktree"); at most WORDS words a list (100000). For each
# list and set it prints how many words each revision reads as written, how many OLD reads so and
# NEW not, and the reverse, with the first of those NEW lost. A change to the guess should lose none
# in the lists of the sets it means to leave alone. The lists are Debian's: wamerican wbrazilian
# wcatalan wdanish wdutch wfaroese wfrench witalian wngerman wnorwegian wportuguese wspanish
# wswedish wpolish, and hunspell-{is,cs,sk,hu,sl,hr,ro,tr,vi,ru,el,he,th}; a missing one is
# skipped. It builds with the system's g++ and the libraries the project already needs.
set -euo pipefail
old=${1:?usage: charset-sweep.sh OLD NEW [WORDS]} new=${2:?usage: charset-sweep.sh OLD NEW [WORDS]} limit=${3:-100000}
root=$(git rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sweep program against one revision's decoder (its frame-handling tail left out, which needs
# the app's queues) and the worktree's character-set code.
build() {
  if [ "$1" = worktree ]; then cat "$root/Classes/Scanner/YKQRDecoder.cpp"; else git -C "$root" show "$1:Classes/Scanner/YKQRDecoder.cpp"; fi |
    sed '/^bool YKQRDecoder::decodeImage/,$d' > "$work/decoder-$2.cpp"
  g++ -std=c++20 -O2 -DZX_USE_UTF8 -I"$root/Platform" -I"$root/Classes" -isystem /usr/include/uchardet \
    "$root/tools/scanner/charset_sweep.cpp" "$work/decoder-$2.cpp" "$root/Platform/Foundation/Charset.cpp" \
    "$root/Platform/Foundation/Text.cpp" -lZXing -luchardet -o "$work/sweep-$2"
}
build "$old" old
build "$new" new

# A list's words with a letter above ASCII, in UTF-8, at most $limit of them, the same each run.
words() { # FILE ENCODING [hunspell]
  [ -r "$1" ] || return 1
  local text
  if [ "${3:-}" = hunspell ]; then text=$(tail -n +2 "$1" | cut -d/ -f1 | cut -f1); else text=$(cat "$1"); fi
  printf '%s\n' "$text" | iconv -f "$2" -t UTF-8 | grep -P '[^\x00-\x7F]' | grep -v '[[:space:]]' | sort -u |
    shuf -n "$limit" --random-source=<(yes) > "$work/words"
}

dict=/usr/share/dict hun=/usr/share/hunspell
printf '%-28s %8s %8s %8s %8s %8s\n' list words old new lost gained
sweep() { # NAME CHARSET...
  local name=$1; shift
  for charset in "$@"; do
    "$work/sweep-old" "$charset" < "$work/words" > "$work/old"
    "$work/sweep-new" "$charset" < "$work/words" > "$work/new"
    paste "$work/old" "$work/new" | awk -F'\t' -v name="$name $charset" '
      { n++; o = $1 == $2; w = $3 == $4; ro += o; rn += w; if (o && !w) { lost++; if (lost <= 3) ex = ex " " $1 "->" $4 } if (!o && w) gained++ }
      END { printf "%-28s %8d %8d %8d %8d %8d %s\n", name, n, ro, rn, lost, gained, ex }'
  done
}
for l in faroese danish italian french spanish portuguese brazilian ngerman catalan dutch american-english; do
  words "$dict/$l" UTF-8 && sweep "$l" ISO-8859-1
done
for l in bokmaal nynorsk swedish; do words "$dict/$l" ISO-8859-1 && sweep "$l" ISO-8859-1; done
words "$hun/is_IS.dic" UTF-8 hunspell && sweep icelandic ISO-8859-1
words "$dict/polish" UTF-8 && sweep polish CP1250 ISO-8859-2
for l in cs_CZ sk_SK hu_HU hr_HR ro_RO; do words "$hun/$l.dic" UTF-8 hunspell && sweep "$l" CP1250 ISO-8859-2; done
words "$hun/sl_SI.dic" ISO-8859-2 hunspell && sweep sl_SI CP1250 ISO-8859-2
words "$hun/tr_TR.dic" UTF-8 hunspell && sweep tr_TR CP1254 ISO-8859-9
words "$hun/vi_VN.dic" UTF-8 hunspell && sweep vi_VN CP1258
words "$hun/ru_RU.dic" UTF-8 hunspell && sweep ru_RU CP1251 KOI8-R ISO-8859-5
words "$hun/el_GR.dic" ISO-8859-7 hunspell && sweep el_GR ISO-8859-7 CP1253
words "$hun/he_IL.dic" UTF-8 hunspell && sweep he_IL CP1255 ISO-8859-8
words "$hun/th_TH.dic" UTF-8 hunspell && sweep th_TH TIS-620
exit 0
