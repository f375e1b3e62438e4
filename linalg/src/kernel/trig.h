// SPDX-License-Identifier: MIT
// What an instruction-set file takes from the trig family, through the
// kernel layer: the constants and tables of the fast path, for its
// Doubles type (trig/fast.h); the scalar bodies, for the scalar trig
// functions compiled in its own encoding (trig/scalar.h); and the
// declarations of the scalar functions that exist (trig/functions.h).
#pragma once

#include "trig/fast.h"
#include "trig/functions.h"
#include "trig/scalar.h"
