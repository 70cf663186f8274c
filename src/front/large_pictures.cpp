#include "front/large_pictures.h"

#include <SDL.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace front {
namespace {

constexpr std::size_t large_page = std::size_t{2} << 20;
// A quarter-size screen and up: smaller blocks stay where malloc puts them.
constexpr std::size_t large_block = std::size_t{1} << 20;

void* large_malloc(std::size_t size)
{
    if (size < large_block)
        return std::malloc(size);
    const std::size_t rounded = (size + large_page - 1) / large_page * large_page;
    void* block = std::aligned_alloc(large_page, rounded);
    // Only a hint: without large pages the block is ordinary memory.
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void* large_calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return nullptr;
    const std::size_t total = count * size;
    if (total < large_block)
        return std::calloc(count, size);
    void* block = large_malloc(total);
    if (block)
        std::memset(block, 0, total);
    return block;
}

// Blocks from either path are the C library's own: realloc and free take both.
void* large_realloc(void* block, std::size_t size) { return std::realloc(block, size); }
void large_free(void* block) { std::free(block); }

} // namespace

bool use_large_pages_for_pictures()
{
    if (SDL_GetNumAllocations() != 0)
        return false;
    return SDL_SetMemoryFunctions(large_malloc, large_calloc, large_realloc, large_free) == 0;
}

} // namespace front
