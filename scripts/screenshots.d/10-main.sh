#!/usr/bin/env bash
# The main window: idle with the demo project, during a demo harvest
# (downloads running, progress cells drawn), done, and the tray menu.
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
main_close_window

# The tray menu (Xvfb has no tray: the window pops the menu up itself).
TRAWLEX_POPUP_MENU=mnuTray main_run_window
sleep 1
shot main-tray-menu
main_close_window
