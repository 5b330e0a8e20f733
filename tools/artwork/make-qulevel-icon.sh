#!/usr/bin/env bash
# Draws qulevel's icon with ImageMagick and writes qulevel/resources/qulevel.ico:
# one picture, a monitor whose screen shows a spectrum, at 16, 32 and 48
# pixels, each once in the 16 standard colours and once in up to 256 colours.
# The 16-colour images show the spectrum in bands, the 256-colour ones as a
# smooth blend: what the program's setting switches between. The same
# ImageMagick gives the same bytes; the result is committed, so a build needs
# neither.
# Usage: tools/artwork/make-qulevel-icon.sh [OUTPUT-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../qulevel/resources}
convert=/usr/bin/convert   # ImageMagick itself, not a stand-in earlier on PATH
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The 16 colours of the standard palette, as a 16 x 1 picture to map onto.
palette=()
for colour in '#000000' '#800000' '#008000' '#808000' '#000080' '#800080' '#008080' '#c0c0c0' \
              '#808080' '#ff0000' '#00ff00' '#ffff00' '#0000ff' '#ff00ff' '#00ffff' '#ffffff'; do
  palette+=("xc:$colour")
done
"$convert" -size 1x1 "${palette[@]}" +append "$tmp/palette16.png"

sizes=(16 32 48)
for s in "${sizes[@]}"; do
  m=$((s / 16))   # the drawing is laid out on a 16 x 16 grid
  # The screen: hue from left to right, darker towards the bottom.
  w=$((12 * m)); h=$((8 * m))
  "$convert" -size ${w}x${h} xc: \
    -channel R -fx "max(0,min(1,abs(6*i/w-3)-1))*(1-0.6*j/h)" \
    -channel G -fx "max(0,min(1,2-abs(6*i/w-2)))*(1-0.6*j/h)" \
    -channel B -fx "max(0,min(1,2-abs(6*i/w-4)))*(1-0.6*j/h)" +channel "$tmp/screen$s.png"
  # Case, neck and foot, drawn without anti-aliasing: the edges stay clean in
  # 16 colours and the mask stays two-level.
  "$convert" -size ${s}x${s} xc:none +antialias \
    -fill '#c0c0c0' -stroke '#000000' -draw "rectangle $m,$m $((15 * m - 1)),$((11 * m - 1))" \
    -fill '#808080' -stroke '#000000' -draw "rectangle $((6 * m)),$((11 * m)) $((10 * m - 1)),$((13 * m - 1))" \
    -fill '#c0c0c0' -stroke '#000000' -draw "rectangle $((3 * m)),$((13 * m)) $((13 * m - 1)),$((15 * m - 1))" \
    "$tmp/screen$s.png" -geometry +$((2 * m))+$((2 * m)) -composite "$tmp/monitor$s.png"
  # MIFF keeps the palette class, from which the icon writer takes each
  # image's depth: 4 bits for the mapped one, 8 bits for the other.
  "$convert" "$tmp/monitor$s.png" \( +clone -alpha off +dither -remap "$tmp/palette16.png" \) \
    +swap -compose CopyOpacity -composite -type PaletteAlpha "$tmp/colors16-$s.miff"
  "$convert" "$tmp/monitor$s.png" +dither -colors 255 -type PaletteAlpha "$tmp/colors256-$s.miff"
done

"$convert" "$tmp"/colors16-{16,32,48}.miff "$tmp"/colors256-{16,32,48}.miff "$out/qulevel.ico"
echo "wrote $out/qulevel.ico"
