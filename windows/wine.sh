#!/usr/bin/env bash
# wine.sh: runs the Windows checks under Wine with a prefix of the build's
# own, so that a run depends on nothing in $HOME.
#
#   wine.sh start PREFIX             create the prefix if needed, start wineserver
#   wine.sh run PREFIX EXE ARGS...   run EXE, exit with its status
#   wine.sh stop PREFIX              end wineserver and every Wine process
set -euo pipefail
command=${1:?usage: wine.sh start|run|stop PREFIX [EXE ARGS...]}
prefix=${2:?usage: wine.sh start|run|stop PREFIX [EXE ARGS...]}
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all
# no Mono or Gecko: nothing to download or ask about on a headless machine
export WINEDLLOVERRIDES="mscoree,mshtml="

case $command in
start)
    mkdir -p "$prefix"
    # A server left by an earlier run goes first, with all it started.
    wineserver -k </dev/null >>"$prefix.log" 2>&1 || true
    wineserver -w </dev/null >>"$prefix.log" 2>&1 || true
    # wineserver forks into the background; with its output on a file it
    # holds nothing of the calling step open.
    wineserver -p </dev/null >>"$prefix.log" 2>&1
    # wineboot creates the prefix on the first start, and on every start
    # brings up Wine's service processes. They outlive the program that
    # starts them: started here, they hold the log open, not a check's output.
    wine wineboot.exe --init </dev/null >>"$prefix.log" 2>&1
    echo "wine $(wine --version) ready, prefix $prefix"
    ;;
run)
    exec wine "$@"
    ;;
stop)
    wineserver -k </dev/null >>"$prefix.log" 2>&1 || true  # none running is fine
    wineserver -w </dev/null >>"$prefix.log" 2>&1 || true
    ;;
*)
    echo "wine.sh: unknown command $command" >&2
    exit 64
    ;;
esac
