// In a program of its own: the limit counts only in a process whose other threads have not allocated yet.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/MallocArenas.h"

namespace {

// Small enough to come from a heap, not from a mapping of its own.
constexpr size_t kBlock = 1024;

struct Free {
    void operator()(void* block) const { free(block); }
};

// How many heaps the allocator keeps, as its own report lists them.
size_t Heaps() {
    char* text = nullptr;
    size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    if (report == nullptr) {
        return 0;
    }
    malloc_info(0, report);
    fclose(report);
    const std::string info(text, length);
    free(text);
    size_t heaps = 0;
    for (size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) {
        ++heaps;
    }
    return heaps;
}

TEST(MallocArenas, ThreadsAllocateFromTheOneHeapOfTheMainThread) {
    UseOneMallocArena();
    std::unique_ptr<void, Free> first(malloc(kBlock));
    // Each thread holds its block while the next allocates, so that none could take a heap another left.
    std::unique_ptr<void, Free> others[2];
    for (auto& block : others) {
        std::thread([&block] { block.reset(malloc(kBlock)); }).join();
    }
    EXPECT_EQ(Heaps(), 1u);
}

}  // namespace
