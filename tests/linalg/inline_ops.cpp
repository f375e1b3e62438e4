// SPDX-License-Identifier: MIT
// The same table compiled as C++: the inline forms must hold there too.
#include "inline_ops.c"  // NOLINT(bugprone-suspicious-include)
