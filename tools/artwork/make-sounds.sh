#!/usr/bin/env bash
# Synthesises the interface sounds of the bundle with sox, in the formats the app names them.
# Deterministic: no dither (-D), fixed random numbers (-R), no comment chunk, so a rerun gives the
# same bytes. Usage: tools/artwork/make-sounds.sh [BUNDLE_DIR [SAMPLES_DIR]] (default Resources/ and
# Simulator/samples/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
res="${1:-$here/../../Resources}"
samples="${2:-$here/../../Simulator/samples}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
sx() { sox -R -D -q "$@"; }
tone() {  # tone OUT SECONDS SYNTH... : a mono 44.1 kHz 16-bit piece, faded out
    local out="$1" len="$2"; shift 2
    sx -n -r 44100 -c 1 -b 16 "$tmp/$out" synth "$len" "$@" fade q 0.004 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.8 }')"
}
write() {  # write OUT GAIN_DB PIECES...: the pieces joined, at that gain, with no comment
    local out="$1" gain="$2"; shift 2
    mkdir -p "$(dirname "$out")"
    sx "$@" --comment "" "$out.tmp.${out##*.}" gain "$gain"
    mv "$out.tmp.${out##*.}" "$out"
}

# The ball's collision: a short wooden knock.
tone knock.wav 0.09 pluck 620
write "$res/1.aif" -2 "$tmp/knock.wav"

# The game's result: a rising three-note chime.
tone r1.wav 0.14 sine 784
tone r2.wav 0.14 sine 988
tone r3.wav 0.36 sine 1319
write "$res/2.aif" -4 "$tmp/r1.wav" "$tmp/r2.wav" "$tmp/r3.wav"

# "Done": two bell strokes, deng-deng.
tone d1.wav 0.22 sine 1047 sine 2094
tone d2.wav 0.42 sine 1397 sine 2794
write "$res/done_dengdeng.caf" -6 "$tmp/d1.wav" "$tmp/d2.wav"

# A list scrolling: a soft tick.
tone tick.wav 0.06 pluck 1800
write "$res/scroll_list.mp3" -4 "$tmp/tick.wav"

# The vault's buttons: a crisp click.
tone click.wav 0.035 pluck 2400
write "$res/button_click.wav" -3 "$tmp/click.wav"

# The vault's door opening: a falling sweep of filtered noise.
sx -n -r 44100 -c 1 -b 16 "$tmp/door.wav" synth 0.55 brownnoise lowpass 1400 fade q 0.05 0.55 0.35
write "$res/opendoor.wav" -2 "$tmp/door.wav"

# The vault unlocking: a latch click and a rising note.
tone u1.wav 0.05 pluck 900
tone u2.wav 0.30 sine 660-1320
write "$res/unlock.wav" -4 "$tmp/u1.wav" "$tmp/u2.wav"

# The scanner's beep-beep.
tone b1.wav 0.09 square 1400
sx -n -r 44100 -c 1 -b 16 "$tmp/gap.wav" trim 0 0.06
write "$res/Barcode.bundle/beep-beep.aiff" -12 "$tmp/b1.wav" "$tmp/gap.wav" "$tmp/b1.wav"
# The simulator's sample voice for the microphone: a man saying "你好" (hello), 16 kHz mono.
espeak-ng -v cmn -s 150 -w "$tmp/voice22k.wav" "你好"
sx "$tmp/voice22k.wav" "$tmp/voice.wav" rate 16000
write "$samples/voice.wav" 0 "$tmp/voice.wav"

echo "make-sounds: sounds written to $res and $samples"
