#!/usr/bin/env bash
# The main program's dialogs, each opened by its action over a window that
# holds the demo project (with its downloads, for the item dialogs).
set -euo pipefail
source "$ROOT/scripts/screenshots.d/main.inc"

main_start_app
main_start_shop 200k

# A finished demo run first: the project then lists the manuals.
main_run_window
main_key F5
main_wait_downloads 150
sleep 1
main_close_window

# main_shot_dialog ACTION PICTURE TITLE [KEYS...]: the dialog the action
# opens (after these keys).
main_shot_dialog() {
  TRAWLEX_TRIGGER_ACTION="$1" main_run_window
  local wid
  wid="$(timeout 10 xdotool search --sync --name "^$3\$" | head -n1)" || true
  sleep 0.7
  if [ $# -gt 3 ] && [ -n "$wid" ]; then
    xdotool key --window "$wid" "${@:4}"
    sleep 0.5
  fi
  shot "$2" --window "$3"
  # A modal dialog holds the window open: end it hard (nothing to keep).
  kill -KILL "$MAIN_WINDOW_PID" 2>/dev/null || true
  wait "$MAIN_WINDOW_PID" 2>/dev/null || true
}

main_shot_dialog actOptions dialog-options "Options"
main_shot_dialog actOptions dialog-options-download "Options" ctrl+Tab
main_shot_dialog actOptions dialog-options-hotkey "Options" ctrl+Tab ctrl+Tab ctrl+Tab
main_shot_dialog actProjectProperties dialog-project-properties "Properties"
main_shot_dialog actItemProperties dialog-item-properties "Properties"
main_shot_dialog actAddUrls dialog-add-urls "Add URLs"
main_shot_dialog actReplace dialog-replace "Replace"
main_shot_dialog actSchedule dialog-schedule "Schedule"
# An empty proxy list shows its line format.
main_shot_dialog actProxyList dialog-proxy-list-empty "Proxy List"
# Lists as a user who has filled them sees them.
printf '127.0.0.1:8118\n10.0.0.5:3128\nsocks5://127.0.0.1:1080\n' >"$MAIN_APP/ProxyList.txt"
printf '"www.example.com","-1","reader","secret","0"\r\n"files.example.org","-1","me","secret","0"\r\n' >"$MAIN_APP/SiteList.csv"
chmod 600 "$MAIN_APP/ProxyList.txt" "$MAIN_APP/SiteList.csv"
main_shot_dialog actProxyList dialog-proxy-list "Proxy List"
main_shot_dialog actSiteLogin dialog-site-login "Site Login"
main_shot_dialog actAbout dialog-about "About"

# The update notice: a newer version known from the settings.
if grep -q '^CheckUpdate=' "$MAIN_APP/settings.ini"; then
  sed -i 's/^CheckUpdate=.*/CheckUpdate=1/' "$MAIN_APP/settings.ini"
else
  sed -i 's/^\[Default\]$/[Default]\nCheckUpdate=1/' "$MAIN_APP/settings.ini"
fi
cat >>"$MAIN_APP/settings.ini" <<INI
[Update]
Version=999999
VerStr=99.0
Info=Faster downloads|Fixes in the rule editor
Url=http://127.0.0.1/update.zip
INI
main_shot_dialog none dialog-update-notice "A new version is available"
