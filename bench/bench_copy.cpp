// The plain memory copy that other benchmarks are measured against.
#include "Bench.h"

#include <cstring>
#include <vector>

LC_BENCHMARK("memcpy 1920x1080x4 bytes") {
    static std::vector<unsigned char> a(1920 * 1080 * 4, 1), b(1920 * 1080 * 4);
    std::memcpy(b.data(), a.data(), a.size());
    lcbench::Keep(b.data());
    result.Items = 1920 * 1080 / 1e6;
    result.Unit = "Mpixel";
}
