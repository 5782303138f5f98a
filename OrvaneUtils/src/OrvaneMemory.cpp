/*
 * Forwards each call to the C library's allocator, whose rules for null pointers, zero sizes and
 * failure therefore apply unchanged.
 */
#include "OrvaneMemory.h"

#include <cstdlib>

void* EngineAlloc(size_t size, const char*, int) { return std::malloc(size); }

void* EngineCalloc(size_t count, size_t size, const char*, int) { return std::calloc(count, size); }

void* EngineRealloc(void* pointer, size_t size, const char*, int) { return std::realloc(pointer, size); }

void EngineFree(void* pointer, const char*, int) { std::free(pointer); }
