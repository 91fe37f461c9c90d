// The SQLite store: one table per inheritance tree (a row's Z_ENT names its entity), columns
// Z<ATTRIBUTE>, a metadata table read without opening the store, and an entity table that keeps
// each tree's highest key so keys are never handed out twice. WAL journal.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "Foundation/FileManager.h"
#include "Store/PersistentStoreCoordinator.h"
#include "Store/Predicate.h"
#include "Store/ValueCodec.h"

namespace store {

namespace {

std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string quoted(const std::string& ident) { return "\"" + ident + "\""; }

std::string newUUID() {
    std::random_device rd;
    std::mt19937_64 g((std::uint64_t(rd()) << 32) ^ rd());
    std::uint64_t a = g(), b = g();
    b = (b & ~(UINT64_C(0xF) << 60)) | (UINT64_C(0x4) << 60);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                  unsigned(b >> 48), unsigned(((b >> 32) & 0x3FFF) | 0x8000), (unsigned long long)(a & 0xFFFF) << 32 | (b & 0xFFFFFFFF));
    return buf;
}

const char* declaredType(AttributeType t) {
    switch (t) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean:
        case AttributeType::Undefined: return "INTEGER";
        case AttributeType::Double:
        case AttributeType::Float:
        case AttributeType::Date: return "REAL";
        case AttributeType::String: return "TEXT";
        case AttributeType::Binary: return "BLOB";
    }
    return "BLOB";
}

// Root ignores permission bits; a store file nobody may write still counts as read-only.
bool fileWritable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (::access(path.c_str(), W_OK) != 0) return false;
    return (st.st_mode & 0222) != 0;
}

bool bindValue(sqlite3_stmt* s, int i, const fnd::Value& v, AttributeType type) {
    if (v.isNull()) return sqlite3_bind_null(s, i) == SQLITE_OK;
    switch (type) {
        case AttributeType::Double:
        case AttributeType::Float: return sqlite3_bind_double(s, i, v.asDouble()) == SQLITE_OK;
        case AttributeType::Date: return sqlite3_bind_double(s, i, v.asDate().secondsSinceReference) == SQLITE_OK;
        case AttributeType::String:
            return sqlite3_bind_text(s, i, v.asString().data(), int(v.asString().size()), SQLITE_TRANSIENT) == SQLITE_OK;
        case AttributeType::Binary:
            return sqlite3_bind_blob(s, i, v.asData().data(), int(v.asData().size()), SQLITE_TRANSIENT) == SQLITE_OK;
        default:
            if (v.isReal()) return sqlite3_bind_double(s, i, v.asDouble()) == SQLITE_OK;
            return sqlite3_bind_int64(s, i, v.isBool() ? (v.asBool() ? 1 : 0) : v.asInt()) == SQLITE_OK;
    }
}

fnd::Value columnValue(sqlite3_stmt* s, int i, AttributeType type) {
    int kind = sqlite3_column_type(s, i);
    if (kind == SQLITE_NULL) return fnd::Value();
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: return fnd::Value(static_cast<long long>(sqlite3_column_int64(s, i)));
        case AttributeType::Boolean: return fnd::Value(sqlite3_column_int64(s, i) != 0);
        case AttributeType::Double:
        case AttributeType::Float: return fnd::Value(sqlite3_column_double(s, i));
        case AttributeType::Date: return fnd::Value(fnd::Date{sqlite3_column_double(s, i)});
        case AttributeType::String: {
            const unsigned char* t = sqlite3_column_text(s, i);
            return fnd::Value(std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(s, i))));
        }
        case AttributeType::Binary: {
            const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
            int n = sqlite3_column_bytes(s, i);
            return fnd::Value(fnd::Data(b, b + n));
        }
        case AttributeType::Undefined:
            if (kind == SQLITE_INTEGER) return fnd::Value(static_cast<long long>(sqlite3_column_int64(s, i)));
            if (kind == SQLITE_FLOAT) return fnd::Value(sqlite3_column_double(s, i));
            return fnd::Value();
    }
    return fnd::Value();
}

// SQL functions that share the in-memory rules for [c]/[d] and LIKE.
void sqlFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string_view s(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), std::size_t(sqlite3_value_bytes(argv[0])));
    std::string f = text::fold(s, unsigned(sqlite3_value_int(argv[1])));
    sqlite3_result_text(ctx, f.data(), int(f.size()), SQLITE_TRANSIENT);
}

void sqlLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    std::string_view v(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), std::size_t(sqlite3_value_bytes(argv[0])));
    std::string_view p(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), std::size_t(sqlite3_value_bytes(argv[1])));
    sqlite3_result_int(ctx, text::like(v, p, unsigned(sqlite3_value_int(argv[2]))) ? 1 : 0);
}

struct Column {
    std::string name;
    AttributeType type;
    bool indexed;
    bool indexedByEntity = false;
};

struct TableInfo {
    const EntityDescription* root = nullptr;
    std::string name;
    std::vector<Column> columns;
    int rootEnt = 0;
    std::size_t entityCount = 0;
    std::string selectPrefix;  // SELECT Z_PK, Z_ENT, <columns> FROM <table>
};

struct EntityInfo {
    const EntityDescription* entity = nullptr;
    TableInfo* table = nullptr;
    int ent = 0;
    std::vector<int> attrColumn;  // column index by attribute slot
    std::vector<int> relColumn;   // column index by relationship slot; -1 for to-many
    std::vector<int> kindEnts;
    std::string insertSQL, updateSQL;
    std::vector<std::string> nullifySQL;  // clears references to a deleted row of this entity
};

// Closes a statement or a connection when a scope ends.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

struct PersistentStore::Impl {
    sqlite3* db = nullptr;
    std::string path, type, uuid;
    bool readOnly = false;
    ModelPtr model;
    fnd::Dictionary metadata;
    bool metadataDirty = false;
    std::vector<std::unique_ptr<TableInfo>> tables;
    std::map<const EntityDescription*, EntityInfo> entities;
    std::vector<EntityInfo*> byEnt;  // index: Z_ENT
    std::unordered_map<std::string, sqlite3_stmt*> cache;

    ~Impl() {
        for (auto& [sql, s] : cache) sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    bool sqlError(Error* error, ErrorCode code, const std::string& what) const {
        return fail(error, code, what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
    }

    sqlite3_stmt* prepare(const std::string& sql, Error* error) {
        auto it = cache.find(sql);
        if (it != cache.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlError(error, ErrorCode::InvalidRequest, "cannot prepare statement");
            return nullptr;
        }
        if (cache.size() >= 128) {
            for (auto& [k, old] : cache) sqlite3_finalize(old);
            cache.clear();
        }
        cache.emplace(sql, s);
        return s;
    }

    bool exec(const char* sql, Error* error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            std::string m = msg ? msg : "?";
            sqlite3_free(msg);
            return fail(error, ErrorCode::StoreOpen, std::string("statement failed: ") + m);
        }
        return true;
    }

    void layout() {
        for (const auto& ep : model->entities()) {
            const EntityDescription* root = ep.get();
            if (root->superentity()) continue;
            auto t = std::make_unique<TableInfo>();
            t->root = root;
            t->name = "Z" + upper(root->name());
            std::set<std::string> used;
            std::map<const void*, int> columnOf;
            std::vector<const EntityDescription*> order{root};
            for (std::size_t i = 0; i < order.size(); ++i) {
                std::vector<const EntityDescription*> subs = order[i]->subentities();
                std::sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
                order.insert(order.end(), subs.begin(), subs.end());
            }
            auto addColumn = [&](const void* prop, const std::string& name, AttributeType type, bool indexed, bool byEntity) {
                std::string base = "Z" + upper(name), col = base;
                for (int n = 1; used.count(col); ++n) col = base + std::to_string(n);
                used.insert(col);
                columnOf[prop] = int(t->columns.size());
                t->columns.push_back(Column{col, type, indexed, byEntity});
            };
            for (const EntityDescription* e : order) {
                for (const auto& a : e->ownAttributes()) addColumn(&a, a.name, a.type, a.indexed, a.indexedByEntity);
                for (const auto& r : e->ownRelationships())
                    if (!r.toMany) addColumn(&r, r.name, AttributeType::Undefined, true, false);
            }
            t->entityCount = order.size();
            t->selectPrefix = "SELECT Z_PK, Z_ENT";
            for (const auto& c : t->columns) t->selectPrefix += ", " + quoted(c.name);
            t->selectPrefix += " FROM " + quoted(t->name);
            for (const EntityDescription* e : order) {
                EntityInfo info;
                info.entity = e;
                info.table = t.get();
                for (const auto* a : e->attributes()) info.attrColumn.push_back(columnOf[a]);
                for (const auto* r : e->relationships()) info.relColumn.push_back(r->toMany ? -1 : columnOf[r]);
                entities[e] = std::move(info);
            }
            tables.push_back(std::move(t));
        }
        // Statements of each entity.
        for (auto& [e, info] : entities) {
            std::string cols = "Z_PK, Z_ENT", marks = "?, ?", sets;
            auto add = [&](int c) {
                const std::string& n = quoted(info.table->columns[std::size_t(c)].name);
                cols += ", " + n;
                marks += ", ?";
                sets += (sets.empty() ? "" : ", ") + n + " = ?";
            };
            for (int c : info.attrColumn) add(c);
            for (int c : info.relColumn)
                if (c >= 0) add(c);
            info.insertSQL = "INSERT INTO " + quoted(info.table->name) + " (" + cols + ") VALUES (" + marks + ")";
            info.updateSQL = sets.empty() ? std::string() : "UPDATE " + quoted(info.table->name) + " SET " + sets + " WHERE Z_PK = ?";
        }
        // References that point at a deleted row are cleared with it.
        for (auto& [target, tinfo] : entities) {
            for (auto& [owner, oinfo] : entities) {
                for (const auto& r : owner->ownRelationships()) {
                    if (r.toMany) continue;
                    const EntityDescription* dest = model->entityNamed(r.destinationEntity);
                    if (!dest || !target->isKindOfEntity(dest)) continue;
                    const std::string& col = oinfo.table->columns[std::size_t(oinfo.relColumn[std::size_t(owner->relationshipSlot(r.name))])].name;
                    tinfo.nullifySQL.push_back("UPDATE " + quoted(oinfo.table->name) + " SET " + quoted(col) + " = NULL WHERE " + quoted(col) + " = ?");
                }
            }
        }
    }

    void assignEnts(const std::map<std::string, int>& ents) {
        int maxEnt = 0;
        for (auto& [e, info] : entities) {
            info.ent = ents.at(e->name());
            maxEnt = std::max(maxEnt, info.ent);
        }
        byEnt.assign(std::size_t(maxEnt) + 1, nullptr);
        for (auto& [e, info] : entities) byEnt[std::size_t(info.ent)] = &info;
        for (auto& [e, info] : entities) {
            for (auto& [other, oinfo] : entities)
                if (other->isKindOfEntity(e)) info.kindEnts.push_back(oinfo.ent);
            std::sort(info.kindEnts.begin(), info.kindEnts.end());
            if (!e->superentity()) info.table->rootEnt = info.ent;
        }
    }

    bool createSchema(Error* error) {
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        std::string sql =
            "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID TEXT, Z_PLIST BLOB);"
            "CREATE TABLE Z_ENTITIES (Z_ENT INTEGER PRIMARY KEY, Z_NAME TEXT UNIQUE NOT NULL, Z_SUPER INTEGER, Z_MAX INTEGER NOT NULL DEFAULT 0);";
        for (const auto& t : tables) {
            sql += "CREATE TABLE " + quoted(t->name) + " (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER NOT NULL";
            for (const auto& c : t->columns) sql += ", " + quoted(c.name) + " " + declaredType(c.type);
            sql += ");";
            if (t->entityCount > 1) sql += "CREATE INDEX " + quoted(t->name + "_Z_ENT_INDEX") + " ON " + quoted(t->name) + " (Z_ENT);";
            for (const auto& c : t->columns)
                if (c.indexed) sql += "CREATE INDEX " + quoted(t->name + "_" + c.name + "_INDEX") + " ON " + quoted(t->name) + " (" + quoted(c.name) + ");";
            for (const auto& c : t->columns)
                if (c.indexedByEntity)
                    sql += "CREATE INDEX " + quoted(t->name + "_Z_ENT_" + c.name + "_INDEX") + " ON " + quoted(t->name) + " (Z_ENT, " + quoted(c.name) + ");";
        }
        std::map<std::string, int> ents;
        int n = 0;
        for (const auto& e : model->entities()) ents[e->name()] = ++n;
        Error e;
        if (!exec(sql.c_str(), &e)) {
            exec("ROLLBACK", nullptr);
            return fail(error, ErrorCode::StoreOpen, e.message);
        }
        // Entity names come from the model, so they are bound rather than spliced into the text.
        {
            Stmt ins;
            bool ok = sqlite3_prepare_v2(db, "INSERT INTO Z_ENTITIES (Z_ENT, Z_NAME, Z_SUPER) VALUES (?, ?, ?)", -1, &ins.s, nullptr) == SQLITE_OK;
            for (const auto& ent : model->entities()) {
                if (!ok) break;
                sqlite3_bind_int(ins.s, 1, ents[ent->name()]);
                sqlite3_bind_text(ins.s, 2, ent->name().c_str(), int(ent->name().size()), SQLITE_TRANSIENT);
                if (ent->superentity()) sqlite3_bind_int(ins.s, 3, ents[ent->superentity()->name()]);
                else sqlite3_bind_null(ins.s, 3);
                ok = sqlite3_step(ins.s) == SQLITE_DONE;
                sqlite3_reset(ins.s);
            }
            if (!ok) {
                sqlError(error, ErrorCode::StoreOpen, "cannot record the entities");
                exec("ROLLBACK", nullptr);
                return false;
            }
        }
        assignEnts(ents);
        uuid = newUUID();
        metadata[kStoreUUIDKey] = uuid;
        applySystemMetadata();
        if (!writeMetadata(error)) {
            exec("ROLLBACK", nullptr);
            return false;
        }
        return exec("COMMIT", error);
    }

    bool readEnts(Error* error) {
        Stmt s;
        if (sqlite3_prepare_v2(db, "SELECT Z_ENT, Z_NAME FROM Z_ENTITIES", -1, &s.s, nullptr) != SQLITE_OK)
            return sqlError(error, ErrorCode::FileCorrupt, "the store has no entity table");
        std::map<std::string, int> ents;
        while (sqlite3_step(s.s) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(s.s, 1);
            int ent = sqlite3_column_int(s.s, 0);
            if (name && ent > 0 && ent < 100000) ents[reinterpret_cast<const char*>(name)] = ent;
        }
        for (const auto& [e, info] : entities)
            if (!ents.count(e->name())) return fail(error, ErrorCode::StoreIncompatibleModel, "the store lacks entity " + e->name());
        assignEnts(ents);
        return true;
    }

    void applySystemMetadata() {
        metadata[kStoreModelVersionHashesKey] = fnd::Value(model->entityVersionHashesByName());
        metadata[kStoreModelVersionIdentifiersKey] = fnd::Value(model->versionIdentifiersValue());
        metadata[kStoreTypeKey] = type;
        metadata[kStoreUUIDKey] = uuid;
    }

    bool writeMetadata(Error* error) {
        fnd::Data bytes = codec::encode(fnd::Value(metadata));
        sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?, ?)", error);
        if (!s) return false;
        sqlite3_bind_text(s, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return sqlError(error, ErrorCode::StoreSave, "cannot write the metadata");
        metadataDirty = false;
        return true;
    }

    // ---- conditions ----

    const EntityInfo& info(const EntityDescription* e) const { return entities.at(e); }

    bool compile(const Predicate& p, const EntityDescription* entity, std::string& sql,
                 std::vector<std::pair<fnd::Value, AttributeType>>& binds, Error* error) const {
        using K = Predicate::Kind;
        using Op = Predicate::Operator;
        switch (p.kind()) {
            case K::True: sql += "1"; return true;
            case K::False: sql += "0"; return true;
            case K::Not:
                sql += "NOT (";
                if (p.parts().empty() || !compile(*p.parts()[0], entity, sql, binds, error)) return false;
                sql += ")";
                return true;
            case K::And:
            case K::Or: {
                if (p.parts().empty()) {
                    sql += p.kind() == K::And ? "1" : "0";
                    return true;
                }
                sql += "(";
                for (std::size_t i = 0; i < p.parts().size(); ++i) {
                    if (i) sql += p.kind() == K::And ? " AND " : " OR ";
                    sql += "(";
                    if (!compile(*p.parts()[i], entity, sql, binds, error)) return false;
                    sql += ")";
                }
                sql += ")";
                return true;
            }
            case K::Comparison: break;
        }
        const EntityInfo& ei = info(entity);
        if (p.comparesObject()) {
            int slot = entity->relationshipSlot(p.key());
            if (slot < 0 || ei.relColumn[std::size_t(slot)] < 0)
                return fail(error, ErrorCode::InvalidRequest, "no to-one relationship '" + p.key() + "' in " + entity->name());
            std::string col = quoted(ei.table->columns[std::size_t(ei.relColumn[std::size_t(slot)])].name);
            bool eq = p.op() == Op::Equal;
            const ObjectID& id = p.objectValue();
            if (id.isNull()) sql += col + (eq ? " IS NULL" : " IS NOT NULL");
            else if (id.isTemporaryID()) sql += eq ? "0" : "1";
            else {
                sql += col + (eq ? " = ?" : " IS NOT ?");
                binds.emplace_back(fnd::Value(static_cast<long long>(id.primaryKey())), AttributeType::Integer64);
            }
            return true;
        }
        int slot = entity->attributeSlot(p.key());
        if (slot < 0) return fail(error, ErrorCode::InvalidRequest, "no attribute '" + p.key() + "' in " + entity->name());
        const AttributeType type = entity->attributes()[std::size_t(slot)]->type;
        std::string col = quoted(ei.table->columns[std::size_t(ei.attrColumn[std::size_t(slot)])].name);
        unsigned textOptions = type == AttributeType::String ? p.options() : 0;
        if (textOptions) col = "hv_fold(" + col + ", " + std::to_string(textOptions) + ")";
        auto bindArg = [&](const fnd::Value& coerced) {
            if (textOptions) binds.emplace_back(fnd::Value(text::fold(coerced.asString(), textOptions)), type);
            else binds.emplace_back(coerced, type);
        };
        switch (p.op()) {
            case Op::In: {
                std::string marks;
                for (const auto& element : p.value().asArray()) {
                    fnd::Value c;
                    if (element.isNull() || !coerceValue(element, type, c)) continue;
                    marks += marks.empty() ? "?" : ", ?";
                    bindArg(c);
                }
                sql += marks.empty() ? "0" : col + " IN (" + marks + ")";
                return true;
            }
            case Op::Like:
                sql += "hv_like(" + quoted(ei.table->columns[std::size_t(ei.attrColumn[std::size_t(slot)])].name) + ", ?, " +
                       std::to_string(p.options()) + ")";
                binds.emplace_back(p.value(), AttributeType::String);
                return true;
            case Op::Equal:
            case Op::NotEqual: {
                bool eq = p.op() == Op::Equal;
                fnd::Value c;
                if (p.value().isNull()) sql += col + (eq ? " IS NULL" : " IS NOT NULL");
                else if (!coerceValue(p.value(), type, c)) sql += eq ? "0" : "1";
                else {
                    sql += col + (eq ? " = ?" : " IS NOT ?");
                    bindArg(c);
                }
                return true;
            }
            default: {
                fnd::Value c;
                if (p.value().isNull() || !coerceValue(p.value(), type, c)) {
                    sql += "0";
                    return true;
                }
                const char* o = p.op() == Op::Less ? " < ?" : p.op() == Op::LessEqual ? " <= ?" : p.op() == Op::Greater ? " > ?" : " >= ?";
                sql += col + o;
                bindArg(c);
                return true;
            }
        }
    }

    // WHERE ... [ORDER BY ...] for a request; false with the error for unknown keys.
    bool whereClause(const FetchRequest& r, const EntityDescription* entity, bool withOrder, std::string& sql,
                     std::vector<std::pair<fnd::Value, AttributeType>>& binds, Error* error) const {
        const EntityInfo& ei = info(entity);
        std::string cond;
        if (!r.includesSubentities) cond = "Z_ENT = " + std::to_string(ei.ent);
        else if (ei.kindEnts.size() != ei.table->entityCount) {
            cond = "Z_ENT IN (";
            for (std::size_t i = 0; i < ei.kindEnts.size(); ++i) cond += (i ? ", " : "") + std::to_string(ei.kindEnts[i]);
            cond += ")";
        }
        if (r.predicate) {
            std::string p;
            if (!compile(*r.predicate, entity, p, binds, error)) return false;
            cond += (cond.empty() ? "(" : " AND (") + p + ")";
        }
        if (!cond.empty()) sql += " WHERE " + cond;
        if (withOrder) {
            sql += " ORDER BY ";
            for (const auto& d : r.sortDescriptors) {
                int slot = entity->attributeSlot(d.key);
                if (slot < 0) return fail(error, ErrorCode::InvalidRequest, "no attribute '" + d.key + "' to sort " + entity->name() + " by");
                sql += quoted(ei.table->columns[std::size_t(ei.attrColumn[std::size_t(slot)])].name) + (d.ascending ? " ASC, " : " DESC, ");
            }
            sql += "Z_PK";
        }
        return true;
    }

    static bool bindAll(sqlite3_stmt* s, const std::vector<std::pair<fnd::Value, AttributeType>>& binds, int first = 1) {
        for (std::size_t i = 0; i < binds.size(); ++i)
            if (!bindValue(s, first + int(i), binds[i].first, binds[i].second)) return false;
        return true;
    }

    bool readRow(sqlite3_stmt* s, StoreRow& row) const {
        int ent = sqlite3_column_int(s, 1);
        if (ent <= 0 || std::size_t(ent) >= byEnt.size() || !byEnt[std::size_t(ent)]) return false;
        const EntityInfo& ei = *byEnt[std::size_t(ent)];
        row.entity = ei.entity;
        row.key = sqlite3_column_int64(s, 0);
        const auto& attrs = ei.entity->attributes();
        row.values.resize(attrs.size());
        for (std::size_t i = 0; i < attrs.size(); ++i) row.values[i] = columnValue(s, 2 + ei.attrColumn[i], attrs[i]->type);
        row.related.assign(ei.relColumn.size(), 0);
        for (std::size_t i = 0; i < ei.relColumn.size(); ++i)
            if (ei.relColumn[i] >= 0) row.related[i] = sqlite3_column_int64(s, 2 + ei.relColumn[i]);
        return true;
    }
};

// ---- PersistentStore ----

PersistentStore::PersistentStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PersistentStore::~PersistentStore() = default;
const std::string& PersistentStore::path() const { return impl_->path; }
const std::string& PersistentStore::type() const { return impl_->type; }
const std::string& PersistentStore::identifier() const { return impl_->uuid; }
bool PersistentStore::isReadOnly() const { return impl_->readOnly; }

std::optional<std::vector<StoreRow>> PersistentStore::fetchRows(const FetchRequest& r, const EntityDescription* entity,
                                                                bool applyWindow, Error* error) {
    Impl& m = *impl_;
    std::string sql = m.info(entity).table->selectPrefix;
    std::vector<std::pair<fnd::Value, AttributeType>> binds;
    if (!m.whereClause(r, entity, true, sql, binds, error)) return std::nullopt;
    if (applyWindow && (r.fetchLimit || r.fetchOffset)) {
        sql += " LIMIT ? OFFSET ?";
        binds.emplace_back(fnd::Value(r.fetchLimit ? static_cast<long long>(r.fetchLimit) : -1LL), AttributeType::Integer64);
        binds.emplace_back(fnd::Value(static_cast<long long>(r.fetchOffset)), AttributeType::Integer64);
    }
    sqlite3_stmt* s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    if (!Impl::bindAll(s, binds)) {
        m.sqlError(error, ErrorCode::InvalidRequest, "cannot bind");
        return std::nullopt;
    }
    std::vector<StoreRow> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        StoreRow row;
        if (m.readRow(s, row)) rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        m.sqlError(error, ErrorCode::InvalidRequest, "fetch failed");
        sqlite3_reset(s);
        return std::nullopt;
    }
    sqlite3_reset(s);
    return rows;
}

std::optional<std::int64_t> PersistentStore::countRows(const FetchRequest& r, const EntityDescription* entity, Error* error) {
    Impl& m = *impl_;
    std::string sql = "SELECT COUNT(*) FROM " + quoted(m.info(entity).table->name);
    std::vector<std::pair<fnd::Value, AttributeType>> binds;
    if (!m.whereClause(r, entity, false, sql, binds, error)) return std::nullopt;
    sqlite3_stmt* s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    Impl::bindAll(s, binds);
    if (sqlite3_step(s) != SQLITE_ROW) {
        m.sqlError(error, ErrorCode::InvalidRequest, "count failed");
        sqlite3_reset(s);
        return std::nullopt;
    }
    std::int64_t n = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    n = std::max<std::int64_t>(0, n - std::int64_t(r.fetchOffset));
    if (r.fetchLimit) n = std::min<std::int64_t>(n, std::int64_t(r.fetchLimit));
    return n;
}

std::optional<std::vector<fnd::Dictionary>> PersistentStore::fetchDictionaries(const FetchRequest& r, const EntityDescription* entity,
                                                                               Error* error) {
    Impl& m = *impl_;
    const EntityInfo& ei = m.info(entity);
    if (r.propertiesToFetch.empty()) {
        fail(error, ErrorCode::InvalidRequest, "a dictionary fetch names no properties");
        return std::nullopt;
    }
    std::string sql = "SELECT ";
    std::vector<AttributeType> types;
    bool aggregate = false;
    for (std::size_t i = 0; i < r.propertiesToFetch.size(); ++i) {
        const ExpressionDescription& x = r.propertiesToFetch[i];
        int slot = entity->attributeSlot(x.keyPath);
        if (slot < 0) {
            fail(error, ErrorCode::InvalidRequest, "no attribute '" + x.keyPath + "' in " + entity->name());
            return std::nullopt;
        }
        std::string col = quoted(ei.table->columns[std::size_t(ei.attrColumn[std::size_t(slot)])].name);
        AttributeType own = entity->attributes()[std::size_t(slot)]->type;
        AttributeType t = x.resultType == AttributeType::Undefined ? own : x.resultType;
        std::string expr;
        if (x.function.empty()) expr = col;
        else if (x.function == "sum:") expr = "COALESCE(SUM(" + col + "), 0)";
        else if (x.function == "count:") expr = "COUNT(" + col + ")";
        else if (x.function == "max:") expr = "MAX(" + col + ")";
        else if (x.function == "min:") expr = "MIN(" + col + ")";
        else if (x.function == "average:") expr = "AVG(" + col + ")";
        else {
            fail(error, ErrorCode::InvalidRequest, "unknown function " + x.function);
            return std::nullopt;
        }
        aggregate = aggregate || !x.function.empty();
        sql += (i ? ", " : "") + expr;
        types.push_back(t);
    }
    sql += " FROM " + quoted(ei.table->name);
    std::vector<std::pair<fnd::Value, AttributeType>> binds;
    FetchRequest ordered = r;
    if (aggregate) ordered.sortDescriptors.clear();
    if (!m.whereClause(ordered, entity, !aggregate, sql, binds, error)) return std::nullopt;
    if (!aggregate && (r.fetchLimit || r.fetchOffset)) {
        sql += " LIMIT ? OFFSET ?";
        binds.emplace_back(fnd::Value(r.fetchLimit ? static_cast<long long>(r.fetchLimit) : -1LL), AttributeType::Integer64);
        binds.emplace_back(fnd::Value(static_cast<long long>(r.fetchOffset)), AttributeType::Integer64);
    }
    sqlite3_stmt* s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    Impl::bindAll(s, binds);
    std::vector<fnd::Dictionary> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        fnd::Dictionary d;
        for (std::size_t i = 0; i < types.size(); ++i) {
            fnd::Value v = columnValue(s, int(i), types[i]);
            if (!v.isNull()) d[r.propertiesToFetch[i].name] = std::move(v);
        }
        out.push_back(std::move(d));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        m.sqlError(error, ErrorCode::InvalidRequest, "fetch failed");
        return std::nullopt;
    }
    return out;
}

std::optional<StoreRow> PersistentStore::fetchRow(const EntityDescription* kind, std::int64_t key, Error* error) {
    Impl& m = *impl_;
    const EntityInfo& ei = m.info(kind);
    sqlite3_stmt* s = m.prepare(ei.table->selectPrefix + " WHERE Z_PK = ?", error);
    if (!s) return std::nullopt;
    sqlite3_bind_int64(s, 1, key);
    StoreRow row;
    bool found = sqlite3_step(s) == SQLITE_ROW && m.readRow(s, row) && row.entity->isKindOfEntity(kind);
    sqlite3_reset(s);
    if (!found) {
        fail(error, ErrorCode::InvalidRequest, "no stored object " + kind->name() + " " + std::to_string(key));
        return std::nullopt;
    }
    return row;
}

bool PersistentStore::save(SaveBatch& batch, Error* error) {
    Impl& m = *impl_;
    if (m.readOnly) return fail(error, ErrorCode::StoreSave, "the store was opened read-only");
    batch.insertedKeys.clear();
    if (!m.exec("BEGIN IMMEDIATE", error)) return false;
    auto rollback = [&](bool ok) {
        if (!ok) {
            m.exec("ROLLBACK", nullptr);
            batch.insertedKeys.clear();
        }
        return ok;
    };
    // Keys for the new rows, one counter per table.
    std::map<TableInfo*, std::int64_t> next;
    for (ManagedObject* o : batch.inserted) next[m.info(&o->entity()).table] = 0;
    for (auto& [t, n] : next) {
        sqlite3_stmt* s = m.prepare("SELECT Z_MAX FROM Z_ENTITIES WHERE Z_ENT = ?", error);
        if (!s) return rollback(false);
        sqlite3_bind_int(s, 1, t->rootEnt);
        n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_reset(s);
        // A file copied from elsewhere may hold rows above the counter; never collide with them.
        sqlite3_stmt* mx = m.prepare("SELECT MAX(Z_PK) FROM " + quoted(t->name), error);
        if (!mx) return rollback(false);
        if (sqlite3_step(mx) == SQLITE_ROW) n = std::max<std::int64_t>(n, sqlite3_column_int64(mx, 0));
        sqlite3_reset(mx);
    }
    std::unordered_map<std::int64_t, std::int64_t> temporary;
    batch.insertedKeys.reserve(batch.inserted.size());
    for (ManagedObject* o : batch.inserted) {
        std::int64_t k = ++next[m.info(&o->entity()).table];
        batch.insertedKeys.push_back(k);
        temporary[o->objectID().primaryKey()] = k;
    }
    for (auto& [t, n] : next) {
        sqlite3_stmt* s = m.prepare("UPDATE Z_ENTITIES SET Z_MAX = ? WHERE Z_ENT = ?", error);
        if (!s) return rollback(false);
        sqlite3_bind_int64(s, 1, n);
        sqlite3_bind_int(s, 2, t->rootEnt);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return rollback(m.sqlError(error, ErrorCode::StoreSave, "cannot count keys"));
    }
    auto keyOf = [&](const ObjectID& id) -> std::int64_t {
        if (id.isNull() || id.persistentStore() != this) return 0;
        if (!id.isTemporaryID()) return id.primaryKey();
        auto it = temporary.find(id.primaryKey());
        return it == temporary.end() ? 0 : it->second;
    };
    auto bindObject = [&](sqlite3_stmt* s, ManagedObject* o, int at) {
        const EntityDescription& e = o->entity();
        const auto& attrs = e.attributes();
        for (std::size_t i = 0; i < attrs.size(); ++i) bindValue(s, at++, o->valueAtSlot(int(i)), attrs[i]->type);
        const EntityInfo& ei = m.info(&e);
        for (std::size_t i = 0; i < ei.relColumn.size(); ++i) {
            if (ei.relColumn[i] < 0) continue;
            std::int64_t k = keyOf(o->relatedIDAtSlot(int(i)));
            if (k) sqlite3_bind_int64(s, at++, k);
            else sqlite3_bind_null(s, at++);
        }
        return at;
    };
    for (std::size_t i = 0; i < batch.inserted.size(); ++i) {
        ManagedObject* o = batch.inserted[i];
        const EntityInfo& ei = m.info(&o->entity());
        sqlite3_stmt* s = m.prepare(ei.insertSQL, error);
        if (!s) return rollback(false);
        sqlite3_bind_int64(s, 1, batch.insertedKeys[i]);
        sqlite3_bind_int(s, 2, ei.ent);
        bindObject(s, o, 3);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return rollback(m.sqlError(error, ErrorCode::StoreSave, "cannot insert " + o->entity().name()));
    }
    for (ManagedObject* o : batch.updated) {
        const EntityInfo& ei = m.info(&o->entity());
        if (ei.updateSQL.empty()) continue;
        sqlite3_stmt* s = m.prepare(ei.updateSQL, error);
        if (!s) return rollback(false);
        int at = bindObject(s, o, 1);
        sqlite3_bind_int64(s, at, o->objectID().primaryKey());
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return rollback(m.sqlError(error, ErrorCode::StoreSave, "cannot update " + o->entity().name()));
    }
    for (ManagedObject* o : batch.deleted) {
        const EntityInfo& ei = m.info(&o->entity());
        sqlite3_stmt* s = m.prepare("DELETE FROM " + quoted(ei.table->name) + " WHERE Z_PK = ?", error);
        if (!s) return rollback(false);
        sqlite3_bind_int64(s, 1, o->objectID().primaryKey());
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return rollback(m.sqlError(error, ErrorCode::StoreSave, "cannot delete " + o->entity().name()));
        for (const std::string& sql : ei.nullifySQL) {
            sqlite3_stmt* n = m.prepare(sql, error);
            if (!n) return rollback(false);
            sqlite3_bind_int64(n, 1, o->objectID().primaryKey());
            rc = sqlite3_step(n);
            sqlite3_reset(n);
            if (rc != SQLITE_DONE) return rollback(m.sqlError(error, ErrorCode::StoreSave, "cannot clear references"));
        }
    }
    if (m.metadataDirty && !m.writeMetadata(error)) return rollback(false);
    if (!m.exec("COMMIT", error)) return rollback(false);
    return true;
}

// ---- coordinator ----

PersistentStoreCoordinator::PersistentStoreCoordinator(ModelPtr model) : model_(std::move(model)) {}
PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

namespace {
sqlite3* openConnection(const std::string& path, int flags, Error* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        fail(error, ErrorCode::StoreOpen, std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "?"));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

// Reads the metadata row; 0 = fine, else the error is set.
bool readMetadata(sqlite3* db, fnd::Dictionary& out, std::string& uuid, Error* error) {
    Stmt s;
    if (sqlite3_prepare_v2(db, "SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1", -1, &s.s, nullptr) != SQLITE_OK)
        return fail(error, ErrorCode::FileCorrupt, std::string("not a store: ") + sqlite3_errmsg(db));
    if (sqlite3_step(s.s) != SQLITE_ROW) return fail(error, ErrorCode::FileCorrupt, "the store has no metadata");
    const unsigned char* u = sqlite3_column_text(s.s, 0);
    uuid = u ? reinterpret_cast<const char*>(u) : "";
    const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.s, 1));
    fnd::Data bytes(b, b + sqlite3_column_bytes(s.s, 1));
    auto v = codec::decode(bytes);
    if (!v || !v->isDictionary()) return fail(error, ErrorCode::FileCorrupt, "the store's metadata is garbled");
    out = v->asDictionary();
    return true;
}

bool hasTables(sqlite3* db, bool& any, Error* error) {
    Stmt s;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &s.s, nullptr) != SQLITE_OK || sqlite3_step(s.s) != SQLITE_ROW)
        return fail(error, ErrorCode::FileCorrupt, std::string("not a store: ") + sqlite3_errmsg(db));
    any = sqlite3_column_int(s.s, 0) > 0;
    return true;
}
}  // namespace

PersistentStore* PersistentStoreCoordinator::addPersistentStore(const std::string& type, const std::string&,
                                                                const std::string& path, const StoreOptions& options,
                                                                Error* error) {
    std::lock_guard g(mutex_);
    if (type != kSQLiteStoreType) {
        fail(error, ErrorCode::StoreOpen, "unknown store type " + type);
        return nullptr;
    }
    if (!stores_.empty()) {
        fail(error, ErrorCode::StoreOpen, "the coordinator already has a store");
        return nullptr;
    }
    if (!model_ || !model_->validate(error)) return nullptr;
    bool exists = fnd::FileManager::fileExists(path);
    if (exists && fnd::FileManager::isDirectory(path)) {
        fail(error, ErrorCode::StoreOpen, path + " is a folder");
        return nullptr;
    }
    if (!options.readOnly) {
        std::string folder = fnd::path::deletingLastComponent(path);
        if (exists ? !fileWritable(path) : !fileWritable(folder.empty() ? "." : folder)) {
            fail(error, ErrorCode::FileWriteNoPermission, "cannot write " + path);
            return nullptr;
        }
    } else if (!exists) {
        fail(error, ErrorCode::FileNoSuchFile, "no store at " + path);
        return nullptr;
    }
    auto impl = std::make_unique<PersistentStore::Impl>();
    impl->path = path;
    impl->type = type;
    impl->model = model_;
    impl->readOnly = options.readOnly;
    impl->db = openConnection(path, options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), error);
    if (!impl->db) return nullptr;
    bool any = false;
    if (!hasTables(impl->db, any, error)) return nullptr;
    impl->layout();
    sqlite3_create_function_v2(impl->db, "hv_fold", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlFold, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(impl->db, "hv_like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLike, nullptr, nullptr, nullptr);
    if (!any) {
        if (options.readOnly) {
            fail(error, ErrorCode::FileCorrupt, "not a store: " + path);
            return nullptr;
        }
        if (!impl->exec("PRAGMA journal_mode=WAL", error) || !impl->createSchema(error)) {
            impl.reset();
            if (!exists) fnd::FileManager::removeItem(path);
            return nullptr;
        }
    } else {
        if (!readMetadata(impl->db, impl->metadata, impl->uuid, error)) return nullptr;
        if (!model_->isConfigurationCompatibleWithStoreMetadata(impl->metadata)) {
            fail(error, ErrorCode::StoreIncompatibleModel, "the model does not fit the store at " + path);
            return nullptr;
        }
        if (!impl->readEnts(error)) return nullptr;
        if (!options.readOnly && !impl->exec("PRAGMA journal_mode=WAL", error)) return nullptr;
        impl->applySystemMetadata();
        if (impl->metadata[kStoreModelVersionIdentifiersKey] != fnd::Value(model_->versionIdentifiersValue())) impl->metadataDirty = true;
    }
    stores_.push_back(std::unique_ptr<PersistentStore>(new PersistentStore(std::move(impl))));
    return stores_.back().get();
}

bool PersistentStoreCoordinator::removePersistentStore(PersistentStore* store, Error* error) {
    std::lock_guard g(mutex_);
    auto it = std::find_if(stores_.begin(), stores_.end(), [&](const auto& s) { return s.get() == store; });
    if (it == stores_.end()) return fail(error, ErrorCode::StoreOpen, "not a store of this coordinator");
    stores_.erase(it);
    return true;
}

PersistentStore* PersistentStoreCoordinator::persistentStoreForPath(const std::string& path) const {
    std::lock_guard g(mutex_);
    for (const auto& s : stores_)
        if (s->path() == path) return s.get();
    return nullptr;
}

fnd::Dictionary PersistentStoreCoordinator::metadataForPersistentStore(const PersistentStore* store) const {
    std::lock_guard g(mutex_);
    return store ? store->impl_->metadata : fnd::Dictionary();
}

void PersistentStoreCoordinator::setMetadata(const fnd::Dictionary& metadata, PersistentStore* store) {
    std::lock_guard g(mutex_);
    if (!store) return;
    store->impl_->metadata = metadata;
    store->impl_->applySystemMetadata();
    store->impl_->metadataDirty = true;
}

std::optional<fnd::Dictionary> PersistentStoreCoordinator::metadataForPersistentStore(const std::string& type, const std::string& path,
                                                                                    Error* error) {
    if (type != kSQLiteStoreType) {
        fail(error, ErrorCode::StoreOpen, "unknown store type " + type);
        return std::nullopt;
    }
    if (!fnd::FileManager::fileExists(path) || fnd::FileManager::isDirectory(path)) {
        fail(error, ErrorCode::FileNoSuchFile, "no store at " + path);
        return std::nullopt;
    }
    sqlite3* db = openConnection(path, fileWritable(path) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, error);
    if (!db) return std::nullopt;
    fnd::Dictionary md;
    std::string uuid;
    bool ok = readMetadata(db, md, uuid, error);
    sqlite3_close_v2(db);
    if (!ok) return std::nullopt;
    return md;
}

bool PersistentStoreCoordinator::setMetadataForPersistentStore(const fnd::Dictionary& metadata, const std::string& type,
                                                               const std::string& path, Error* error) {
    auto current = metadataForPersistentStore(type, path, error);
    if (!current) return false;
    if (!fileWritable(path)) return fail(error, ErrorCode::FileWriteNoPermission, "cannot write " + path);
    fnd::Dictionary md = metadata;
    for (const char* k : {kStoreModelVersionHashesKey, kStoreModelVersionIdentifiersKey, kStoreTypeKey, kStoreUUIDKey}) {
        auto it = current->find(k);
        if (it != current->end()) md[k] = it->second;
        else md.erase(k);
    }
    sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE, error);
    if (!db) return false;
    fnd::Data bytes = codec::encode(fnd::Value(md));
    Stmt s;
    bool ok = sqlite3_prepare_v2(db, "UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1", -1, &s.s, nullptr) == SQLITE_OK &&
              sqlite3_bind_blob(s.s, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(s.s) == SQLITE_DONE;
    if (!ok) fail(error, ErrorCode::StoreSave, std::string("cannot write the metadata: ") + sqlite3_errmsg(db));
    sqlite3_finalize(s.s);
    s.s = nullptr;
    sqlite3_close_v2(db);
    return ok;
}

// ---- object ids ----

const std::string& ObjectID::entityName() const {
    static const std::string none;
    return entity_ ? entity_->name() : none;
}

bool ObjectID::sameTable(const ObjectID& o) const {
    if (entity_ == o.entity_) return true;
    if (!entity_ || !o.entity_) return false;
    return entity_->rootEntity() == o.entity_->rootEntity();
}

std::string ObjectID::description() const {
    if (!entity_) return "<no object>";
    return "<" + entity_->name() + (temporary_ ? " t" : " p") + std::to_string(key_) + ">";
}

}  // namespace store
