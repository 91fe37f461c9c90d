#pragma once
// Failures of the object store, reported as the phone's store reports them: a code and a text.
#include <string>

namespace store {

// Codes follow the phone's object-store error numbers, so callers that test them read the same.
enum class ErrorCode : int {
    None = 0,
    FileNoSuchFile = 260,          // no store file at the path
    FileCorrupt = 259,             // the file is not a store of ours
    FileWriteNoPermission = 513,   // the store file or its folder cannot be written
    FileWriteOutOfSpace = 640,     // the disk has no room for what the store must write (its journals too)
    ValidationMissingMandatory = 1570,
    ValidationBadValue = 1550,
    StoreOpen = 134080,            // the store cannot be opened
    StoreSave = 134030,            // a statement of a save failed
    StoreIncompatibleModel = 134100,
    MigrationCancelled = 134120,
    MigrationMissingMapping = 134140,
    Migration = 134110,
    InvalidModel = 134060,         // the model cannot be stored (bad names, dangling references)
    InvalidRequest = 134070,       // a fetch names a key the entity lacks
};

struct Error {
    ErrorCode code = ErrorCode::None;
    std::string message;

    explicit operator bool() const { return code != ErrorCode::None; }
    std::string description() const;
    // The store file itself is unsound: SQLite calls it damaged, it is no store, or it does not fit
    // the model it names. Any other failure to open a store (an I/O error, a lock held elsewhere, no
    // memory or room) says nothing of its content, and a later try may read it whole.
    bool meansDamage() const { return code == ErrorCode::FileCorrupt || code == ErrorCode::StoreIncompatibleModel; }
};

// Sets *out when out is not null; always returns false so failures read `return fail(...)`.
bool fail(Error* out, ErrorCode code, std::string message);

}  // namespace store
