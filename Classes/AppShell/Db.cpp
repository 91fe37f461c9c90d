#include "AppShell/Db.h"

#include "AppShell/ServiceReader.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Text.h"

namespace {
template <typename T>
std::shared_ptr<T> finish(std::shared_ptr<T> r, const ServiceReader& in, std::size_t* usedBytes) {
    if (usedBytes) *usedBytes = in.ok() ? in.consumed() : 0;
    return in.ok() ? r : nullptr;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}
}  // namespace

std::shared_ptr<DbSoftwareInfo> DbSoftwareInfo::parseData(ReplyBytes bytes, std::size_t offset,
                                                          std::size_t* usedBytes) {
    auto r = std::make_shared<DbSoftwareInfo>();
    ServiceReader in(bytes, offset);
    r->index = in.int32();
    r->uID = in.int32();
    r->version = in.string();
    r->original = in.byte();
    r->exeList = split(in.string(), ',');
    std::string when = in.string();
    r->mActions = in.int32();
    r->safeLevel = in.int32();
    r->brief = in.string();
    r->note = in.string();
    if (in.ok()) {
        fnd::DateFormatter f;
        f.setDateFormat("yyyy-MM-dd HH:mm");
        r->lastUpdate = f.dateFromString(when);
    }
    return finish(r, in, usedBytes);
}

std::shared_ptr<DbNumberDb> DbNumberDb::parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    auto r = std::make_shared<DbNumberDb>();
    ServiceReader in(bytes, offset);
    std::int32_t n = in.int32();
    if (n < 0) n = 0;
    // Each entry takes at least 8 bytes, so a huge count runs out of bytes rather than memory.
    for (std::int32_t i = 0; i < n && in.ok(); ++i) {
        std::string name = in.string();
        fnd::Data file = in.block();
        if (in.ok()) r->files[name] = std::move(file);
    }
    return finish(r, in, usedBytes);
}

std::shared_ptr<DbBlessingMessage> DbBlessingMessage::parseData(ReplyBytes bytes, std::size_t offset,
                                                                std::size_t* usedBytes) {
    auto r = std::make_shared<DbBlessingMessage>();
    ServiceReader in(bytes, offset);
    r->data = in.block();
    return finish(r, in, usedBytes);
}

std::shared_ptr<DbMaliciousPlugin> DbMaliciousPlugin::parseData(ReplyBytes bytes, std::size_t offset,
                                                                std::size_t* usedBytes) {
    auto r = std::make_shared<DbMaliciousPlugin>();
    ServiceReader in(bytes, offset);
    r->data = in.block();
    return finish(r, in, usedBytes);
}

std::shared_ptr<DbKeyword> DbKeyword::parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes,
                                                std::int32_t dbtype, std::int32_t version) {
    auto r = std::make_shared<DbKeyword>();
    r->dbid = dbtype;
    r->dbtype = dbtype;
    r->version = version;
    ServiceReader in(bytes, offset);
    std::int16_t n = in.shortLE();
    for (int i = 0; i < n && in.ok(); ++i) {
        // Only the first byte of the two-byte length counts.
        auto length = in.raw(2);
        if (!in.ok()) break;
        auto text = in.raw(length[0]);
        if (!in.ok()) break;
        std::string word(text.begin(), text.end());
        if (fnd::text::isValidUtf8(word)) r->keywords.push_back(std::move(word));
    }
    return finish(r, in, usedBytes);
}
