// Linked into a copy of nametables-list for the tests: operator new fails (std::bad_alloc)
// once the bytes it holds would pass NAMETABLES_TEST_NEW_LIMIT, so that a test can run the
// lister out of memory, or show that a run stays within a bound, under the sanitizers too
// (whose allocator cannot start under "ulimit -v"). At exit the most bytes held at once
// are written to the file NAMETABLES_TEST_NEW_PEAK names, when set.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Each block starts with its size, on a boundary that keeps the block aligned.
constexpr std::size_t Header = alignof(std::max_align_t);

// Read-ahead threads allocate too: a bound passed by a few bytes when two race is still a
// bound.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

std::size_t Limit() {
    static const std::size_t limit = [] {
        const char* text = std::getenv("NAMETABLES_TEST_NEW_LIMIT");
        return text ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : ~std::size_t{0};
    }();
    return limit;
}

void WritePeak() {
    const char* path = std::getenv("NAMETABLES_TEST_NEW_PEAK");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%zu\n", peak.load());
        std::fclose(file);
    }
}

void* Allocate(std::size_t size) noexcept {
    static const bool registered = std::atexit(WritePeak) == 0;
    (void)registered;
    if (size > Limit() || held > Limit() - size) return nullptr;
    void* block = std::malloc(size + Header);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = held += size;
    std::size_t before = peak.load();
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
    return static_cast<char*>(block) + Header;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - Header;
    held -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* pointer = Allocate(size)) return pointer;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
