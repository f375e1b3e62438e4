/* SPDX-License-Identifier: MIT */
// The public entry points and the oracle in the shape of a kernel table, so
// that one test or fuzz case can run through any path or the model alike.
#pragma once

#include <detmath/linalg.h>
#include <detmath/mathf.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "oracle.h"

#include <cctype>
#include <string>
#include <vector>

namespace tables {

inline bool always_supported() { return true; }

// Whatever the dispatcher installed, reached the way a caller reaches it.
#define TABLES_PUBLIC_ENTRY(member, entry_point, family) .member = (entry_point),
inline constexpr detmath::KernelTable public_api = {.name = "public",
                                                    .supported = always_supported,
                                                    DETMATH_KERNEL_OPERATIONS(TABLES_PUBLIC_ENTRY)};
#undef TABLES_PUBLIC_ENTRY

// The trig and mathf functions have no entries here: they are checked
// against the correctly rounded scalar functions instead (trig_test.cpp,
// mathf_test.cpp, trig_check).
#define TABLES_ORACLE_FORM_vector(member) oracle::member
#define TABLES_ORACLE_FORM_geometry(member) oracle::member
#define TABLES_ORACLE_FORM_trig_array(member) nullptr
#define TABLES_ORACLE_FORM_trig_scalar(member) nullptr
#define TABLES_ORACLE_FORM_mathf_array(member) nullptr
#define TABLES_ORACLE_ENTRY(member, entry_point, family) \
    .member = TABLES_ORACLE_FORM_##family(member),
inline constexpr detmath::KernelTable oracle = {.name = "oracle",
                                                .supported = always_supported,
                                                DETMATH_KERNEL_OPERATIONS(TABLES_ORACLE_ENTRY)};
#undef TABLES_ORACLE_ENTRY
#undef TABLES_ORACLE_FORM_vector
#undef TABLES_ORACLE_FORM_geometry
#undef TABLES_ORACLE_FORM_trig_array
#undef TABLES_ORACLE_FORM_trig_scalar
#undef TABLES_ORACLE_FORM_mathf_array

// Every compiled kernel table, narrowest first, and then the public
// functions: the paths a test runs through.
inline std::vector<const detmath::KernelTable*> every_path() {
    std::vector<const detmath::KernelTable*> paths(detmath::kernel_tables().begin(),
                                                   detmath::kernel_tables().end());
    paths.push_back(&public_api);
    return paths;
}

// A table's name as a GoogleTest parameter name, which may hold only
// letters, digits and underscores: "wasm-simd128" gives "wasm_simd128".
inline std::string test_name(const detmath::KernelTable* table) {
    std::string name = table->name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

template <typename ParamInfo>
std::string test_name_of(const ParamInfo& info) {
    return test_name(info.param);
}

}  // namespace tables
