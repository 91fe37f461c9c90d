// The advisor's cache files: 200 list records archived and unarchived with the keyed archiver
// (what the app writes and reads), beside libplist writing and reading the same fields as plain
// dictionaries in a binary property list. Compare the matching pairs' times.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include "AppAdvisor/TBInterface.h"
#include "Foundation/KeyedArchiver.h"
#include "bench/AdvisorRecords.h"

namespace {

// Sets the size of the shared list and is also what both read benchmarks expect to get back.
constexpr int kRecords = 200;

// Built on the first call and kept until the program ends, so both formats write the same objects.
const Records<AppList>& records() {
    static const Records<AppList> r = bench::appRecords(kRecords);
    return r;
}

// A new archiver is made on each call, so a timed iteration pays for the whole archive. The key
// given here must be the one BM_KeyedArchive_Read asks for.
fnd::Data archive() {
    fnd::KeyedArchiver a;
    a.encodeArray(records(), "0_new");
    return a.finishEncoding();
}

// DoNotOptimize keeps the compiler from discarding an archive that nothing else uses.
void BM_KeyedArchive_Write(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(archive());
}
BENCHMARK(BM_KeyedArchive_Write);

void BM_KeyedArchive_Read(benchmark::State& state) {
    // The archive and the class table are made before the loop, which leaves the unarchiver's
    // construction and the decoding as the timed work.
    const fnd::Data bytes = archive();
    const auto classes = TBInterface::recordClasses();
    for (auto _ : state) {
        fnd::KeyedUnarchiver u(bytes, classes);
        auto list = u.decodeObjects("0_new");
        // The null test comes first, as the list may be absent. The check covers the number of
        // records and not their fields.
        if (!list || list->size() != std::size_t(kRecords)) state.SkipWithError("read back wrong");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_KeyedArchive_Read);

// The same fields as an array of dictionaries, each field a plain entry.
std::vector<char> plainPlist() {
    plist_t root = plist_new_array();
    for (const auto& r : records()) {
        plist_t d = plist_new_dict();
        // The dictionary takes ownership of the node it is given, so the nodes made here need no
        // freeing of their own. Numbers are widened to 64 bits for libplist, and number() narrows
        // them again on reading.
        plist_dict_set_item(d, "app_id", plist_new_uint(std::uint64_t(r->app_id)));
        plist_dict_set_item(d, "name", plist_new_string(r->name.c_str()));
        plist_dict_set_item(d, "icon", plist_new_string(r->icon.c_str()));
        plist_dict_set_item(d, "release_time", plist_new_string(r->release_time.c_str()));
        plist_dict_set_item(d, "score", plist_new_uint(std::uint64_t(r->score)));
        plist_dict_set_item(d, "price", plist_new_string(r->price.c_str()));
        plist_dict_set_item(d, "cate_id", plist_new_uint(std::uint64_t(r->cate_id)));
        plist_dict_set_item(d, "company", plist_new_string(r->company.c_str()));
        plist_dict_set_item(d, "feetype", plist_new_uint(std::uint64_t(r->feetype)));
        plist_dict_set_item(d, "ad_image", plist_new_string(r->ad_image.c_str()));
        plist_dict_set_item(d, "url", plist_new_string(r->url.c_str()));
        plist_dict_set_item(d, "download", plist_new_string(r->download.c_str()));
        plist_dict_set_item(d, "size", plist_new_string(r->size.c_str()));
        // From here the root array owns the dictionary and its entries.
        plist_array_append_item(root, d);
    }
    // libplist allocates the binary buffer itself. It doesn't depend on the tree, which can be
    // freed at once, but it must be copied into the vector before it is released.
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    std::vector<char> out(bin, bin + length);
    plist_to_bin_free(bin);
    return out;
}

// The time includes building the node tree, serializing it, copying the result and freeing both,
// as plainPlist() does the whole job on every call.
void BM_PlainPlist_Write(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(plainPlist());
}
BENCHMARK(BM_PlainPlist_Write);

// The pointer libplist returns belongs to the node, so the characters are copied out, by length,
// before the tree is freed. A missing node gives an empty string.
std::string text(plist_t node) {
    std::uint64_t n = 0;
    const char* s = node ? plist_get_string_ptr(node, &n) : nullptr;
    return s ? std::string(s, std::size_t(n)) : std::string();
}
// A missing node gives 0, as v keeps its first value.
std::int32_t number(plist_t node) {
    std::uint64_t v = 0;
    if (node) plist_get_uint_val(node, &v);
    return std::int32_t(v);
}

void BM_PlainPlist_Read(benchmark::State& state) {
    const std::vector<char> bytes = plainPlist();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_bin(bytes.data(), std::uint32_t(bytes.size()), &root);
        Records<AppList> list;
        for (std::uint32_t i = 0, n = plist_array_get_size(root); i < n; ++i) {
            // The array still owns this dictionary, so it must not be freed here.
            plist_t d = plist_array_get_item(root, i);
            auto r = std::make_shared<AppList>();
            r->app_id = number(plist_dict_get_item(d, "app_id"));
            r->name = text(plist_dict_get_item(d, "name"));
            r->icon = text(plist_dict_get_item(d, "icon"));
            r->release_time = text(plist_dict_get_item(d, "release_time"));
            r->score = number(plist_dict_get_item(d, "score"));
            r->price = text(plist_dict_get_item(d, "price"));
            r->cate_id = number(plist_dict_get_item(d, "cate_id"));
            r->company = text(plist_dict_get_item(d, "company"));
            r->feetype = number(plist_dict_get_item(d, "feetype"));
            r->ad_image = text(plist_dict_get_item(d, "ad_image"));
            r->url = text(plist_dict_get_item(d, "url"));
            r->download = text(plist_dict_get_item(d, "download"));
            r->size = text(plist_dict_get_item(d, "size"));
            list.push_back(std::move(r));
        }
        // The records hold their own copies by now and outlive the tree. Freeing it is part of the
        // timed work.
        plist_free(root);
        if (list.size() != std::size_t(kRecords)) state.SkipWithError("read back wrong");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_PlainPlist_Read);

}  // namespace
