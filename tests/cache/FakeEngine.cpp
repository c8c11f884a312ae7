// The engine's side of the storage interface, for a build without the engine.

#include "VeltoCacheStorage.h"

namespace {

VeltoCacheStorage* g_installed = nullptr;

}  // namespace

void VeltoCacheStorage::InstallCacheStorage(VeltoCacheStorage* storage) {
    g_installed = storage;
}

VeltoCacheStorage* VeltoCacheStorage::GetCacheStorage() {
    return g_installed;
}
