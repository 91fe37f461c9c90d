// Keyed archives: records, arrays of records, dictionaries and plain values decode without harm,
// and whatever decodes archives again and decodes to the same.
#include "Foundation/KeyedArchiver.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Decodes the input's "root" four ways, as a dictionary, an integer, a value and a list of
// records, and sends the last two through a second archive. FuzzRecord is the one class the table
// from fuzzClasses knows. Its encodeWithCoder and the factory there must use the same four keys,
// or a field is lost on the way round.
struct FuzzRecord : fnd::KeyedCoding {
    std::int32_t number = 0;
    fnd::Value text, list;
    std::shared_ptr<fnd::KeyedCoding> next;
    std::vector<std::string> codingClasses() const override { return {"FuzzRecord"}; }
    void encodeWithCoder(fnd::KeyedArchiver& c) const override {
        c.encodeInt32(number, "number");
        c.encodeObject(text, "text");
        c.encodeObject(list, "list");
        c.encodeObject(next.get(), "next");
    }
};

fnd::KeyedUnarchiver::ClassTable fuzzClasses() {
    return {{"FuzzRecord", [](fnd::KeyedUnarchiver& u) {
                 auto r = std::make_shared<FuzzRecord>();
                 r->number = u.decodeInt32("number");
                 // A text that does not decode becomes a default Value, so the record is still
                 // made.
                 r->text = u.decodeValue("text").value_or(fnd::Value());
                 r->list = u.decodeValue("list").value_or(fnd::Value());
                 r->next = u.decodeObject("next");
                 return r;
             }}};
}

}  // namespace

HALVERN_FUZZ_TARGET(keyed_archive) {
    const fnd::Data bytes(data, data + size);
    fnd::KeyedUnarchiver u(bytes, fuzzClasses());
    u.decodeDictionary("root");
    u.decodeInt64("root");
    if (auto v = u.decodeValue("root")) {
        // Compared as archives: a NaN is not equal to itself.
        const fnd::Data archived = fnd::KeyedArchiver::archivedData(*v);
        // The archive holds a plain value and no FuzzRecord, hence the empty class table.
        fnd::KeyedUnarchiver again(archived, {});
        auto back = again.decodeValue("root");
        if (!back || fnd::KeyedArchiver::archivedData(*back) != archived) __builtin_trap();
    }
    if (auto records = u.decodeObjects("root")) {
        fnd::KeyedArchiver a;
        a.encodeArray(*records, "root");
        fnd::KeyedUnarchiver again(a.finishEncoding(), fuzzClasses());
        auto back = again.decodeObjects("root");
        // Counts alone are compared: three records in must give three out, whatever their fields
        // hold.
        if (!back || back->size() != records->size()) __builtin_trap();
    }
    return 0;
}
