// The vault's own AES-256 against nettle's on a 16 KiB buffer (ECB, the key schedule made once):
// the path the CPU picks, each of the two paths, and nettle.
#include <benchmark/benchmark.h>
#include <nettle/aes.h>

#include <cstdint>
#include <vector>

#include "ZadiviDav/Data/Aes256.h"

namespace {

// A multiple of AES's 16-byte block, as ECB without padding needs: 1024 blocks.
constexpr std::uint32_t kBytes = 16 * 1024;

// The fixed seed gives every benchmark the same bytes. Unsigned arithmetic wraps at 32 bits, and
// bits 16 to 23 are taken because the low bits of such a generator repeat quickly. The first step
// gives x = 0x41C67EA6, so the first byte is 0xC6.
std::vector<std::uint8_t> buffer() {
    std::vector<std::uint8_t> b(kBytes);
    std::uint32_t x = 1;
    for (auto& c : b) c = std::uint8_t((x = x * 1103515245 + 12345) >> 16);
    return b;
}

const std::uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

enum class Own { Chosen, Portable, Instructions };

void own(benchmark::State& state, Own which, bool encrypt) {
    // Running the instruction path on a CPU without it would fault, so the run is reported as
    // skipped before anything is set up.
    if (which == Own::Instructions && !aes256_paths::aes256HasInstructions()) {
        state.SkipWithError("this CPU has no AES instructions");
        return;
    }
    auto b = buffer();
    Aes256Context ctx;
    aes256Init(&ctx, kKey);
    for (auto _ : state) {
        switch (which) {
            case Own::Chosen:
                if (encrypt) aes256EncryptEcb(b.data(), kBytes, &ctx);
                else aes256DecryptEcb(b.data(), kBytes, &ctx);
                break;
            case Own::Portable:
                // The path functions count 16-byte blocks, 1024 here, where the chosen path above
                // takes bytes.
                if (encrypt) aes256_paths::encryptPortable(ctx, b.data(), kBytes / 16);
                else aes256_paths::decryptPortable(ctx, b.data(), kBytes / 16);
                break;
            case Own::Instructions:
                if (encrypt) aes256_paths::encryptInstructions(ctx, b.data(), kBytes / 16);
                else aes256_paths::decryptInstructions(ctx, b.data(), kBytes / 16);
                break;
        }
        // Makes the compiler treat the buffer's contents as observed, so the in-place writes are
        // kept on each pass.
        benchmark::ClobberMemory();
    }
    aes256Done(&ctx);
    // Widened before multiplying, since a 32-bit product would wrap at 262,144 passes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void nettle(benchmark::State& state, bool encrypt) {
    auto b = buffer();
    aes256_ctx ctx;
    // Nettle prepares a different key schedule for each direction, so it must match the call in
    // the loop.
    if (encrypt) aes256_set_encrypt_key(&ctx, kKey);
    else aes256_set_decrypt_key(&ctx, kKey);
    for (auto _ : state) {
        // Destination and source are the same buffer, so this works in place as the vault's own
        // paths do.
        if (encrypt) aes256_encrypt(&ctx, kBytes, b.data(), b.data());
        else aes256_decrypt(&ctx, kBytes, b.data(), b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

BENCHMARK_CAPTURE(own, encrypt_chosen, Own::Chosen, true);
BENCHMARK_CAPTURE(own, decrypt_chosen, Own::Chosen, false);
BENCHMARK_CAPTURE(own, encrypt_instructions, Own::Instructions, true);
BENCHMARK_CAPTURE(own, decrypt_instructions, Own::Instructions, false);
BENCHMARK_CAPTURE(own, encrypt_portable, Own::Portable, true);
BENCHMARK_CAPTURE(own, decrypt_portable, Own::Portable, false);
BENCHMARK_CAPTURE(nettle, encrypt, true);
BENCHMARK_CAPTURE(nettle, decrypt, false);

}  // namespace
