// Reads one URL to its end through a RemoteFile and prints the throughput in bytes per second.
// Usage: download_bench URL [RING_BYTES]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "downloader/RemoteFile.h"
#include "downloader/RemoteFileManager.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s URL [RING_BYTES]\n", argv[0]);
        return 2;
    }
    const uint32_t ring = argc > 2 ? static_cast<uint32_t>(strtoul(argv[2], nullptr, 0)) : 4u << 20;
    RemoteFileManager manager;
    RemoteFile file(argv[1], ring);
    CancelCallback never;
    const auto start = std::chrono::steady_clock::now();
    if (!file.Open(never, 0, 10000)) {
        fprintf(stderr, "open failed: %d\n", file.GetHttpCode());
        return 1;
    }
    std::vector<char> buffer(256 * 1024);
    int64_t total = 0;
    for (;;) {
        const uint32_t n = file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), never, 0, 10000);
        if (n == 0) {
            break;
        }
        total += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!file.IsEndOfStream() || total != file.GetContentSize()) {
        fprintf(stderr, "short read: %lld of %lld\n", static_cast<long long>(total),
                static_cast<long long>(file.GetContentSize()));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "read %lld bytes in %.3f s, peak resident %ld KiB\n", static_cast<long long>(total),
            seconds, usage.ru_maxrss);
    printf("bytes_per_second=%.0f\n", static_cast<double>(total) / seconds);
    return 0;
}
