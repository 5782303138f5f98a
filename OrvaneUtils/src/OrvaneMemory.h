// The allocation wrappers that every allocation of the engine and the game goes through. They carry
// the caller's file name and line, which nothing reads today.
#pragma once

#include <cstddef>

void* EngineAlloc(size_t size, const char* file, int line);
void* EngineCalloc(size_t count, size_t size, const char* file, int line);
void* EngineRealloc(void* pointer, size_t size, const char* file, int line);
void EngineFree(void* pointer, const char* file, int line);

#define ENGINE_ALLOC(size) EngineAlloc((size), __FILE__, __LINE__)
#define ENGINE_CALLOC(count, size) EngineCalloc((count), (size), __FILE__, __LINE__)
#define ENGINE_REALLOC(pointer, size) EngineRealloc((pointer), (size), __FILE__, __LINE__)
#define ENGINE_FREE(pointer) EngineFree((pointer), __FILE__, __LINE__)
