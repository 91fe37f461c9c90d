#pragma once
// One libFuzzer target per fuzz/<name>.cpp, written as
//
//     HALVERN_FUZZ_TARGET(name) { ...use data and size...; return 0; }
//
// In the fuzzing build (`make fuzz`, clang) this is LLVMFuzzerTestOneInput of a program of its own;
// in the ordinary build every target registers under its name, and one test program replays each
// seed corpus fuzz/corpus/<name>/ through it. Targets work in fnd::Sandbox::tmp() and keep no state
// between inputs that changes what the next input does. A new target is a new file here and a
// folder of a few small seeds under corpus/ (the replay test fails without one), or a link to the
// folder of a target that reads the same input; binary seeds made by the app's own writers come
// from support/MakeSeeds.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

bool registerTarget(const char* name, Entry entry);
// Null for an unknown name.
Entry target(const std::string& name);
std::vector<std::string> targetNames();

// Small helpers for targets that take several inputs from one byte string.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t u16() { return std::uint32_t(byte()) << 8 | byte(); }
    // The next n bytes (fewer at the end).
    std::string_view bytes(std::size_t n) {
        n = std::min(n, size_ - std::min(pos_, size_));
        std::string_view v(reinterpret_cast<const char*>(data_) + pos_, n);
        pos_ += n;
        return v;
    }
    // What is left.
    std::string_view rest() { return bytes(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Writes bytes to a file in the sandbox's tmp folder and returns its path.
std::string writeTemporary(const std::string& name, std::string_view bytes);

}  // namespace fuzz

#ifdef HALVERN_FUZZ_ENTRY
#define HALVERN_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define HALVERN_FUZZ_TARGET(name)                                                                          \
    static int fuzzTarget_##name(const std::uint8_t* data, std::size_t size);                              \
    [[maybe_unused]] static const bool fuzzRegistered_##name = ::fuzz::registerTarget(#name, fuzzTarget_##name); \
    static int fuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#endif
