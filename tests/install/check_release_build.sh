#!/usr/bin/env bash
# Configures the release preset afresh in FOLDER as on a machine without
# GoogleTest, Google Benchmark or Qt's test library, and builds the program:
# a release needs none of them.
# usage: check_release_build.sh SOURCE_FOLDER FOLDER
set -euo pipefail
source="$1" folder="$2"
# --fresh forgets the cache of an earlier run but keeps its objects.
cmake -S "$source" --preset release -B "$folder" --fresh \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
cmake --build "$folder" --target vantorel4
[ -x "$folder/pages/vantorel4" ] || { echo "the release build made no program"; exit 1; }
