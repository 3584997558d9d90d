#!/usr/bin/env bash
# The windows suite's own wine prefix: `create DIR` makes it afresh (wineboot; about ten
# seconds) with the panel's two faces mapped to the stand-ins the Qt window uses, and with
# windows that wine frames itself, so that the title bar is Windows' own (drag, close box);
# `remove DIR` stops its wineserver and deletes it.
set -euo pipefail
action=$1 prefix=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $action in
  create)
    if [[ -d $prefix ]]; then wineserver -k 2>/dev/null || true; rm -rf "$prefix"; fi
    start=$SECONDS
    wineboot --init >/dev/null 2>&1
    # 宋体 and 华文行楷 are not in Debian: AR PL SungtiL GB (fonts-arphic-gbsn00lp) and AR PL
    # KaitiM GB (fonts-arphic-gkai00mp) have their proportions (ui/fonts.h).
    substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    wine reg add "$substitutes" /v 宋体 /d "AR PL SungtiL GB" /f >/dev/null 2>&1
    wine reg add "$substitutes" /v 华文行楷 /d "AR PL KaitiM GB" /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    echo "wine prefix made in $((SECONDS - start)) s: $prefix"
    ;;
  remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: wine_prefix.sh create|remove DIR" >&2
    exit 2
    ;;
esac
