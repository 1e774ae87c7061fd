#!/usr/bin/env bash
# The main job: the component, hosted as a script host would, drives the virtual scale. The
# component is the DLL that ships (make ship), unless BILANCO_DLL names another.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$BILANCO_ROOT"
export BILANCO_DLL=${BILANCO_DLL:-$BILANCO_ROOT/build/ship/Bilanco.dll}
trap bilanco_stop EXIT
bilanco_start_display
bilanco_prepare_prefix
wine build/win32/demo/demo.exe "$@"
