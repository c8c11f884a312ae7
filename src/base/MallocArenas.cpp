#include "base/MallocArenas.h"

#include <malloc.h>

#include "base/Log.h"

VELTO_LOG_MODULE("proc");

void UseOneMallocArena() {
    if (mallopt(M_ARENA_MAX, 1) == 0) {
        VLOG_ERR("The allocator kept its heaps for each thread\n");
    }
}
