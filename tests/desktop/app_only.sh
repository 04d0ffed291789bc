#!/bin/sh
# The tree configures with VIGIL_APP_ONLY (as a phone build does): the app and its device
# libraries are there, the simulator, the tests and the benchmarks are not.
# Usage: app_only.sh CMAKE SOURCE_DIR WORK_DIR
set -eu
cmake=$1 source=$2 work=$3
rm -rf "$work"
"$cmake" -S "$source" -B "$work" -G Ninja -DVIGIL_APP_ONLY=ON >"$work.log" 2>&1 || {
    cat "$work.log"; exit 1; }
targets=$("$cmake" --build "$work" --target help)
for wanted in vigil: vigil_camera: vigil_keychain: vigil_qrfinder:; do
    printf '%s\n' "$targets" | grep -q "^$wanted" || { echo "app-only: no target ${wanted%:}"; exit 1; }
done
for unwanted in vigil-sim: tst_shell: panel_bench: fuzz_frame_replay:; do
    if printf '%s\n' "$targets" | grep -q "^$unwanted"; then
        echo "app-only: ${unwanted%:} is built too"; exit 1
    fi
done
# Nothing of the test build is asked for: no test is registered.
[ ! -s "$work/CTestTestfile.cmake" ] || ! grep -q add_test "$work/CTestTestfile.cmake" || {
    echo "app-only: tests registered"; exit 1; }
rm -rf "$work" "$work.log"
echo "app-only: configures the app alone"
