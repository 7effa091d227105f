#!/usr/bin/env bash
# Builds everything and runs all tests through CTest: the unit and program
# tests under AddressSanitizer and UndefinedBehaviorSanitizer (ORVEL_SANITIZE=0
# builds them plainly), the concurrency tests again under ThreadSanitizer,
# then a short run of every fuzz target from its seed corpus (clang).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
sanitize=${ORVEL_SANITIZE:-1}
[ "$sanitize" = 0 ] && san=OFF || san=ON

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_SANITIZE="$san"
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# Only the test programs of the threaded parts (label "concurrency") are
# built and run here; any race ThreadSanitizer reports fails its test
# (tests/common/TsanDefaults.cpp).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_TSAN=ON -DORVEL_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target orvel_concurrency_tests
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L concurrency

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DORVEL_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure
