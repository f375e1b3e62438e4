// SPDX-License-Identifier: MIT
// The table of an instruction set whose every operation is one of the
// bodies: those of kernel/vector_bodies.h over Ops, the geometry bodies of
// kernel/geometry_bodies.h over GeometryOps (Ops unless a set says otherwise), and
// the trig arrays of trig/array_bodies.h over Ops::Doubles, and the mathf
// arrays' element-by-element loops (mathf/functions.h), which a set with
// lanes of doubles replaces by its own forms.
#pragma once

#include "kernel/arithmetic_bodies.h"
#include "kernel/geometry_bodies.h"
#include "kernel/table.h"
#include "kernel/vector_bodies.h"
#include "mathf/functions.h"

namespace detmath {

// Each family's form for an instruction set (kernel/operations.h).
#define DETMATH_FORM_vector(member) member<Ops>
#define DETMATH_FORM_geometry(member) member<GeometryOps>
#define DETMATH_FORM_trig_array(member) trig::member<typename Ops::Doubles>
#define DETMATH_FORM_trig_scalar(member) trig::member
#define DETMATH_FORM_mathf_array(member) mathf::member
#define DETMATH_TABLE_ENTRY(member, entry_point, family) .member = DETMATH_FORM_##family(member),

template <typename Ops, typename GeometryOps = Ops>
constexpr KernelTable table_for(const char* name, bool (*supported)()) {
    return {.name = name, .supported = supported, DETMATH_KERNEL_OPERATIONS(DETMATH_TABLE_ENTRY)};
}

#undef DETMATH_TABLE_ENTRY
#undef DETMATH_FORM_vector
#undef DETMATH_FORM_geometry
#undef DETMATH_FORM_trig_array
#undef DETMATH_FORM_trig_scalar
#undef DETMATH_FORM_mathf_array

}  // namespace detmath
