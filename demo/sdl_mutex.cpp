// SPDX-License-Identifier: MIT
// No-op mutex functions under the SDL 1.2 names, exported from the
// executable for code that looks them up there. This program has one thread,
// so there is nothing to lock.
#include "demo.h"

extern "C" {

SDL_mutex* SDL_CreateMutex(void) { return nullptr; }

void SDL_DestroyMutex(SDL_mutex* /*mutex*/) {}

int SDL_mutexP(SDL_mutex* /*mutex*/) { return 0; }

int SDL_mutexV(SDL_mutex* /*mutex*/) { return 0; }

}  // extern "C"
