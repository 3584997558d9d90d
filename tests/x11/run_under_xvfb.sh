#!/usr/bin/env bash
# Runs a command on a fresh Xvfb screen of 1280 x 1024 pixels at 96 dots per inch.
# xvfb-run -a takes the first free display number from its start number on, but two runs that
# start at the same moment can both pick the same one; starting each run from a random number
# keeps concurrent runs (both builds, other checkouts) apart. -noreset: without it the server
# resets whenever its last client leaves, and a client connecting just then is refused.
set -euo pipefail
exec xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset" "$@"
