/* SPDX-License-Identifier: MIT */
/* The allocator of the WebAssembly module for JavaScript (detmath.mjs): its
 * arrays, and the C runtime's own few blocks (the environment it reads when
 * it chooses the kernel set), in the module's own memory. Everything else
 * the module exports is the linalg library's public functions, unchanged.
 *
 * It takes the place of the C library's general-purpose malloc, which is
 * larger than the whole linalg library's vector and matrix kernels: the
 * module only ever holds a few arrays that live long, and a simple
 * first-fit list with coalescing serves them.
 *
 * The heap runs from the end of the module's data and stack (__heap_base)
 * to the end of its memory, which grows when a request does not fit. It is
 * a row of blocks, each a 16-byte header and a payload, all multiples of 16
 * bytes, so that every payload is aligned to 16. A header holds the block's
 * size and its neighbour's before it (so that a freed block can merge with
 * both neighbours), and, while the block is free, the links of the list of
 * free blocks. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct block {
    uint32_t size;   /* the whole block's bytes, header included; low bit: free */
    uint32_t before; /* the size of the block before it; 0 for the first */
    struct block* next_free;
    struct block* previous_free;
};

enum {
    header_bytes = sizeof(struct block),
    free_bit = 1,
    page_bytes = 65536,
};

/* The largest size asked for: more than a 32-bit memory can give beside the
 * module's data, small enough that its rounding cannot overflow. */
static const size_t largest_request = 0xFFFFFF00U;

/* The header keeps payloads aligned to 16 (C99 has no static assertion). */
typedef char header_is_16_bytes[sizeof(struct block) == 16 ? 1 : -1];

/* Where the linker ends the data and the stack: its name, reserved. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
extern unsigned char __heap_base;

static struct block* heap_begin; /* null until the first request */
static struct block* heap_end;   /* the end of the last block */
static struct block* free_list;

static uint32_t size_of(const struct block* b) { return b->size & ~(uint32_t)free_bit; }
static int is_free(const struct block* b) { return (b->size & free_bit) != 0; }
static struct block* after(struct block* b) { return (struct block*)((char*)b + size_of(b)); }
static struct block* before(struct block* b) { return (struct block*)((char*)b - b->before); }

static void unlink_free(struct block* b) {
    if (b->previous_free != NULL) {
        b->previous_free->next_free = b->next_free;
    } else {
        free_list = b->next_free;
    }
    if (b->next_free != NULL) {
        b->next_free->previous_free = b->previous_free;
    }
    b->size &= ~(uint32_t)free_bit;
}

static void link_free(struct block* b) {
    b->size |= free_bit;
    b->previous_free = NULL;
    b->next_free = free_list;
    if (free_list != NULL) {
        free_list->previous_free = b;
    }
    free_list = b;
}

/* Sets b's size, and the record of it in the block after it. */
static void resize(struct block* b, uint32_t size) {
    b->size = size | (b->size & free_bit);
    struct block* next = after(b);
    if (next != heap_end) {
        next->before = size;
    }
}

/* The block that ends the heap (which is not empty). */
static struct block* last_block(void) {
    struct block* b = heap_begin;
    while (after(b) != heap_end) {
        b = after(b);
    }
    return b;
}

/* Merges free b with its free neighbours, and lists the result as free. */
static void release(struct block* b) {
    struct block* next = after(b);
    if (next != heap_end && is_free(next)) {
        unlink_free(next);
        resize(b, size_of(b) + size_of(next));
    }
    if (b->before != 0 && is_free(before(b))) {
        struct block* previous = before(b);
        unlink_free(previous);
        resize(previous, size_of(previous) + size_of(b));
        b = previous;
    }
    link_free(b);
}

/* Grows the memory so that a block of size bytes fits at the heap's end,
 * and makes all that the heap gains one free block at its end, merged with
 * the free last block: only what that block lacks is asked for. Fails with
 * 0. */
static int grow(uint32_t size) {
    if (heap_begin == NULL) {
        heap_begin = (struct block*)(&__heap_base + (16U - (uintptr_t)&__heap_base % 16U) % 16U);
        heap_end = heap_begin;
    }
    struct block* last = heap_end == heap_begin ? NULL : last_block();
    uint32_t lacking = size;
    if (last != NULL && is_free(last)) {
        /* It is smaller than size, or the request would have taken it. */
        lacking = size - size_of(last);
    }
    /* A 32-bit address reaches 16 bytes short of 4 GiB, as the heap ends. */
    const uint64_t address_end = 0xFFFFFFF0U;
    uint64_t memory_end = (uint64_t)__builtin_wasm_memory_size(0) * page_bytes;
    uint64_t wanted = (uint64_t)(uintptr_t)heap_end + lacking;
    if (wanted > address_end) {
        return 0;
    }
    if (wanted > memory_end) {
        size_t pages = (size_t)((wanted - memory_end + page_bytes - 1) / page_bytes);
        if (__builtin_wasm_memory_grow(0, pages) == SIZE_MAX) {
            return 0;
        }
        memory_end += (uint64_t)pages * page_bytes;
    }
    if (memory_end > address_end) {
        memory_end = address_end;
    }
    struct block* b = heap_end;
    b->size = (uint32_t)((memory_end - (uintptr_t)heap_end) & ~(uint64_t)15U);
    b->before = last == NULL ? 0 : size_of(last);
    heap_end = after(b);
    release(b);
    return 1;
}

static void* allocate(size_t bytes) {
    if (bytes > largest_request) {
        return NULL;
    }
    uint32_t size = ((uint32_t)bytes + header_bytes + 15U) & ~15U;
    for (;;) {
        for (struct block* b = free_list; b != NULL; b = b->next_free) {
            if (size_of(b) >= size) {
                unlink_free(b);
                uint32_t rest = size_of(b) - size;
                if (rest >= 2 * header_bytes) {
                    resize(b, size);
                    struct block* tail = after(b);
                    tail->size = 0;
                    tail->before = size;
                    resize(tail, rest);
                    link_free(tail);
                }
                return b + 1;
            }
        }
        if (!grow(size)) {
            return NULL;
        }
    }
}

/* The C library's functions. (Their header names the parameters with
 * reserved identifiers.) */
/* NOLINTBEGIN(readability-inconsistent-declaration-parameter-name) */
void* malloc(size_t bytes) { return allocate(bytes); }

void free(void* payload) {
    if (payload != NULL) {
        release((struct block*)payload - 1);
    }
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        return NULL;
    }
    void* payload = allocate(count * size);
    if (payload != NULL) {
        memset(payload, 0, count * size);
    }
    return payload;
}

void* realloc(void* payload, size_t bytes) {
    if (payload == NULL) {
        return allocate(bytes);
    }
    struct block* b = (struct block*)payload - 1;
    size_t capacity = size_of(b) - header_bytes;
    if (bytes <= capacity) {
        return payload;
    }
    void* moved = allocate(bytes);
    if (moved != NULL) {
        memcpy(moved, payload, capacity);
        free(payload);
    }
    return moved;
}

/* NOLINTEND(readability-inconsistent-declaration-parameter-name) */

/* At least bytes bytes, aligned to 16, or null: also for a size of zero,
 * which no array needs. JavaScript passes sizes up to 4 GiB - 1 and reads
 * the address back as unsigned (a block may lie above 2 GiB). */
__attribute__((export_name("detmath_alloc"))) void* detmath_alloc(size_t bytes) {
    if (bytes == 0) {
        return NULL;
    }
    return allocate(bytes);
}

__attribute__((export_name("detmath_free"))) void detmath_free(void* block) { free(block); }
