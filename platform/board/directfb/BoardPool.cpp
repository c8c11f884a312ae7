#include "BoardPool.h"

#include <cstring>

#include "mi/BoardLink.h"

namespace board {
namespace {

struct Allocation {
    uint32_t offset;  // within video memory
    uint32_t pitch;
    uint32_t size;
};

CoreDFB* g_core = nullptr;  // set once when the pool is made

int PoolDataSize() {
    return 0;
}
int AllocationDataSize() {
    return sizeof(Allocation);
}

DFBResult InitPool(CoreDFB* core, CoreSurfacePool*, void*, void*, void*, CoreSurfacePoolDescription* desc) {
    g_core = core;
    desc->caps = CoreSurfacePoolCapabilities(CSPCAPS_PHYSICAL | CSPCAPS_VIRTUAL);
    desc->access[CSAID_CPU] = CoreSurfaceAccessFlags(CSAF_READ | CSAF_WRITE | CSAF_SHARED);
    desc->access[CSAID_GPU] = CoreSurfaceAccessFlags(CSAF_READ | CSAF_WRITE);
    desc->access[CSAID_LAYER0] = CSAF_READ;
    desc->types = CoreSurfaceTypeFlags(CSTF_LAYER | CSTF_WINDOW | CSTF_CURSOR | CSTF_FONT | CSTF_SHARED |
                                       CSTF_EXTERNAL);
    desc->priority = CSPP_DEFAULT;
    desc->size = kVideoMemorySize;
    snprintf(desc->name, DFB_SURFACE_POOL_DESC_NAME_LENGTH, "Board video memory");
    return DFB_OK;
}

DFBResult DestroyPool(CoreSurfacePool*, void*, void*) {
    return DFB_OK;
}

DFBResult TestConfig(CoreSurfacePool*, void*, void*, CoreSurfaceBuffer*, const CoreSurfaceConfig*) {
    return DFB_OK;
}

DFBResult AllocateBuffer(CoreSurfacePool*, void*, void*, CoreSurfaceBuffer* buffer,
                         CoreSurfaceAllocation* allocation, void* data) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return DFB_NOVIDEOMEMORY;
    }
    int pitch = 0, length = 0;
    dfb_gfxcard_calc_buffer_size(static_cast<CoreGraphicsDevice*>(dfb_core_get_part(g_core, DFCP_GRAPHICS)),
                                 buffer, &pitch, &length);
    Request request{};
    request.op = Op::Allocate;
    request.a[0] = length;
    Reply reply{};
    if (!link->Call(request, &reply) || reply.status != 0) {
        return DFB_NOVIDEOMEMORY;
    }
    auto* a = static_cast<Allocation*>(data);
    *a = {uint32_t(reply.v[0]), uint32_t(pitch), uint32_t(length)};
    allocation->size = length;
    allocation->offset = a->offset;
    return DFB_OK;
}

DFBResult DeallocateBuffer(CoreSurfacePool*, void*, void*, CoreSurfaceBuffer*, CoreSurfaceAllocation*,
                           void* data) {
    BoardLink* link = BoardLink::Get();
    if (link != nullptr) {
        Request request{};
        request.op = Op::Release;
        request.a[0] = int32_t(static_cast<Allocation*>(data)->offset);
        Reply reply{};
        link->Call(request, &reply);
    }
    return DFB_OK;
}

DFBResult Lock(CoreSurfacePool*, void*, void*, CoreSurfaceAllocation*, void* data,
               CoreSurfaceBufferLock* lock) {
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return DFB_NOVIDEOMEMORY;
    }
    const auto* a = static_cast<const Allocation*>(data);
    lock->addr = link->videoMemory() + a->offset;
    lock->phys = kVideoMemoryPhysical + a->offset;
    lock->offset = a->offset;
    lock->pitch = a->pitch;
    return DFB_OK;
}

DFBResult Unlock(CoreSurfacePool*, void*, void*, CoreSurfaceAllocation*, void*, CoreSurfaceBufferLock*) {
    return DFB_OK;
}

SurfacePoolFuncs MakePoolFuncs() {
    SurfacePoolFuncs f{};
    f.PoolDataSize = PoolDataSize;
    f.AllocationDataSize = AllocationDataSize;
    f.InitPool = InitPool;
    f.DestroyPool = DestroyPool;
    f.TestConfig = TestConfig;
    f.AllocateBuffer = AllocateBuffer;
    f.DeallocateBuffer = DeallocateBuffer;
    f.Lock = Lock;
    f.Unlock = Unlock;
    return f;
}

}  // namespace

const SurfacePoolFuncs kBoardPoolFuncs = MakePoolFuncs();

}  // namespace board
