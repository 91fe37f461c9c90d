#include "AppShell/ServiceResponse.h"

#include "AppShell/Db.h"
#include "AppShell/ServiceReader.h"
#include "AppShell/SysUpdateInfo.h"

namespace {
constexpr std::int32_t kSuccess = 200;

template <typename T>
std::shared_ptr<T> finish(std::shared_ptr<T> r, const ServiceReader& in) {
    return in.ok() ? r : nullptr;
}

// Decodes the block of one database by its type; null when a known type's block is garbled.
// Blocks of other types are kept only as raw data.
std::shared_ptr<Db> decodeDatabase(std::int32_t type, std::int32_t version, const fnd::Data& block, bool* failed) {
    std::size_t used = 0;
    *failed = false;
    if (type == 1) {
        auto db = DbNumberDb::parseData(block, 0, &used);
        *failed = !db;
        if (db) db->dbid = type;
        return db;
    }
    if (type == 14 || type == 119) {
        auto db = DbKeyword::parseData(block, 0, &used, type, version);
        *failed = !db;
        return db;
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<ServiceResponse> ServiceResponse::parseData(const fnd::Data&) { return nullptr; }

std::shared_ptr<RegisterResponse> RegisterResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<RegisterResponse>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) {
        r->userID = in.int32();
        r->registerCode = in.int32();
    }
    return finish(r, in);
}

std::shared_ptr<CheckUpdateResponse> CheckUpdateResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<CheckUpdateResponse>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) {
        std::uint8_t n = in.byte();
        for (int i = 0; i < n && in.ok(); ++i) {
            if (auto info = in.record(&SoftwareUpdateInfo::parseData)) r->softwareUpdates.push_back(info);
        }
        r->dbUpdateCount = in.byte();
        if (r->dbUpdateCount > 0) r->dbUpdateDescription = in.string();
    }
    return finish(r, in);
}

std::shared_ptr<SysUpdateResponse> SysUpdateResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<SysUpdateResponse>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) {
        in.int32();  // the next update time, which the reply does not keep
        std::uint8_t n = in.byte();
        for (int i = 0; i < n && in.ok(); ++i) {
            if (auto info = in.record(&SysUpdateInfo::parseData)) r->updateInfos.push_back(info);
        }
    }
    return finish(r, in);
}

std::shared_ptr<GetUrlResponse> GetUrlResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<GetUrlResponse>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) r->url = in.string();
    return finish(r, in);
}

std::shared_ptr<DbNotifyResponse> DbNotifyResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<DbNotifyResponse>();
    ServiceReader in(data, 0);
    r->sessionID = in.int32();
    r->type = in.byte();
    return finish(r, in);
}

std::shared_ptr<DbUpdateResponseV8> DbUpdateResponse::parseData(const fnd::Data& data) {
    auto r = std::make_shared<DbUpdateResponseV8>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) {
        r->sessionId = in.int32();
        r->dbCount = in.byte();
        std::uint8_t type = in.byte();
        in.int32();
        in.int32();
        r->data = in.block();
        if (!in.ok()) return nullptr;
        r->dbTypes[0] = type;
        bool failed = false;
        if (type == 1 || type == 14) {
            auto db = decodeDatabase(type, 0, r->data, &failed);
            if (failed) return nullptr;
            r->dbs.push_back(db);
        }
    }
    return finish(r, in);
}

std::shared_ptr<DbUpdateResponseV8> DbUpdateResponseV8::parseData(const fnd::Data& data) {
    auto r = std::make_shared<DbUpdateResponseV8>();
    ServiceReader in(data, 0);
    r->code = in.int32();
    if (in.ok() && r->code == kSuccess) {
        r->sessionId = in.int64();
        r->dbCount = in.byte();
        if (!in.ok() || r->dbCount > kMaxDbs) return nullptr;
        for (int i = 0; i < r->dbCount && in.ok(); ++i) {
            std::int32_t type = in.byte();
            std::int32_t version = in.int32();
            in.int32();
            fnd::Data block = in.block();
            if (!in.ok()) break;
            r->dbTypes[i] = type;
            bool failed = false;
            if (auto db = decodeDatabase(type, version, block, &failed)) r->dbs.push_back(db);
            if (failed) return nullptr;
            r->data = std::move(block);
        }
    }
    return finish(r, in);
}
