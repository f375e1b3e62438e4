/* SPDX-License-Identifier: MIT */
/* The parent project's own library, which uses detmath in its interface. */
#ifndef PARENT_ROTATE_H
#define PARENT_ROTATE_H

#include <detmath/linalg.h>

/* v turned a quarter turn about z. */
Vector rotate_quarter_z(Vector v);

#endif
