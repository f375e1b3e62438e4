# SPDX-License-Identifier: MIT
# The portable scalar build, clang, and shared libraries, each with the
# whole test suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --workflow --preset test-scalar
cmake --workflow --preset test-clang
cmake --workflow --preset test-shared
