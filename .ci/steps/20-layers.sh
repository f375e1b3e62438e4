# SPDX-License-Identifier: MIT
# The layering rule that the folders of linalg/src show: an instruction-set
# file (isa/) includes only the kernel layer's and the platform's headers,
# and its own folder's; whatever it needs of the function families reaches
# it through a kernel/ header. System and public headers (<...>) are free.
set -euo pipefail
cd "$(dirname "$0")/../.."

if bad=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' linalg/src/isa/* |
    grep -v -E '#[[:space:]]*include[[:space:]]*"(kernel|platform|isa)/[^"]*"'); then
    echo "isa/ files may include only kernel/, platform/ and isa/ headers:"
    echo "$bad"
    exit 1
fi
echo "isa/ includes only kernel/, platform/ and isa/ headers"
