// SPDX-License-Identifier: MIT
// One call per item, as a program's own loop makes them: the header's
// inline forms, the library's functions linked statically and from the
// shared library, and GLM's and cglm's inline code, over 4096 items
// (`transform_each/<library>/4096`) and as a chain of dependent calls
// (`transform_chain/...`); the same for matrix_multiply, and the array form
// on small groups against as many single calls (`transform_groups/...`);
// and the geometry operations with inline forms, one call per item
// (`dot3_each/...`, `quat_rotate_each/...`).
#pragma once

namespace bench {

void register_single_calls();

}  // namespace bench
