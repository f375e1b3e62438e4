# SPDX-License-Identifier: MIT
# Every tracked source, header, CMake file and script names its licence in
# its first lines (tools/spdx.py add puts the line where it is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 tools/spdx.py check
