// SPDX-License-Identifier: MIT
// The SDL-named functions, looked up by name in this executable's dynamic
// symbol table (it is linked the way the demonstration is) and called there.
#include "demo.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

template <typename Function>
Function find_exported(const char* name) {
#if defined(_WIN32)
    // The executable's own export table. FARPROC goes through the generic
    // function pointer type, which converts to any other without a warning.
    auto* symbol = reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA(nullptr), name));
#else
    void* symbol = dlsym(RTLD_DEFAULT, name);
#endif
    return reinterpret_cast<Function>(symbol);
}

TEST(SdlMutex, ExportedAndDoNothing) {
    auto create = find_exported<SDL_mutex* (*)()>("SDL_CreateMutex");
    auto destroy = find_exported<void (*)(SDL_mutex*)>("SDL_DestroyMutex");
    auto lock = find_exported<int (*)(SDL_mutex*)>("SDL_mutexP");
    auto unlock = find_exported<int (*)(SDL_mutex*)>("SDL_mutexV");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(unlock, nullptr);

    EXPECT_EQ(create(), nullptr);
    int unrelated = 0;
    auto* any_handle = reinterpret_cast<SDL_mutex*>(&unrelated);  // never dereferenced
    for (SDL_mutex* handle : {static_cast<SDL_mutex*>(nullptr), any_handle}) {
        EXPECT_EQ(lock(handle), 0);
        EXPECT_EQ(unlock(handle), 0);
        destroy(handle);
    }
    EXPECT_EQ(unrelated, 0);
}

}  // namespace
