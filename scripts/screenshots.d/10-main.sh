#!/usr/bin/env bash
# The main window: idle with the demo project, during a demo harvest
# (downloads running, progress cells drawn, speed and time left), done, the
# File menu by its accelerator, the hint after editing the start URLs of a
# run project, an output folder that cannot be made, and the tray menu.
set -euo pipefail
source "$ROOT/scripts/screenshots.d/main.inc"

main_start_app
main_start_shop 6k

main_run_window
shot main-idle --window Trawlex

main_key F5
# The manuals come in slowly: catch the list while they run.
main_wait_for_part 60
sleep 6
shot main-working --window Trawlex

main_wait_downloads 150
sleep 1.5
shot main-done --window Trawlex
# The product names in Results, the pages in the Data List.
xdotool mousemove --window "$MAIN_WID" 381 206 click 1
sleep 0.5
shot main-done-results --window Trawlex
xdotool mousemove --window "$MAIN_WID" 310 206 click 1
sleep 0.5
shot main-done-data-list --window Trawlex
xdotool mousemove --window "$MAIN_WID" 226 206 click 1
sleep 0.3

# Alt+F opens the File menu (its accelerators underlined).
main_key alt+f
sleep 0.8
shot main-file-menu
main_key Escape
sleep 0.3

# New start URLs, then Start: the window says what Start and Restart do.
xdotool mousemove --window "$MAIN_WID" 500 140 click 1
sleep 0.3
main_key ctrl+End Return
xdotool type --window "$MAIN_WID" "http://127.0.0.1:$MAIN_PORT/category/cups/index.html"
main_key F5
sleep 1.2
shot main-start-hint
main_key Return
sleep 0.5
main_key ctrl+Tab ctrl+Tab
main_close_window

# An output folder where a file is: the Error pane and a notice say so.
printf 'a file, not a folder' >"$MAIN_OUT/blocked"
python3 "$ROOT/scripts/demo-project.py" "$MAIN_APP/Blocked.trwx" "$MAIN_APP/Rules/Demo/Rules.ini" \
  "http://127.0.0.1:$MAIN_PORT/index.html" "$MAIN_OUT/blocked/sub"
MAIN_PROJECT="$MAIN_APP/Blocked.trwx" main_run_window
main_key F5
sleep 4
shot main-output-folder-error
kill -KILL "$MAIN_WINDOW_PID" 2>/dev/null || true
wait "$MAIN_WINDOW_PID" 2>/dev/null || true

# The tray menu (Xvfb has no tray: the window pops the menu up itself).
TRAWLEX_POPUP_MENU=mnuTray main_run_window
sleep 1
shot main-tray-menu
main_close_window
