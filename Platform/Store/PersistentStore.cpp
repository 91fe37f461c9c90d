// The SQLite store: one table per inheritance tree (a row's Z_ENT names its entity), columns
// Z<ATTRIBUTE>, a metadata table read without opening the store, and an entity table that keeps
// each tree's highest key so keys are never handed out twice. WAL journal.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "Foundation/Text.h"
#include "Foundation/FileManager.h"
#include "Store/PersistentStoreCoordinator.h"
#include "Store/Predicate.h"
#include "Store/Sql.h"
#include "Store/ValueCodec.h"

namespace store {

namespace {

// A save that puts at least this many rows into an empty table builds that table's indexes after
// the rows.
constexpr std::int64_t kBulkInsertRows = 1000;

std::string quoted(const std::string& ident) { return "\"" + ident + "\""; }

// A store that SQLite calls damaged, or that lacks the tables of a store (a statement naming them
// does not prepare), is no sound store. A disk without room for what reading it takes (SQLite's
// index of its log) is said as such. Any other failure to read it (an I/O error, a lock held
// elsewhere, no memory) is a failure to open it now, which a later try may not meet.
template <class Failed>
ErrorCode readFailure(const Failed& failed) {
    if (sql::meansDamage(failed.errorCode())) return ErrorCode::FileCorrupt;
    return failed.outOfSpace() ? ErrorCode::FileWriteOutOfSpace : ErrorCode::StoreOpen;
}
ErrorCode prepareFailure(const sql::Connection& db) { return db.errorCode() == sql::kError ? ErrorCode::FileCorrupt : readFailure(db); }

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

// `inPlace`: the value outlives the statement's run, so its bytes need no copy.
bool bindValue(sql::Statement& s, int i, const fnd::Value& v, AttributeType type, bool inPlace = false) {
    if (v.isNull()) return s.bindNull(i);
    switch (type) {
        case AttributeType::Double:
        case AttributeType::Float: return s.bindDouble(i, v.asDouble());
        case AttributeType::Date: return s.bindDouble(i, v.asDate().secondsSinceReference);
        case AttributeType::String: return inPlace ? s.bindTextInPlace(i, v.asString()) : s.bindText(i, v.asString());
        case AttributeType::Binary: return inPlace ? s.bindBlobInPlace(i, v.asData()) : s.bindBlob(i, v.asData());
        default:
            if (v.isReal()) return s.bindDouble(i, v.asDouble());
            return s.bindInt(i, v.isBool() ? (v.asBool() ? 1 : 0) : v.asInt());
    }
}

fnd::Value columnValue(const sql::Statement& s, int i, AttributeType type) {
    sql::ColumnType kind = s.columnType(i);
    if (kind == sql::ColumnType::Null) return fnd::Value();
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: return fnd::Value(static_cast<long long>(s.columnInt(i)));
        case AttributeType::Boolean: return fnd::Value(s.columnInt(i) != 0);
        case AttributeType::Double:
        case AttributeType::Float: return fnd::Value(s.columnDouble(i));
        case AttributeType::Date: return fnd::Value(fnd::Date{s.columnDouble(i)});
        case AttributeType::String: return fnd::Value(std::string(s.columnText(i)));
        case AttributeType::Binary: {
            auto b = s.columnBlob(i);
            return fnd::Value(fnd::Data(b.begin(), b.end()));
        }
        case AttributeType::Undefined:
            if (kind == sql::ColumnType::Integer) return fnd::Value(static_cast<long long>(s.columnInt(i)));
            if (kind == sql::ColumnType::Real) return fnd::Value(s.columnDouble(i));
            return fnd::Value();
    }
    return fnd::Value();
}

// A column as SQL, converted the way reading it as the attribute's type and writing it back would:
// a store copied by SQL holds what one copied object by object would.
std::string storedForm(const std::string& column, AttributeType type) {
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: return "CAST(" + column + " AS INTEGER)";
        case AttributeType::Boolean: return "(CAST(" + column + " AS INTEGER) != 0)";
        case AttributeType::Double:
        case AttributeType::Float:
        case AttributeType::Date: return "CAST(" + column + " AS REAL)";
        case AttributeType::String: return "CAST(" + column + " AS TEXT)";
        case AttributeType::Binary: return "NULLIF(CAST(" + column + " AS BLOB), x'')";  // empty data is stored as NULL
        case AttributeType::Undefined: break;
    }
    return column;
}

// SQL functions that share the in-memory rules for [c]/[d] and LIKE.
sql::SqlValue sqlFold(const sql::FunctionArgs& a) {
    if (a.type(0) != sql::ColumnType::Text) return {};
    return text::fold(a.text(0), unsigned(a.integer(1)));
}

sql::SqlValue sqlLike(const sql::FunctionArgs& a) {
    if (a.type(0) != sql::ColumnType::Text || a.type(1) != sql::ColumnType::Text) return std::int64_t(0);
    return std::int64_t(text::like(a.text(0), a.text(1), unsigned(a.integer(2))) ? 1 : 0);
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

}  // namespace

struct PersistentStore::Impl {
    sql::Connection db;
    std::string path, type, uuid;
    bool readOnly = false;
    ModelPtr model;
    fnd::Dictionary metadata;
    bool metadataDirty = false;
    std::vector<std::unique_ptr<TableInfo>> tables;
    std::map<const EntityDescription*, EntityInfo> entities;
    std::vector<EntityInfo*> byEnt;  // index: Z_ENT
    sql::StatementCache cache;  // declared after db: its statements are finalised first

    bool sqlError(Error* error, ErrorCode code, const std::string& what) const {
        return fail(error, code, what + ": " + db.errorMessage());
    }
    static bool stepError(Error* error, ErrorCode code, const std::string& what, const sql::Statement& s) {
        return fail(error, code, what + ": " + s.errorMessage());
    }

    sql::StatementCache::Handle prepare(const std::string& text, Error* error) {
        auto h = cache.get(db, text);
        if (!h) sqlError(error, ErrorCode::InvalidRequest, "cannot prepare statement");
        return h;
    }

    bool exec(const char* text, Error* error) {
        if (db.exec(text)) return true;
        return fail(error, readFailure(db), std::string("statement failed: ") + db.errorMessage());
    }

    void layout() {
        for (const auto& ep : model->entities()) {
            const EntityDescription* root = ep.get();
            if (root->superentity()) continue;
            auto t = std::make_unique<TableInfo>();
            t->root = root;
            t->name = "Z" + fnd::text::toUpper(root->name());
            std::set<std::string> used;
            std::map<const void*, int> columnOf;
            std::vector<const EntityDescription*> order{root};
            for (std::size_t i = 0; i < order.size(); ++i) {
                std::vector<const EntityDescription*> subs = order[i]->subentities();
                std::sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
                order.insert(order.end(), subs.begin(), subs.end());
            }
            auto addColumn = [&](const void* prop, const std::string& name, AttributeType type, bool indexed, bool byEntity) {
                std::string base = "Z" + fnd::text::toUpper(name), col = base;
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
        for (auto& entry : entities) {
            EntityInfo& info = entry.second;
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
        sql::Transaction tx(db);
        if (!tx) return sqlError(error, readFailure(db), "cannot create the store");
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
        if (!exec(sql.c_str(), error)) return false;
        // Entity names come from the model, so they are bound rather than spliced into the text.
        {
            sql::Statement ins = db.prepare("INSERT INTO Z_ENTITIES (Z_ENT, Z_NAME, Z_SUPER) VALUES (?, ?, ?)");
            if (!ins) return sqlError(error, readFailure(db), "cannot record the entities");
            for (const auto& ent : model->entities()) {
                ins.bindInt(1, ents[ent->name()]);
                ins.bindText(2, ent->name());
                if (ent->superentity()) ins.bindInt(3, ents[ent->superentity()->name()]);
                else ins.bindNull(3);
                if (!ins.run()) return stepError(error, readFailure(ins), "cannot record the entities", ins);
                ins.reset();
            }
        }
        assignEnts(ents);
        uuid = newUUID();
        metadata[kStoreUUIDKey] = uuid;
        applySystemMetadata();
        if (!writeMetadata(error)) return false;
        return tx.commit() || sqlError(error, readFailure(db), "cannot create the store");
    }

    bool readEnts(Error* error) {
        sql::Statement s = db.prepare("SELECT Z_ENT, Z_NAME FROM Z_ENTITIES");
        if (!s) return sqlError(error, prepareFailure(db), "the store has no entity table");
        std::map<std::string, int> ents;
        bool read = s.forEachRow([&](sql::Statement& row) {
            std::int64_t ent = row.columnInt(0);
            if (!row.isNull(1) && ent > 0 && ent < 100000) ents[std::string(row.columnText(1))] = int(ent);
        });
        if (!read) return stepError(error, readFailure(s), "cannot read the entity table", s);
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
        auto s = prepare("INSERT OR REPLACE INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?, ?)", error);
        if (!s) return false;
        s->bindText(1, uuid);
        s->bindBlob(2, bytes);
        if (!s->run()) return stepError(error, ErrorCode::StoreSave, "cannot write the metadata", *s);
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

    // Drops the table's indexes (those the file declares), adding their statements to `dropped`
    // so that they can be built again.
    bool takeIndexes(const TableInfo& t, std::vector<std::pair<std::string, std::string>>& dropped, Error* error) {
        auto s = prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", error);
        if (!s) return false;
        s->bindText(1, t.name);
        std::vector<std::pair<std::string, std::string>> found;
        const bool read = s->forEachRow([&](sql::Statement& row) {
            found.emplace_back(std::string(row.columnText(0)), std::string(row.columnText(1)));
        });
        if (!read) return stepError(error, ErrorCode::StoreSave, "cannot read the indexes", *s);
        for (auto& index : found) {
            if (!db.exec("DROP INDEX " + quoted(index.first))) return sqlError(error, ErrorCode::StoreSave, "cannot set the indexes aside");
            dropped.push_back(std::move(index));
        }
        return true;
    }

    // Builds again the indexes takeIndexes set aside.
    bool buildIndexes(const std::vector<std::pair<std::string, std::string>>& dropped, Error* error) {
        for (const auto& [name, statement] : dropped)
            if (!db.exec(statement)) return sqlError(error, ErrorCode::StoreSave, "cannot build the index " + name);
        return true;
    }

    static bool bindAll(sql::Statement& s, const std::vector<std::pair<fnd::Value, AttributeType>>& binds, int first = 1) {
        for (std::size_t i = 0; i < binds.size(); ++i)
            if (!bindValue(s, first + int(i), binds[i].first, binds[i].second)) return false;
        return true;
    }

    bool readRow(const sql::Statement& s, StoreRow& row) const {
        std::int64_t ent = s.columnInt(1);
        if (ent <= 0 || std::uint64_t(ent) >= byEnt.size() || !byEnt[std::size_t(ent)]) return false;
        const EntityInfo& ei = *byEnt[std::size_t(ent)];
        row.entity = ei.entity;
        row.key = s.columnInt(0);
        const auto& attrs = ei.entity->attributes();
        row.values.clear();
        row.values.reserve(attrs.size());
        for (std::size_t i = 0; i < attrs.size(); ++i) row.values.push_back(columnValue(s, 2 + ei.attrColumn[i], attrs[i]->type));
        row.related.assign(ei.relColumn.size(), 0);
        for (std::size_t i = 0; i < ei.relColumn.size(); ++i)
            if (ei.relColumn[i] >= 0) row.related[i] = s.columnInt(2 + ei.relColumn[i]);
        return true;
    }

    // The rows of `copies` from the store `from`, its file attached as hv_source. Statements that
    // read the source are not cached: they must not outlive the attachment.
    bool copyAttachedRows(const Impl& from, const std::vector<RowCopy>& copies, Error* error) {
        // Deferred: only this store is written; the source may not even be writable.
        sql::Transaction tx(db, sql::Transaction::Kind::Deferred);
        if (!tx) return sqlError(error, ErrorCode::StoreSave, "cannot start the copy");
        std::map<const TableInfo*, std::vector<const RowCopy*>> byTable;
        for (const RowCopy& copy : copies) byTable[info(copy.destination).table].push_back(&copy);
        std::vector<std::pair<std::string, std::string>> deferredIndexes;  // name, statement
        for (const auto& [table, group] : byTable) {
            auto any = prepare("SELECT 1 FROM " + quoted(table->name) + " LIMIT 1", error);
            if (!any) return false;
            const sql::Step step = any->step();
            if (step == sql::Step::Error) return stepError(error, ErrorCode::StoreSave, "cannot read " + table->name, *any);
            const bool empty = step == sql::Step::Done;
            if (empty && copiesWholeTable(from, *table, group)) {
                if (!copyWholeTable(*table, group, error)) return false;
                continue;
            }
            // As in a save: an empty table that takes many rows builds its indexes after them.
            std::int64_t incoming = 0;
            for (const RowCopy* copy : group) incoming += copy->rows;
            if (empty && incoming >= kBulkInsertRows && !takeIndexes(*table, deferredIndexes, error)) return false;
            for (const RowCopy* copy : group)
                if (!copyEntityRows(from, *copy, error)) return false;
        }
        if (!buildIndexes(deferredIndexes, error)) return false;
        for (const auto& entry : byTable) {
            const TableInfo& table = *entry.first;
            auto counter = prepare("UPDATE Z_ENTITIES SET Z_MAX = MAX(Z_MAX, (SELECT IFNULL(MAX(Z_PK), 0) FROM " + quoted(table.name) +
                                       ")) WHERE Z_ENT = ?",
                                   error);
            if (!counter) return false;
            counter->bindInt(1, table.rootEnt);
            if (!counter->run()) return stepError(error, ErrorCode::StoreSave, "cannot count keys", *counter);
        }
        return tx.commit() || sqlError(error, ErrorCode::StoreSave, "cannot finish the copy");
    }

    // Whether the source's table of that name is this one column for column and every entity
    // copied into it keeps its number and takes each value from its own column, with no default
    // to fill in: its records can then move whole, keys and index entries with them.
    bool copiesWholeTable(const Impl& from, const TableInfo& table, const std::vector<const RowCopy*>& group) const {
        const TableInfo* source = from.info(group.front()->source).table;
        if (source->name != table.name || source->columns.size() != table.columns.size()) return false;
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (source->columns[c].name != table.columns[c].name ||
                std::string_view(declaredType(source->columns[c].type)) != declaredType(table.columns[c].type))
                return false;
        for (const RowCopy* copy : group) {
            const EntityInfo& s = from.info(copy->source);
            const EntityInfo& d = info(copy->destination);
            const auto& attrs = copy->destination->attributes();
            if (s.table != source || s.ent != d.ent || copy->slots.size() != attrs.size()) return false;
            for (const auto& [a, b] : copy->slots)
                if (s.attrColumn[std::size_t(a)] != d.attrColumn[std::size_t(b)] || !attrs[std::size_t(b)]->defaultValue.isNull()) return false;
        }
        return true;
    }

    // SQLite moves the records of identical tables without decoding them. Rows of entities that
    // are not copied (removed, made by objects, or of no entity at all) leave again.
    bool copyWholeTable(const TableInfo& table, const std::vector<const RowCopy*>& group, Error* error) {
        if (!db.exec("INSERT INTO main." + quoted(table.name) + " SELECT * FROM hv_source." + quoted(table.name)))
            return sqlError(error, ErrorCode::StoreSave, "cannot copy " + table.name);
        std::string kept;
        for (const RowCopy* copy : group) kept += (kept.empty() ? "" : ", ") + std::to_string(info(copy->destination).ent);
        if (!db.exec("DELETE FROM main." + quoted(table.name) + " WHERE Z_ENT NOT IN (" + kept + ")"))
            return sqlError(error, ErrorCode::StoreSave, "cannot copy " + table.name);
        return true;
    }

    bool copyEntityRows(const Impl& from, const RowCopy& copy, Error* error) {
        const EntityInfo& source = from.info(copy.source);
        const EntityInfo& dest = info(copy.destination);
        // Leaving Z_PK out numbers the rows on from the table's largest key, in the order selected.
        std::string columns = "Z_ENT", values = "?";
        std::vector<std::pair<fnd::Value, AttributeType>> binds{{fnd::Value(dest.ent), AttributeType::Integer64}};
        const auto& attrs = copy.destination->attributes();
        for (std::size_t slot = 0; slot < attrs.size(); ++slot) {
            const AttributeType type = attrs[slot]->type;
            columns += ", " + quoted(dest.table->columns[std::size_t(dest.attrColumn[slot])].name);
            fnd::Value fallback;
            if (!attrs[slot]->defaultValue.isNull()) coerceValue(attrs[slot]->defaultValue, type, fallback);
            auto pair = std::find_if(copy.slots.begin(), copy.slots.end(), [&](const auto& p) { return p.second == int(slot); });
            if (pair == copy.slots.end()) {
                values += fallback.isNull() ? ", NULL" : ", ?";
            } else {
                const std::string column = quoted(source.table->columns[std::size_t(source.attrColumn[std::size_t(pair->first)])].name);
                values += ", " + (fallback.isNull() ? storedForm(column, type)
                                                    : "CASE WHEN " + column + " IS NULL THEN ? ELSE " + storedForm(column, type) + " END");
            }
            if (!fallback.isNull()) binds.emplace_back(std::move(fallback), type);
        }
        binds.emplace_back(fnd::Value(source.ent), AttributeType::Integer64);
        sql::Statement insert = db.prepare("INSERT INTO main." + quoted(dest.table->name) + " (" + columns + ") SELECT " + values +
                                           " FROM hv_source." + quoted(source.table->name) + " WHERE Z_ENT = ? ORDER BY Z_PK");
        if (!insert) return sqlError(error, ErrorCode::StoreSave, "cannot copy " + copy.source->name());
        if (!bindAll(insert, binds) || !insert.run()) return stepError(error, ErrorCode::StoreSave, "cannot copy " + copy.source->name(), insert);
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
    auto s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    if (!Impl::bindAll(*s, binds)) {
        Impl::stepError(error, ErrorCode::InvalidRequest, "cannot bind", *s);
        return std::nullopt;
    }
    std::vector<StoreRow> rows;
    bool read = s->forEachRow([&](sql::Statement& st) {
        StoreRow row;
        if (m.readRow(st, row)) rows.push_back(std::move(row));
    });
    if (!read) {
        Impl::stepError(error, ErrorCode::InvalidRequest, "fetch failed", *s);
        return std::nullopt;
    }
    return rows;
}

std::optional<std::int64_t> PersistentStore::countRows(const FetchRequest& r, const EntityDescription* entity, Error* error) {
    Impl& m = *impl_;
    std::string sql = "SELECT COUNT(*) FROM " + quoted(m.info(entity).table->name);
    std::vector<std::pair<fnd::Value, AttributeType>> binds;
    if (!m.whereClause(r, entity, false, sql, binds, error)) return std::nullopt;
    auto s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    Impl::bindAll(*s, binds);
    if (s->step() != sql::Step::Row) {
        Impl::stepError(error, ErrorCode::InvalidRequest, "count failed", *s);
        return std::nullopt;
    }
    std::int64_t n = s->columnInt(0);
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
    auto s = m.prepare(sql, error);
    if (!s) return std::nullopt;
    Impl::bindAll(*s, binds);
    std::vector<fnd::Dictionary> out;
    bool read = s->forEachRow([&](sql::Statement& st) {
        fnd::Dictionary d;
        for (std::size_t i = 0; i < types.size(); ++i) {
            fnd::Value v = columnValue(st, int(i), types[i]);
            if (!v.isNull()) d[r.propertiesToFetch[i].name] = std::move(v);
        }
        out.push_back(std::move(d));
    });
    if (!read) {
        Impl::stepError(error, ErrorCode::InvalidRequest, "fetch failed", *s);
        return std::nullopt;
    }
    return out;
}

std::optional<StoreRow> PersistentStore::fetchRow(const EntityDescription* kind, std::int64_t key, Error* error) {
    Impl& m = *impl_;
    const EntityInfo& ei = m.info(kind);
    auto s = m.prepare(ei.table->selectPrefix + " WHERE Z_PK = ?", error);
    if (!s) return std::nullopt;
    s->bindInt(1, key);
    StoreRow row;
    sql::Step step = s->step();
    if (step == sql::Step::Error) {
        Impl::stepError(error, ErrorCode::InvalidRequest, "fetch failed", *s);
        return std::nullopt;
    }
    bool found = step == sql::Step::Row && m.readRow(*s, row) && row.entity->isKindOfEntity(kind);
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
    sql::Transaction tx(m.db);
    if (!tx) return m.sqlError(error, ErrorCode::StoreSave, "cannot start the save");
    // Every failure below returns through here: the transaction rolls back as it goes.
    auto failed = [&](bool result) {
        batch.insertedKeys.clear();
        batch.keyOfTemporary.clear();
        return result;
    };
    // Keys for the new rows, one counter per table, and how many rows each table gets.
    std::map<TableInfo*, std::int64_t> next, inserts;
    for (ManagedObject* o : batch.inserted) ++inserts[m.info(&o->entity()).table];
    for (const auto& [t, count] : inserts) next[t] = 0;
    // An empty table that takes many rows builds its indexes once after them, rather than row by
    // row: sorting the keys once is cheaper than a tree descent for each.
    std::vector<std::pair<std::string, std::string>> deferredIndexes;  // name, statement
    for (auto& [t, n] : next) {
        bool empty = false;
        {
            auto s = m.prepare("SELECT Z_MAX FROM Z_ENTITIES WHERE Z_ENT = ?", error);
            if (!s) return failed(false);
            s->bindInt(1, t->rootEnt);
            sql::Step step = s->step();
            if (step == sql::Step::Error) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot count keys", *s));
            n = step == sql::Step::Row ? s->columnInt(0) : 0;
            // A file copied from elsewhere may hold rows above the counter; never collide with them.
            auto mx = m.prepare("SELECT MAX(Z_PK) FROM " + quoted(t->name), error);
            if (!mx) return failed(false);
            step = mx->step();
            if (step == sql::Step::Error) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot count keys", *mx));
            if (step == sql::Step::Row) n = std::max<std::int64_t>(n, mx->columnInt(0));
            empty = step == sql::Step::Row && mx->isNull(0);
        }
        if (empty && inserts[t] >= kBulkInsertRows && !m.takeIndexes(*t, deferredIndexes, error)) return failed(false);
    }
    batch.insertedKeys.reserve(batch.inserted.size());
    {
        std::vector<std::int64_t> temporaryKeys;
        temporaryKeys.reserve(batch.inserted.size());
        for (ManagedObject* o : batch.inserted) {
            batch.insertedKeys.push_back(++next[m.info(&o->entity()).table]);
            temporaryKeys.push_back(o->objectID().primaryKey());
        }
        batch.resolveTemporaryKeys(temporaryKeys);
    }
    for (auto& [t, n] : next) {
        auto s = m.prepare("UPDATE Z_ENTITIES SET Z_MAX = ? WHERE Z_ENT = ?", error);
        if (!s) return failed(false);
        s->bindInt(1, n);
        s->bindInt(2, t->rootEnt);
        if (!s->run()) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot count keys", *s));
    }
    auto keyOf = [&](const ObjectID& id) -> std::int64_t {
        if (id.isNull() || id.persistentStore() != this) return 0;
        if (!id.isTemporaryID()) return id.primaryKey();
        return batch.permanentKey(id.primaryKey());
    };
    auto bindObject = [&](sql::Statement& s, ManagedObject* o, int at) {
        const EntityDescription& e = o->entity();
        const auto& attrs = e.attributes();
        for (std::size_t i = 0; i < attrs.size(); ++i) bindValue(s, at++, o->valueAtSlot(int(i)), attrs[i]->type, true);
        const EntityInfo& ei = m.info(&e);
        for (std::size_t i = 0; i < ei.relColumn.size(); ++i) {
            if (ei.relColumn[i] < 0) continue;
            std::int64_t k = keyOf(o->relatedIDAtSlot(int(i)));
            if (k) s.bindInt(at++, k);
            else s.bindNull(at++);
        }
        return at;
    };
    // Each entity's insert statement, taken once for the whole save.
    std::vector<std::pair<const EntityInfo*, sql::StatementCache::Handle>> inserting;
    const EntityInfo* lastInfo = nullptr;
    sql::Statement* insert = nullptr;
    for (std::size_t i = 0; i < batch.inserted.size(); ++i) {
        ManagedObject* o = batch.inserted[i];
        const EntityInfo& ei = m.info(&o->entity());
        if (&ei != lastInfo) {
            auto it = std::find_if(inserting.begin(), inserting.end(), [&](const auto& e) { return e.first == &ei; });
            if (it == inserting.end()) {
                auto h = m.prepare(ei.insertSQL, error);
                if (!h) return failed(false);
                inserting.emplace_back(&ei, std::move(h));
                it = inserting.end() - 1;
            }
            lastInfo = &ei;
            insert = &*it->second;
        }
        insert->bindInt(1, batch.insertedKeys[i]);
        insert->bindInt(2, ei.ent);
        bindObject(*insert, o, 3);
        if (!insert->run()) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot insert " + o->entity().name(), *insert));
        insert->reset();
    }
    if (!m.buildIndexes(deferredIndexes, error)) return failed(false);
    for (ManagedObject* o : batch.updated) {
        const EntityInfo& ei = m.info(&o->entity());
        if (ei.updateSQL.empty()) continue;
        auto s = m.prepare(ei.updateSQL, error);
        if (!s) return failed(false);
        int at = bindObject(*s, o, 1);
        s->bindInt(at, o->objectID().primaryKey());
        if (!s->run()) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot update " + o->entity().name(), *s));
    }
    for (ManagedObject* o : batch.deleted) {
        const EntityInfo& ei = m.info(&o->entity());
        auto s = m.prepare("DELETE FROM " + quoted(ei.table->name) + " WHERE Z_PK = ?", error);
        if (!s) return failed(false);
        s->bindInt(1, o->objectID().primaryKey());
        if (!s->run()) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot delete " + o->entity().name(), *s));
        for (const std::string& text : ei.nullifySQL) {
            auto n = m.prepare(text, error);
            if (!n) return failed(false);
            n->bindInt(1, o->objectID().primaryKey());
            if (!n->run()) return failed(Impl::stepError(error, ErrorCode::StoreSave, "cannot clear references", *n));
        }
    }
    if (m.metadataDirty && !m.writeMetadata(error)) return failed(false);
    if (!tx.commit()) return failed(m.sqlError(error, ErrorCode::StoreSave, "cannot finish the save"));
    return true;
}

bool PersistentStore::copyRows(const PersistentStore& source, const std::vector<RowCopy>& copies, Error* error) {
    Impl& m = *impl_;
    if (m.readOnly) return fail(error, ErrorCode::StoreSave, "the store was opened read-only");
    // The path is bound, never spliced into the statement.
    sql::Statement attach = m.db.prepare("ATTACH DATABASE ? AS hv_source");
    if (!attach) return m.sqlError(error, ErrorCode::StoreOpen, "cannot open " + source.path());
    attach.bindText(1, source.path());
    if (!attach.run()) return Impl::stepError(error, ErrorCode::StoreOpen, "cannot open " + source.path(), attach);
    const bool copied = m.copyAttachedRows(*source.impl_, copies, error);
    m.db.exec("DETACH DATABASE hv_source");
    return copied;
}

// ---- coordinator ----

PersistentStoreCoordinator::PersistentStoreCoordinator(ModelPtr model) : model_(std::move(model)) {}
PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

namespace {
bool openConnection(sql::Connection& db, const std::string& path, sql::OpenMode mode, int busyTimeoutMs, Error* error) {
    if (db.open(path, mode, false, busyTimeoutMs)) return true;
    return fail(error, readFailure(db), "cannot open " + path + ": " + db.errorMessage());
}

bool readMetadata(sql::Connection& db, fnd::Dictionary& out, std::string& uuid, Error* error) {
    sql::Statement s = db.prepare("SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1");
    if (!s) return fail(error, prepareFailure(db), "not a store: " + db.errorMessage());
    switch (s.step()) {
        case sql::Step::Error: return fail(error, readFailure(s), "cannot read the store's metadata: " + s.errorMessage());
        case sql::Step::Done: return fail(error, ErrorCode::FileCorrupt, "the store has no metadata");
        case sql::Step::Row: break;
    }
    uuid = std::string(s.columnText(0));
    auto b = s.columnBlob(1);
    auto v = codec::decode(fnd::Data(b.begin(), b.end()));
    if (!v || !v->isDictionary()) return fail(error, ErrorCode::FileCorrupt, "the store's metadata is garbled");
    out = v->asDictionary();
    return true;
}

bool hasTables(sql::Connection& db, bool& any, Error* error) {
    sql::Statement s = db.prepare("SELECT COUNT(*) FROM sqlite_master");
    if (!s) return fail(error, readFailure(db), "cannot read the store: " + db.errorMessage());
    if (s.step() != sql::Step::Row) return fail(error, readFailure(s), "cannot read the store: " + s.errorMessage());
    any = s.columnInt(0) > 0;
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
        // Whatever it holds, it is no store where one should be.
        fail(error, ErrorCode::FileCorrupt, path + " is a folder");
        return nullptr;
    }
    if (!options.readOnly) {
        if (!canWriteStore(path)) {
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
    if (!openConnection(impl->db, path, options.readOnly ? sql::OpenMode::ReadOnly : sql::OpenMode::Create,
                        options.busyTimeoutMilliseconds, error))
        return nullptr;
    bool any = false;
    if (!hasTables(impl->db, any, error)) return nullptr;
    impl->layout();
    if (!impl->db.defineFunction("hv_fold", 2, sqlFold) || !impl->db.defineFunction("hv_like", 3, sqlLike)) {
        impl->sqlError(error, ErrorCode::StoreOpen, "cannot open " + path);
        return nullptr;
    }
    if (!any) {
        if (options.readOnly) {
            fail(error, ErrorCode::FileCorrupt, "not a store: " + path);
            return nullptr;
        }
        if (!impl->exec(options.scratch ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF" : "PRAGMA journal_mode=WAL", error) ||
            !impl->createSchema(error)) {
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
        if (!options.readOnly &&
            !impl->exec(options.scratch ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF" : "PRAGMA journal_mode=WAL", error))
            return nullptr;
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
    if (!fnd::FileManager::fileExists(path)) {
        fail(error, ErrorCode::FileNoSuchFile, "no store at " + path);
        return std::nullopt;
    }
    if (fnd::FileManager::isDirectory(path)) {
        fail(error, ErrorCode::FileCorrupt, path + " is a folder");
        return std::nullopt;
    }
    fnd::Dictionary md;
    std::string uuid;
    if (canWriteStore(path)) {
        sql::Connection db;
        if (!openConnection(db, path, sql::OpenMode::ReadWrite, sql::kDefaultBusyTimeoutMs, error) ||
            !readMetadata(db, md, uuid, error))
            return std::nullopt;
        return md;
    }
    // A store that cannot be written is looked at without leaving anything beside it: a -wal and
    // -shm made by the look would keep the store's mode of now, and outlive it. With no -wal, or an
    // empty one, the file alone is the whole store and is read as it is. A -wal that holds
    // transactions is part of the store; SQLite reads it with its -shm, and a -shm it had to make
    // for that is removed once the look is over.
    struct stat wal {};
    if (::lstat((path + "-wal").c_str(), &wal) != 0 ? errno == ENOENT : S_ISREG(wal.st_mode) && wal.st_size == 0) {
        sql::Connection db;
        if (!openConnection(db, path, sql::OpenMode::Immutable, sql::kDefaultBusyTimeoutMs, error) ||
            !readMetadata(db, md, uuid, error))
            return std::nullopt;
        return md;
    }
    // Looks of this kind go one at a time, so that none removes a -shm another is reading with.
    static std::mutex looks;
    std::lock_guard g(looks);
    const std::string shm = path + "-shm";
    const bool hadShm = fnd::FileManager::fileExists(shm);
    Error readError;
    bool read, noShm = false;
    {
        sql::Connection db;
        read = openConnection(db, path, sql::OpenMode::ReadOnly, sql::kDefaultBusyTimeoutMs, &readError) &&
               readMetadata(db, md, uuid, &readError);
        noShm = !read && !hadShm && (db.errorCode() == sql::kCantOpen || db.errorCode() == sql::kIoError);
    }
    if (!hadShm && fnd::FileManager::fileExists(shm)) fnd::FileManager::removeItem(shm);
    if (read) return md;
    // SQLite reads a -wal only through a -shm. Without one, where none can be made (a folder that
    // takes no new file, a full disk), the store cannot be looked at, which says nothing of whether
    // it is whole: this is a store that cannot be written, never a damaged one.
    if (noShm) fail(error, ErrorCode::FileWriteNoPermission, "cannot read " + path + ": no -shm can be made beside its -wal");
    else if (error) *error = std::move(readError);
    return std::nullopt;
}

bool PersistentStoreCoordinator::canWriteStore(const std::string& path) {
    std::string folder = fnd::path::deletingLastComponent(path);
    if (folder.empty()) folder = ".";
    if (!fnd::FileManager::isWritable(folder) || ::access(folder.c_str(), X_OK) != 0) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!fnd::FileManager::isWritable(path)) return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string journal = path + suffix;
        if (::lstat(journal.c_str(), &st) == 0 && !fnd::FileManager::isWritable(journal) && !(S_ISREG(st.st_mode) && st.st_uid == ::geteuid()))
            return false;
    }
    return true;
}

bool PersistentStoreCoordinator::setMetadataForPersistentStore(const fnd::Dictionary& metadata, const std::string& type,
                                                               const std::string& path, Error* error) {
    auto current = metadataForPersistentStore(type, path, error);
    if (!current) return false;
    if (!fnd::FileManager::isWritable(path)) return fail(error, ErrorCode::FileWriteNoPermission, "cannot write " + path);
    fnd::Dictionary md = metadata;
    for (const char* k : {kStoreModelVersionHashesKey, kStoreModelVersionIdentifiersKey, kStoreTypeKey, kStoreUUIDKey}) {
        auto it = current->find(k);
        if (it != current->end()) md[k] = it->second;
        else md.erase(k);
    }
    sql::Connection db;
    if (!openConnection(db, path, sql::OpenMode::ReadWrite, sql::kDefaultBusyTimeoutMs, error)) return false;
    fnd::Data bytes = codec::encode(fnd::Value(md));
    sql::Statement s = db.prepare("UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1");
    if (!s) return fail(error, ErrorCode::StoreSave, "cannot write the metadata: " + db.errorMessage());
    s.bindBlob(1, bytes);
    if (!s.run()) return fail(error, ErrorCode::StoreSave, "cannot write the metadata: " + s.errorMessage());
    return true;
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
