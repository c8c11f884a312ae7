// In a program of its own: the limit counts only in a process whose other threads have not allocated yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "base/MallocArenas.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTO_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Small enough to come from a heap, not from a mapping of its own.
constexpr size_t kBlock = 1024;

// The range of the main thread's heap, the "[heap]" line of the process's mappings.
std::pair<uintptr_t, uintptr_t> MainHeap() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.size() > 6 && line.compare(line.size() - 6, 6, "[heap]") == 0) {
            uintptr_t start = 0, end = 0;
            sscanf(line.c_str(), "%lx-%lx", &start, &end);
            return {start, end};
        }
    }
    return {0, 0};
}

struct Free {
    void operator()(void* block) const { free(block); }
};

TEST(MallocArenas, AThreadAllocatesFromTheHeapOfTheMainThread) {
#ifdef VELTO_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has no heaps for each thread";
#endif
    UseOneMallocArena();
    std::unique_ptr<void, Free> first(malloc(kBlock));
    std::unique_ptr<void, Free> others[2];
    for (auto& block : others) {
        std::thread([&block] { block.reset(malloc(kBlock)); }).join();
    }
    const auto [start, end] = MainHeap();
    ASSERT_NE(start, 0u);
    for (const auto& block : {std::cref(first), std::cref(others[0]), std::cref(others[1])}) {
        const auto at = reinterpret_cast<uintptr_t>(block.get().get());
        EXPECT_TRUE(at >= start && at < end) << std::hex << at << " outside " << start << "-" << end;
    }
}

}  // namespace
