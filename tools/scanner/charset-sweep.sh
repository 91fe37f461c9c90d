#!/bin/bash
# Sweeps the scanner's reading of byte-mode text without an ECI over the word lists of the
# languages of each single-byte set, two revisions side by side:
#   tools/scanner/charset-sweep.sh OLD NEW [WORDS]
# OLD and NEW are revisions (NEW may be "worktree"); at most WORDS words a list (100000). For each
# list and set it prints how many words each revision reads as written, how many OLD reads so and
# NEW not ("lost"), and the reverse ("won"), how many of NEW's readings show a C1 control
# (U+0080-U+009F) and how many a CJK character or half-width kana inside a Latin word, with the
# first three words NEW lost. A change to the guess should lose none in the lists of the sets it
# means to leave alone.
#
# The lists are Debian's, every one of a language written in Latin-1 (also read as windows-1252,
# for the words only that set writes, such as "cœur"), in windows-1250 and ISO-8859-2, in
# ISO-8859-9 and windows-1254, and those of Vietnamese, Russian, Greek, Hebrew and Thai:
#   word lists   wamerican wbritish wcanadian wbrazilian wcatalan wdanish wdutch wfaroese wfrench
#                wgalician-minimos wgaelic wirish witalian wmanx wngerman wogerman wswiss
#                wnorwegian wportuguese wspanish wswedish wpolish
#   hunspell     -af -an -br -ca -da -de-de -en-gb -es -eu -fr -gd -gl -id -is -it -nl -no -oc
#                -pt-br -pt-pt -sv -sw, myspell-fo -ga -gv -sq -tl (Latin-1);
#                -cs -sk -hu -sl -hr -bs -ro -pl (Central European); -tr; -vi -ru -el -he -th
# A missing one is skipped. It builds with the system's g++ and the libraries the project
# already needs.
set -euo pipefail
old=${1:?usage: charset-sweep.sh OLD NEW [WORDS]} new=${2:?usage: charset-sweep.sh OLD NEW [WORDS]} limit=${3:-100000}
root=$(git rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sweep program against one revision's decoder and its headers (its frame-handling tail left
# out, which needs the app's queues) and the worktree's character-set code.
build() {
  if [ "$1" = worktree ]; then cat "$root/Classes/Scanner/YKQRDecoder.cpp"; else git -C "$root" show "$1:Classes/Scanner/YKQRDecoder.cpp"; fi |
    sed '/^bool YKQRDecoder::decodeImage/,$d' > "$work/decoder-$2.cpp"
  mkdir -p "$work/include-$2/Scanner"
  if [ "$1" = worktree ]; then cp "$root"/Classes/Scanner/*.h "$work/include-$2/Scanner/"; else
    git -C "$root" archive "$1" Classes/Scanner | tar -x -C "$work/include-$2/Scanner" --strip-components=2 --wildcards '*.h'; fi
  g++ -std=c++20 -O2 -DZX_USE_UTF8 -I"$work/include-$2" -I"$root/Platform" -I"$root/Classes" -isystem /usr/include/uchardet \
    "$root/tools/scanner/charset_sweep.cpp" "$work/decoder-$2.cpp" "$root/Platform/Foundation/Charset.cpp" \
    "$root/Platform/Foundation/Text.cpp" $(pkg-config --libs zxing) -luchardet -o "$work/sweep-$2"
}
build "$old" old
build "$new" new

# A list's words with a letter above ASCII, in UTF-8, at most $limit of them, the same each run.
# A hunspell dictionary's words are its stems, in the set its .aff names.
words() { # FILE ENCODING|hunspell
  [ -r "$1" ] || return 1
  local text encoding=$2
  if [ "$encoding" = hunspell ]; then
    encoding=$(grep -a -m1 'SET ' "${1%.dic}.aff" | sed 's/^\xEF\xBB\xBF//; s/^SET *//; s/ISO8859/ISO-8859/' | tr -d '\r')
    text=$(tail -n +2 "$1" | sed '1s/^\xEF\xBB\xBF//' | cut -d/ -f1 | cut -f1)
  else
    text=$(cat "$1")
  fi
  printf '%s\n' "$text" | iconv -c -f "${encoding:-ISO-8859-1}" -t UTF-8 | grep -P '[^\x00-\x7F]' | grep -v '[[:space:]]' | sort -u |
    shuf -n "$limit" --random-source=<(yes) > "$work/words"
}

# Of the words, those windows-1252 writes with a byte Latin-1 keeps for a C1 control.
windows1252Only() { grep '[ŒœŠšŽžŸƒ„…†‡ˆ‰‹‘’“”•–—˜™›€]' "$work/words" > "$work/words1252" || true; }

dict=/usr/share/dict hun=/usr/share/hunspell
printf '%-26s %7s %7s %7s %6s %6s %5s %5s\n' list words old new lost won c1 cjk
sweep() { # NAME CHARSET... (the words in $work/words)
  local name=$1; shift
  for charset in "$@"; do
    local list="$work/words"
    [ "$charset" = CP1252 ] && { windows1252Only; list="$work/words1252"; [ -s "$list" ] || continue; }
    "$work/sweep-old" "$charset" < "$list" > "$work/old"
    "$work/sweep-new" "$charset" < "$list" > "$work/new"
    paste "$work/old" "$work/new" | awk -F'\t' -v name="$name $charset" '
      { n++; o = $1 == $2; w = $5 == $6; ro += o; rn += w; c1 += $7; cjk += $8
        if (o && !w) { lost++; if (lost <= 3) ex = ex " " $1 "->" $6 } if (!o && w) won++ }
      END { printf "%-26s %7d %7d %7d %6d %6d %5d %5d %s\n", name, n, ro, rn, lost, won, c1, cjk, ex }'
  done
}
latin1() { sweep "$1" ISO-8859-1 CP1252; }
for l in american-english british-english canadian-english brazilian catalan danish dutch faroese french galician-minimos gaelic \
         irish italian ngerman ogerman swiss portuguese spanish; do
  words "$dict/$l" UTF-8 && latin1 "$l"
done
for l in bokmaal nynorsk swedish manx; do words "$dict/$l" ISO-8859-1 && latin1 "$l"; done
for l in is_IS af_ZA an_ES br_FR ca da_DK de_DE en_GB es_ES eu fr gd_GB gl_ES id_ID it_IT nl nb_NO nn_NO oc_FR pt_BR pt_PT \
         sv_SE sw_TZ fo ga_IE gv_GB sq_AL tl; do
  words "$hun/$l.dic" hunspell && latin1 "$l"
done
words "$dict/polish" UTF-8 && sweep polish CP1250 ISO-8859-2
for l in pl_PL cs_CZ sk_SK hu_HU sl_SI hr_HR bs_BA ro_RO; do words "$hun/$l.dic" hunspell && sweep "$l" CP1250 ISO-8859-2; done
words "$hun/tr_TR.dic" hunspell && sweep tr_TR CP1254 ISO-8859-9
words "$hun/vi_VN.dic" hunspell && sweep vi_VN CP1258
words "$hun/ru_RU.dic" hunspell && sweep ru_RU CP1251 KOI8-R ISO-8859-5
words "$hun/el_GR.dic" hunspell && sweep el_GR ISO-8859-7 CP1253
words "$hun/he_IL.dic" hunspell && sweep he_IL CP1255 ISO-8859-8
words "$hun/th_TH.dic" hunspell && sweep th_TH TIS-620
exit 0
