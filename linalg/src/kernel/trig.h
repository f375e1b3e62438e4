// SPDX-License-Identifier: MIT
// What an instruction-set file takes from the trig family, through the
// kernel layer: the fast reduction, evaluation and rounding test, for its
// Doubles type (trig/reduction.h, trig/fast.h, trig/rounding.h) and the
// tables they read; the scalar bodies, for the scalar trig functions
// compiled in its own encoding (trig/scalar.h); and the declarations of
// the scalar functions that exist (trig/functions.h). Only templates on an
// operations type come this way: each instruction set's copies are its own.
#pragma once

#include "trig/fast.h"
#include "trig/functions.h"
#include "trig/reduction.h"
#include "trig/rounding.h"
#include "trig/scalar.h"
#include "trig/tables.gen.h"
