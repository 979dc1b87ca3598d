#!/bin/bash
# Takes the pictures of the help pages (Exe/resources/help) from the running program: a private X
# server with a window manager, the viewer driven with xdotool, screenshots with ImageMagick's
# import. The viewer help shows the embedded sample scene as a user sees it: its object tree
# filled, and where a picture is about them, its toggle buttons shown (View > Button with the
# pointer at the top of the view).
#   tools/helppictures/take_help_pictures.sh [build folder [viewer|vr|all]]
# The build folder defaults to build; the part to viewer: the pictures of the viewer help
# (Orbiscope_Help_*). "vr" takes those of the VR help (Orbiscope_Help2_*); its four pictures
# of a headset mode show the eye images of the runtimes found in RUNTIMES (default: the
# simulated ones the build makes, whose images are not the real headsets').
# Needs: xvfb, openbox, xdotool, imagemagick and bc, and the Orbiscope, orbiscope_sim_openvr and
# orbiscope_sim_oculus targets built. Run it again whenever the sample scene or the program's look
# changes, look at every picture, and commit them: the build embeds the files as they are.
set -u
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
PART="${2:-viewer}"
case "$PART" in viewer|vr|all) ;; *) echo "unknown part $PART: viewer, vr or all" >&2; exit 2 ;; esac
EXE="$BUILD/Exe/Orbiscope"
SAMPLE="$BUILD/tools/sample/generated/OrbiscopeSample.Orbiscope"
OUT="$ROOT/Exe/resources/help"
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
# The first shown window whose name matches; waits up to 20 s, and says so when none comes.
win() {
  local w
  for _ in $(seq 40); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.5
  done
  echo "no window named $1" >&2
}
settle() { sleep "${1:-3}"; }
front() { W=$(win "$1"); xdotool windowmove --sync $W 20 20 >/dev/null 2>&1; xdotool windowactivate --sync $W >/dev/null 2>&1; sleep 0.5; }
close_exe() { kill $EPID 2>/dev/null; wait $EPID 2>/dev/null; }
scaled() { $IM "$1" -resize "$2" -strip "$3"; }
# A part of the screen: x y width height file.
region() { import -window root -crop "$3x$4+$1+$2" +repage "$5"; }
# A viewpoint file: eye, point looked at, up.
viewpoint() { printf '%s\n%s\n%s\n' "$1" "$2" "$3" > "$4"; }
# Where the view lies in the window (client coordinates) at this screen size and with these
# fonts: below the menu bar, right of the tabbed pane of Object View and Option. The sample asks
# for a view of 900 x 600; the window is that and the pane.
VIEW_X=306
VIEW_Y=20
check_layout() {
  local size; size=$(xwininfo -id "$W" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  [ "$size" = "1206x619" ] || echo "warning: the window is $size, not 1206x619: check VIEW_X, VIEW_Y and the crops" >&2
}
# View > Button, then the pointer into the top of the view, away from the buttons: the row
# stays while the pointer is in the top 128 pixels.
show_buttons() {
  xdotool key alt+v; sleep 0.5; xdotool key b; sleep 0.3
  xdotool mousemove --window "$W" $((VIEW_X + 640)) $((VIEW_Y + 60)); sleep 1.5
}
# The pointer out of the window: nothing shows the buttons.
pointer_away() { xdotool mousemove 1270 1015; sleep 1.5; }

viewer_pictures() {
  # 1: the window at start: the sample scene with its tree, and its buttons shown
  run_exe C; settle 4; front "OrbiscopeSample.Orbiscope"; check_layout
  show_buttons; import -frame -window $W $S/h1.png; close_exe
  scaled $S/h1.png 800x $OUT/Orbiscope_Help_1.png

  # 2: a scene opened from a file, as it opens: the tree pane filled, the buttons off.
  # 3: the toggle buttons at the top of the view, once View > Button shows them.
  # 6: the Object View pane with the scene's tree.
  run_exe C -OST $S/pump.Orbiscope; settle 4; front "pump.Orbiscope"; check_layout
  pointer_away; import -frame -window $W $S/h2.png
  show_buttons; import -window $W $S/h3-window.png; close_exe
  scaled $S/h2.png 800x $OUT/Orbiscope_Help_2.png
  $IM $S/h3-window.png -crop 600x190+$VIEW_X+$VIEW_Y +repage -strip $OUT/Orbiscope_Help_3.png
  $IM $S/h3-window.png -crop ${VIEW_X}x599+0+$VIEW_Y +repage -strip $OUT/Orbiscope_Help_6.png

  # 5: the View menu's Rotational Center submenu, English and Japanese side by side
  for loc in C ja_JP.UTF-8; do
    run_exe $loc -OST $S/pump.Orbiscope; settle; front "pump.Orbiscope"; pointer_away
    xdotool key alt+v; sleep 0.6; xdotool key Down Down Down; sleep 0.3; xdotool key Right; sleep 0.6
    region 20 20 470 250 $S/centre-$loc.png
    xdotool key Escape Escape; close_exe
  done
  $IM $S/centre-C.png $S/centre-ja_JP.UTF-8.png -background white -splice 12x0 +append -resize 900x\> -strip $OUT/Orbiscope_Help_5.png

  # 4: the scene turned (a viewpoint file beside a copy)
  cp $SAMPLE $S/turned.Orbiscope
  viewpoint "9 4 8" "0.8 -0.5 0" "0 1 0" $S/turned.Orbiscope_opt
  run_exe C -OST $S/turned.Orbiscope; settle 4; front "turned.Orbiscope"; pointer_away; import -frame -window $W $S/h4.png; close_exe
  scaled $S/h4.png 800x $OUT/Orbiscope_Help_4.png

  # 7: separator between the steps
  $IM -size 640x10 gradient:'#219ebc'-'#8ecae6' -strip $OUT/Orbiscope_Help_7.png
}

vr_pictures() {
  # A copy of the program with the runtimes beside it (the program loads them from its own
  # folder only) runs the OpenVR and Oculus paths: the window mirrors the eye images. Another
  # copy has no runtime beside it, whatever may lie beside the build's program. The headset
  # modes open the scene from the sample's own viewpoint for them.
  RUNTIMES="${RUNTIMES:-$BUILD/vr/sim}"
  mkdir -p $S/vr $S/plain
  cp $EXE $S/vr/Orbiscope; cp "$RUNTIMES/libopenvr_api.so" "$RUNTIMES/libOVRRT64_1.so" $S/vr/
  cp $EXE $S/plain/Orbiscope
  run_vr() { local loc=$1; shift; LC_ALL=$loc $S/vr/Orbiscope "$@" >"$S/exe.log" 2>&1 & EPID=$!; }
  run_plain() { local loc=$1; shift; LC_ALL=$loc $S/plain/Orbiscope "$@" >"$S/exe.log" 2>&1 & EPID=$!; }
  cp "$SAMPLE" $S/headset.Orbiscope; cp "${SAMPLE}_opt" $S/headset.Orbiscope_opt

  run_vr C /htc /ost $S/headset.Orbiscope; settle 4; front "headset.Orbiscope"; import -frame -window $W $S/v1.png; close_exe
  scaled $S/v1.png 640x $OUT/Orbiscope_Help2_1.png
  run_vr C /oculus /ost $S/headset.Orbiscope; settle 4; front "headset.Orbiscope"; import -frame -window $W $S/v2.png; close_exe
  scaled $S/v2.png 640x $OUT/Orbiscope_Help2_2.png
  run_vr C /htc /width 640 /height 360 /ost $S/headset.Orbiscope; settle 4; front "headset.Orbiscope"; import -frame -window $W $S/v7.png; close_exe
  scaled $S/v7.png 480x $OUT/Orbiscope_Help2_7.png
  run_vr C /htc /camera /width 480 /height 270 /ost $S/headset.Orbiscope; settle 4; front "headset.Orbiscope"; import -frame -window $W $S/v9.png; close_exe
  scaled $S/v9.png 360x $OUT/Orbiscope_Help2_9.png

  for lang in E J; do
    loc=C; [ $lang = J ] && loc=ja_JP.UTF-8
    # 3: the box when the runtime library is missing
    run_plain $loc /htc /ost $S/pump.Orbiscope; settle 2; B=$(win '^Orbiscope$')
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
    run_exe $loc $S/pump.Orbiscope; settle 2; B=$(win '^Orbiscope$')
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
    import -window $W $S/o$i.png; close_exe
    frames+=($S/o$i.png)
  done
  $IM -delay 40 -loop 0 "${frames[@]}" -crop 560x600+306+20 +repage -resize 280x +dither -colors 96 $OUT/Orbiscope_Help2_13.gif
}

cp "$SAMPLE" $S/pump.Orbiscope
start_x
case "$PART" in
  viewer) viewer_pictures ;;
  vr) vr_pictures ;;
  all) viewer_pictures; vr_pictures ;;
esac
stop_x
