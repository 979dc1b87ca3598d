#!/bin/bash
# Takes the pictures of the help pages from the running program: a private X server with a window
# manager, the viewer driven with xdotool, screenshots with ImageMagick's import.
#   Exe/resources/take_help_pictures.sh [build folder]     (default: build)
# Needs: xvfb, openbox, xdotool, imagemagick, bc, gcc. Writes into Exe/resources/help/.
set -u
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
EXE="$BUILD/Exe/Orbiscope"
SAMPLE="$BUILD/tools/sample/generated/OrbiscopeSample.Orbiscope"
OUT="$HERE/help"
IM="${IM:-convert}"
S="$(mktemp -d)"
trap 'rm -rf "$S"' EXIT
export XDG_CONFIG_HOME="$S/config"
unset ORBISCOPE_MESSAGE_BOXES

start_x() {
    # The server picks a free display and writes its number into the file.
    Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$S/display" 2>/dev/null &
    XPID=$!
    for _ in $(seq 50); do [ -s "$S/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$S/display")"
    openbox >/dev/null 2>&1 &
    WMPID=$!
    sleep 1
}
stop_x() { kill $WMPID $XPID 2>/dev/null; wait 2>/dev/null; }
run_exe() { local loc=$1; shift; LC_ALL=$loc "$EXE" "$@" >"$S/exe.log" 2>&1 & EPID=$!; }
win() { xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
settle() { sleep "${1:-3}"; }
front() { W=$(win "$1"); xdotool windowmove --sync $W 20 20 >/dev/null 2>&1; xdotool windowactivate --sync $W >/dev/null 2>&1; sleep 0.5; }
close_exe() { kill $EPID 2>/dev/null; wait $EPID 2>/dev/null; }
scaled() { $IM "$1" -resize "$2" -strip "$3"; }
# A part of the screen: x y width height file.
region() { import -window root -crop "$3x$4+$1+$2" +repage "$5"; }
# A viewpoint file: eye, point looked at, up.
viewpoint() { printf '%s\n%s\n%s\n' "$1" "$2" "$3" > "$4"; }

cp "$SAMPLE" $S/pump.Orbiscope
start_x

# 1: waiting for a file (no sample: the temporary folder cannot be written)
TMPDIR=/etc/hostname run_exe C; settle; front "Orbiscope Version"; import -frame -window $W $S/h1.png; close_exe
scaled $S/h1.png 640x $OUT/Orbiscope_Help_1.png

# 2: a scene
run_exe C -OST $S/pump.Orbiscope; settle; front "pump.Orbiscope"; import -frame -window $W $S/h2.png; close_exe
scaled $S/h2.png 640x $OUT/Orbiscope_Help_2.png

# 3 and 5: the View menu and its Rotational Center submenu, English and Japanese side by side
for loc in C ja_JP.UTF-8; do
  run_exe $loc -OST $S/pump.Orbiscope; settle; front "pump.Orbiscope"
  xdotool key alt+v; sleep 0.6; region 20 20 330 210 $S/view-$loc.png
  xdotool key Down Down Down; sleep 0.3; xdotool key Right; sleep 0.6; region 20 20 470 250 $S/centre-$loc.png
  xdotool key Escape Escape; close_exe
done
$IM $S/view-C.png $S/view-ja_JP.UTF-8.png -background white -splice 12x0 +append -strip $OUT/Orbiscope_Help_3.png
$IM $S/centre-C.png $S/centre-ja_JP.UTF-8.png -background white -splice 12x0 +append -resize 900x\> -strip $OUT/Orbiscope_Help_5.png

# 4: the scene turned (a viewpoint file beside a copy)
cp $SAMPLE $S/turned.Orbiscope
viewpoint "9 4 8" "0.8 -0.5 0" "0 1 0" $S/turned.Orbiscope_opt
run_exe C -OST $S/turned.Orbiscope; settle; front "turned.Orbiscope"; import -frame -window $W $S/h4.png; close_exe
scaled $S/h4.png 640x $OUT/Orbiscope_Help_4.png

# 6: the panes
run_exe C -OST $S/pump.Orbiscope; settle; front "pump.Orbiscope"; region 20 20 360 500 $S/h6.png; close_exe
scaled $S/h6.png 300x $OUT/Orbiscope_Help_6.png

# 7: separator between the steps
$IM -size 640x10 gradient:'#219ebc'-'#8ecae6' -strip $OUT/Orbiscope_Help_7.png

# VR pictures. A stand-in runtime library keeps OpenVR mode on in a copy of the program.
mkdir -p $S/vr; cp $EXE $S/vr/Orbiscope; echo 'int openvr_stand_in;' > $S/stub.c
gcc -shared -fPIC -o $S/vr/libopenvr_api.so $S/stub.c
VREXE=$S/vr/Orbiscope
run_vr() { local loc=$1; shift; LC_ALL=$loc "$VREXE" "$@" >/tmp/hs/exe.log 2>&1 & EPID=$!; }

run_vr C /htc /ost $S/pump.Orbiscope; settle 4; front "pump.Orbiscope"; import -frame -window $W $S/v1.png; close_exe
scaled $S/v1.png 640x $OUT/Orbiscope_Help2_1.png
run_exe C /oculus /ost $S/pump.Orbiscope; settle 4; front "pump.Orbiscope"; import -frame -window $W $S/v2.png; close_exe
scaled $S/v2.png 640x $OUT/Orbiscope_Help2_2.png
run_vr C /htc /width 640 /height 360 /ost $S/pump.Orbiscope; settle 4; front "pump.Orbiscope"; import -frame -window $W $S/v7.png; close_exe
scaled $S/v7.png 480x $OUT/Orbiscope_Help2_7.png
run_vr C /htc /camera /width 480 /height 270 /ost $S/pump.Orbiscope; settle 4; front "pump.Orbiscope"; import -frame -window $W $S/v9.png; close_exe
scaled $S/v9.png 360x $OUT/Orbiscope_Help2_9.png

for lang in E J; do
  loc=C; [ $lang = J ] && loc=ja_JP.UTF-8
  # 3: the box when the runtime library is missing
  run_exe $loc /htc /ost $S/pump.Orbiscope; settle 2; B=$(xdotool search --onlyvisible --name '^Orbiscope$' | head -1)
  import -frame -window $B $S/v3-$lang.png; xdotool key Return; close_exe
  $IM $S/v3-$lang.png -strip $OUT/Orbiscope_Help2_3_$lang.png
  # 4: the Help menu; 5: the View menu's panes; 8: the About box
  run_exe $loc -OST $S/pump.Orbiscope; settle; front "pump.Orbiscope"
  xdotool key alt+h; sleep 0.6; region 20 20 420 180 $S/v4-$lang.png; xdotool key Escape
  sleep 0.3; xdotool key alt+v; sleep 0.6; xdotool key Down; sleep 0.3; region 20 20 330 210 $S/v5-$lang.png; xdotool key Escape
  sleep 0.3; xdotool key alt+h; sleep 0.5; xdotool key Up; sleep 0.2; xdotool key Return; sleep 1
  A=$(xdotool search --onlyvisible --name 'Orbiscope' | while read w; do n=$(xdotool getwindowname $w); case "$n" in *Version*) ;; *) echo $w;; esac; done | tail -1)
  import -frame -window $A $S/v8-$lang.png; xdotool key Return; close_exe
  $IM $S/v4-$lang.png -strip $OUT/Orbiscope_Help2_4_$lang.png
  $IM $S/v5-$lang.png -strip $OUT/Orbiscope_Help2_5_$lang.png
  $IM $S/v8-$lang.png -strip $OUT/Orbiscope_Help2_8_$lang.png
  # 6: a path given without /ost is only warned about
  run_exe $loc $S/pump.Orbiscope; settle 2; B=$(xdotool search --onlyvisible --name '^Orbiscope$' | head -1)
  import -frame -window $B $S/v6-$lang.png; xdotool key Return; close_exe
  $IM $S/v6-$lang.png -strip $OUT/Orbiscope_Help2_6_$lang.png
done

# 10 to 12: a view kept with F12. Set the view, close with F12 held, open again.
cp $SAMPLE $S/saved.Orbiscope
viewpoint "-10 7 -6" "0.8 -0.5 0" "0 1 0" $S/saved.Orbiscope_opt
for lang in E J; do
  loc=C; [ $lang = J ] && loc=ja_JP.UTF-8
  run_exe $loc -OST $S/saved.Orbiscope; settle; front "saved.Orbiscope"; import -frame -window $W $S/v11-$lang.png
  xdotool keydown F12; sleep 0.3; xdotool key alt+f; sleep 0.4; xdotool key Return; sleep 1; xdotool keyup F12
  close_exe
  scaled $S/v11-$lang.png 480x $OUT/Orbiscope_Help2_11_$lang.png
  cp $S/saved.Orbiscope_opt $S/saved-$lang.txt
done
run_exe C -OST $S/saved.Orbiscope; settle; front "saved.Orbiscope"; import -frame -window $W $S/v10.png; close_exe
scaled $S/v10.png 480x $OUT/Orbiscope_Help2_10.png
for lang in E J; do
  font=DejaVu-Sans-Mono; label="saved.Orbiscope_opt"
  [ $lang = J ] && { font=IPAGothic; label="saved.Orbiscope_opt（シーンの隣に保存）"; }
  [ $lang = E ] && label="saved.Orbiscope_opt (written beside the scene)"
  $IM -background white -fill '#1d3557' -font $font -pointsize 15 label:"$label" \
      \( -background '#f4f4f4' -fill black -font DejaVu-Sans-Mono -pointsize 14 label:"$(cat $S/saved-$lang.txt)" -bordercolor '#f4f4f4' -border 10 \) \
      -background white -gravity west -append -bordercolor white -border 8 -strip $OUT/Orbiscope_Help2_12_$lang.png
done

# 13: the scene turning, as an animation
frames=()
for i in $(seq 0 11); do
  a=$(echo "$i * 30" | bc)
  x=$(echo "0.8 + 13 * s($a * 3.14159265 / 180)" | bc -l); z=$(echo "13 * c($a * 3.14159265 / 180)" | bc -l)
  cp $SAMPLE $S/orbit$i.Orbiscope; viewpoint "$x 6 $z" "0.8 -0.5 0" "0 1 0" $S/orbit$i.Orbiscope_opt
  run_exe C -OST $S/orbit$i.Orbiscope; settle 2.5; front "orbit$i.Orbiscope"
  G=$(xdotool getwindowgeometry $W | awk '/Geometry/{print $2}')
  import -window $W $S/o$i.png; close_exe
  frames+=($S/o$i.png)
done
$IM -delay 40 -loop 0 "${frames[@]}" -crop 560x600+306+20 +repage -resize 280x +dither -colors 96 $OUT/Orbiscope_Help2_13.gif

stop_x
