/*
 * Each test starts with its own free-space probe and ends by replacing it, so a figure set in one
 * test does not carry into the next.
 */
#pragma once
// Shared set-up of the vault format tests: a known free-space figure and small file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Value.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

class VaultTest : public testing::Test {
protected:
    void SetUp() override { setFreeBytes(UINT64_C(10) << 30); }
    void TearDown() override { setFreeSpaceProbe({}); }

    static void setFreeBytes(std::uint64_t bytes) {
        setFreeSpaceProbe([bytes]() -> std::optional<std::uint64_t> { return bytes; });
    }

    // The same seed and length give the same bytes, so failures repeat.
    static fnd::Data randomBytes(std::size_t n, unsigned seed) {
        std::mt19937 g(seed);
        fnd::Data d(n);
        for (auto& b : d) b = std::uint8_t(g());
        return d;
    }

    static std::string tmpPath(const std::string& name) { return fnd::path::join(fnd::Sandbox::tmp(), name); }

    // A failed read comes back as empty data, just like an empty file.
    static fnd::Data readAll(const std::string& path) { return fnd::FileManager::readFile(path).value_or(fnd::Data{}); }

    static void writeAll(const std::string& path, const fnd::Data& d) {
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(fnd::FileManager::writeFile(path, d));
    }

    // The literal is split because a, b and c are hex digits and would otherwise join the \x7f
    // escape.
    static constexpr const char* kKey = "k3Y\x01\x7f" "abc";
};
