// Throughput of the crypto-service stand-in and of gzip over buffers of growing size.
#include <benchmark/benchmark.h>

#include "AppShell/GZipUtils.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Crypto/Digest.h"

namespace {

// A linear congruential generator with a fixed seed fills the buffer, so every run measures the
// same bytes and a shorter buffer is a prefix of a longer one. With x = 1 the first step gives
// 1103527590; shifted right by 16 that is 16838, and 16838 % 13 = 3 makes the first byte 'd'.
crypto::Bytes sample(std::size_t n) {
    crypto::Bytes b(n);
    std::uint32_t x = 1;
    for (auto& c : b) {
        x = x * 1103515245 + 12345;
        // The upper half is taken because the low bits of such a generator repeat after short
        // periods.
        c = std::uint8_t((x >> 16) % 13 + 'a');
    }
    return b;
}

void cipher(benchmark::State& state, crypto::Algorithm a, std::size_t keySize) {
    const crypto::Bytes key(keySize, 7), data = sample(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto::encrypt(a, crypto::Mode::CBC, crypto::Padding::PKCS7, key, {}, data));
    // Counts input bytes, not the padding that PKCS7 adds to the output.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK_CAPTURE(cipher, aes256_cbc, crypto::Algorithm::AES, 32)->Range(1 << 10, 1 << 22);
BENCHMARK_CAPTURE(cipher, tdes_cbc, crypto::Algorithm::TripleDES, 24)->Range(1 << 10, 1 << 22);
BENCHMARK_CAPTURE(cipher, des_cbc, crypto::Algorithm::DES, 8)->Range(1 << 10, 1 << 22);

void md5(benchmark::State& state) {
    const crypto::Bytes data = sample(std::size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(crypto::md5(data.data(), data.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(md5)->Range(1 << 10, 1 << 22);

void base64(benchmark::State& state) {
    const crypto::Bytes data = sample(std::size_t(state.range(0)));
    // Encoded ahead, so decoding has its input ready.
    const std::string text = crypto::base64Encode(data);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::base64Encode(data));
        benchmark::DoNotOptimize(crypto::base64DecodeLenient(text));
    }
    // One round trip counts its raw bytes once, though they are both encoded and decoded.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(base64)->Range(1 << 10, 1 << 22);

void gunzip(benchmark::State& state) {
    const auto packed = GZipUtils::GZipCompressData(sample(std::size_t(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(GZipUtils::GZipUnCompressData(packed));
    // The rate is in unpacked bytes, not compressed ones.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(gunzip)->Range(1 << 10, 1 << 22);

}  // namespace
