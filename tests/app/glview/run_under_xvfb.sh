#!/usr/bin/env bash
# Runs a GL test program under a virtual X display: run_under_xvfb.sh work-dir name program [arguments]
# An authority file of our own keeps xvfb-run from failing on its temporary folder after the run.
set -u
work=$1
name=$2
shift 2
mkdir -p "$work"
exec xvfb-run -a -f "$work/$name.xauthority" -s "-screen 0 1920x1080x24" "$@"
