#include "Update/UpdateService.h"

#include "Kit/WireReader.h"

namespace svc {

namespace {
constexpr const char* kRegisterPath = "/VeltotrelvaneServer1/service/Register";
constexpr const char* kCheckUpdatePath = "/VeltotrelvaneServer1/service/CheckUpdate";

UpdateHeader readHeader(WireReader& in) {
    UpdateHeader h;
    h.header = in.i32();
    h.userID = in.i32();
    h.verification = in.i32();
    h.uiType = in.i32();
    h.channel = in.i32();
    h.imei = in.str();
    h.softwareVersion = in.str();
    h.machineType = in.str();
    return h;
}
}  // namespace

std::optional<RegisterRequest> UpdateService::decodeRegister(std::string_view body) {
    WireReader in(body);
    RegisterRequest r;
    r.header = readHeader(in);
    r.modal = in.str();
    r.imei = in.str();
    for (auto& b : r.userState) b = in.u8();
    r.timeFromInstall = in.i32();
    r.error = in.str();
    if (!in.finished()) return std::nullopt;
    return r;
}

std::optional<CheckUpdateRequest> UpdateService::decodeCheckUpdate(std::string_view body) {
    WireReader in(body);
    CheckUpdateRequest r;
    r.header = readHeader(in);
    r.connectType = in.u8();
    r.isActivationUpdate = in.u8();
    int names = in.u8();
    for (int i = 0; i < names && in.ok(); ++i) r.software.push_back(in.str());
    int dbs = in.u8();
    for (int i = 0; i < dbs && in.ok(); ++i) {
        std::uint8_t id = in.u8();
        r.databases.emplace_back(id, in.i32());
    }
    if (!in.finished()) return std::nullopt;
    return r;
}

UpdateService::UpdateService() {
    std::string ok;
    putI32(ok, 200);
    ok.push_back('\0');  // no software updates
    ok.push_back('\0');  // no database updates
    checkReply_ = ok;

    on("POST", kRegisterPath, [this](const RecordedRequest& req) {
        auto decoded = decodeRegister(req.body);
        std::lock_guard lock(mutex_);
        if (!decoded) {
            ++refused_;
            return Reply::text("bad request", 400);
        }
        registrations_.push_back(*decoded);
        std::string reply;
        putI32(reply, registerCode_);
        if (registerCode_ == 200) {
            putI32(reply, userID_);
            putI32(reply, registerRegisterCode_);
        }
        return Reply::bytes(reply);
    });
    on("POST", kCheckUpdatePath, [this](const RecordedRequest& req) {
        auto decoded = decodeCheckUpdate(req.body);
        std::lock_guard lock(mutex_);
        if (!decoded) {
            ++refused_;
            return Reply::text("bad request", 400);
        }
        checks_.push_back(*decoded);
        return Reply::bytes(checkReply_);
    });
}

UpdateService::~UpdateService() { stop(); }

std::string UpdateService::registerURL() const { return baseURL() + kRegisterPath; }
std::string UpdateService::checkUpdateURL() const { return baseURL() + kCheckUpdatePath; }

void UpdateService::setRegisterReply(std::int32_t code, std::int32_t userID, std::int32_t registerCode) {
    std::lock_guard lock(mutex_);
    registerCode_ = code;
    userID_ = userID;
    registerRegisterCode_ = registerCode;
}

void UpdateService::setCheckUpdateReply(std::string bytes) {
    std::lock_guard lock(mutex_);
    checkReply_ = std::move(bytes);
}

std::vector<RegisterRequest> UpdateService::registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::vector<CheckUpdateRequest> UpdateService::checks() const {
    std::lock_guard lock(mutex_);
    return checks_;
}

std::size_t UpdateService::refusedCount() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

}  // namespace svc
