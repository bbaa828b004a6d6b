// Start-up scan against zlib's crc32 over the same bytes, and a 4 MiB store
// through the task-loop steps against one plain write and fsync.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "drv/flashImage.h"
#include "romfs/crc.h"
#include "romfs/romfs.h"
#include "src/paths.h"

// Measures the ROM file system at start-up and while storing. The first benchmark writes 30 files
// straight into the flash image and times rfs_initFileSystem over them; the second hands a file to
// rfs_storeFile and polls rfs_readyForUse until the store is done. Both set the flash file
// operations before ext_flash_init, and both report times they took themselves, so the reference
// work in the same iteration stays out of the printed time.
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...);
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...) {}

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Lays out files of 1 MiB with CRC from sector 0 on; returns the data bytes.
uint64_t fillWithCrcFiles(int files) {
    uint64_t total = 0;
    uint32_t x = 12345;
    for (int f = 0; f < files; f++) {
        const uint32_t size = 1024 * 1024 - 64;
        uint8_t* p = ext_flash_getSectorStart(static_cast<uint16_t>(f * 256));
        char name[16];
        int len = std::snprintf(name, sizeof name, "file%02d", f);
        // The header takes len + 15 bytes: '[', the name with its zero, and 13 bytes of tail. The
        // data starts at the next multiple of 4: for "file00" 21 becomes 24. The 64 bytes taken
        // off size leave room for this within 1 MiB.
        uint8_t* d = p + ((len + 15 + 3) & ~3);
        // A fixed start value and wrapping unsigned arithmetic give the same bytes in every run.
        // The shift takes higher bits, as the low ones of such a generator repeat quickly.
        for (uint32_t i = 0; i < size; i++) d[i] = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
        const uint32_t crc = crc32_compute(d, size);
        uint8_t* h = p;
        *h++ = '[';
        std::memcpy(h, name, len + 1);
        h += len + 1;
        // Size and CRC go in with the high byte first. The size has three bytes, here 0F FF C0
        // (hex), so it must stay below 16 MiB.
        const uint8_t tail[] = {',', 0xC0, 0x00, ',', static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size), ',', static_cast<uint8_t>(crc >> 24),
                                static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
                                static_cast<uint8_t>(crc), ']'};
        std::memcpy(h, tail, sizeof tail);
        total += size;
    }
    return total;
}

void BM_ScanAgainstZlibCrc(benchmark::State& state) {
    ext_flash_setFileOps(&ext_flash_fileOpsNone);
    bool created = false;
    ext_flash_init(&created);
    const int files = 30;
    const uint64_t bytes = fillWithCrcFiles(files);
    double scan = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rfs_initFileSystem();
        auto t1 = Clock::now();
        uLong c = 0;
        for (int f = 0; f < files; f++) {
            size_t len = 0;
            char name[16];
            std::snprintf(name, sizeof name, "file%02d", f);
            const uint8_t* p = rfs_getFile(name, &len, nullptr);
            if (p == nullptr) state.SkipWithError("file missing");
            // Combining the 30 checksums in c lets one DoNotOptimize keep all of them. The name
            // lookups count towards zlib's time.
            c ^= crc32(0L, p, static_cast<uInt>(len));
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(c);
        scan += seconds(t0, t1);
        zlib += seconds(t1, t2);
        // Goes with UseManualTime below: the printed time is the scan alone.
        state.SetIterationTime(seconds(t0, t1));
    }
    // Confirms that the last scan accepted exactly the files laid out above.
    if (rfs_countFiles() != files) state.SkipWithError("scan lost files");
    state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
    state.counters["scan_over_zlib"] = zlib > 0 ? scan / zlib : 0;
}
BENCHMARK(BM_ScanAgainstZlibCrc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Store4MiBAgainstWriteAndFsync(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp then fills in the X characters inside
    // the string without changing its length.
    std::string dir = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/romfs-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    paths_setRoot(dir.c_str());
    // Replaces the file operations that the scan benchmark may have set in this process.
    ext_flash_setFileOps(nullptr);
    bool created = false;
    if (!ext_flash_init(&created)) {
        state.SkipWithError("no image");
        return;
    }
    rfs_initFileSystem();
    const uint32_t size = 4 * 1024 * 1024;
    std::vector<uint8_t> data(size);
    // i * 31 alone repeats every 256 bytes; the second term makes neighbouring 4 KiB blocks
    // differ.
    for (uint32_t i = 0; i < size; i++) data[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    const std::string plain = dir + "/plain.bin";
    double store = 0, reference = 0;
    uint64_t steps = 0, stores = 0;
    for (auto _ : state) {
        // Done before the clock starts, so every store begins without the file of the previous
        // iteration.
        rfs_deleteFileByName("big.bin");
        auto t0 = Clock::now();
        if (!rfs_storeFile("big.bin", data.data(), size, 0xC000, true)) state.SkipWithError("store refused");
        // Starts at 1 for the final successful poll, so n is the number of rfs_readyForUse calls.
        uint64_t n = 1;
        while (!rfs_readyForUse()) n++;
        auto t1 = Clock::now();
        int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A short write counts as a failure. The order of the conditions keeps write and fsync
        // away from a file that did not open.
        bool ok = fd >= 0 && ::write(fd, data.data(), size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        auto t2 = Clock::now();
        if (!ok) state.SkipWithError("plain write failed");
        store += seconds(t0, t1);
        reference += seconds(t1, t2);
        steps += n;
        stores++;
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["store_over_write_fsync"] = reference > 0 ? store / reference : 0;
    // Divides by the 4 MiB of a store: 3,072 steps in 3 stores are 1,024 each and 256 per MiB.
    state.counters["steps_per_MiB"] = stores > 0 ? static_cast<double>(steps) / stores / 4.0 : 0;
    ::unlink(plain.c_str());
    ::unlink(paths_get(PATH_ROM_IMAGE));
    // Removes the data folder and then its parents up to, but not including, dir. rmdir takes
    // empty folders only, so the files have to go first.
    for (std::string d = paths_get(PATH_DATA_DIR); d.size() > dir.size(); d = d.substr(0, d.rfind('/'))) {
        ::rmdir(d.c_str());
    }
    ::rmdir(dir.c_str());
}
BENCHMARK(BM_Store4MiBAgainstWriteAndFsync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
