// SPDX-License-Identifier: MIT
// What an instruction-set file takes from the mathf family, through the
// kernel layer: the lanes' forms of the exponentials, logarithms and
// powers, for its operations type (mathf/array_bodies.h), with the fast
// paths' constants and the tables they read (mathf/fast.h,
// mathf/tables.gen.h); and the declarations of the scalar functions that
// its undecided lanes call (mathf/functions.h). Only templates on an
// operations type come this way: each instruction set's copies are its own.
#pragma once

#include "mathf/array_bodies.h"
#include "mathf/fast.h"
#include "mathf/functions.h"
#include "mathf/tables.gen.h"
