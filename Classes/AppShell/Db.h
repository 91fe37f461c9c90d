#pragma once
// Database records of the update service.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppShell/NetworkServiceUtil.h"
#include "Foundation/Value.h"

class Db {
public:
    virtual ~Db() = default;
    std::int32_t dbid = 0;
};

// An entry of a CheckUpdate request's database list: for the ids 1, 14 and 119 the timestamp is
// a version number, for every other id a date.
class DbDb : public Db {
public:
    fnd::Value timestamp;
};

class DbSoftwareInfo : public Db {
public:
    std::int32_t index = 0;
    std::int32_t uID = 0;
    std::string version;
    std::uint8_t original = 0;
    std::vector<std::string> exeList;
    std::optional<fnd::Date> lastUpdate;  // "yyyy-MM-dd HH:mm" in the device's zone
    std::int32_t mActions = 0;
    std::int32_t safeLevel = 0;
    std::string brief;
    std::string note;
    static std::shared_ptr<DbSoftwareInfo> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
};

class DbNumberDb : public Db {
public:
    std::map<std::string, fnd::Data> files;
    static std::shared_ptr<DbNumberDb> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
};

class DbBlessingMessage : public Db {
public:
    fnd::Data data;
    static std::shared_ptr<DbBlessingMessage> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
};

class DbMaliciousPlugin : public Db {
public:
    fnd::Data data;
    static std::shared_ptr<DbMaliciousPlugin> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
};

// Little-endian counts and lengths, unlike the rest of the protocol.
class DbKeyword : public Db {
public:
    std::int32_t version = 0;
    std::int32_t dbtype = 0;
    std::vector<std::string> keywords;
    static std::shared_ptr<DbKeyword> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes,
                                                std::int32_t dbtype = 14, std::int32_t version = 0);
};
