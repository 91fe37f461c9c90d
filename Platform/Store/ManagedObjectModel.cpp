#include "Store/ManagedObjectModel.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "Foundation/Text.h"

namespace store {

std::string Error::description() const {
    return "store error " + std::to_string(int(code)) + (message.empty() ? "" : ": " + message);
}

bool fail(Error* out, ErrorCode code, std::string message) {
    if (out) *out = Error{code, std::move(message)};
    return false;
}

bool isKnownAttributeType(std::int64_t code) {
    switch (code) {
        case 100: case 200: case 300: case 500: case 600: case 700: case 800: case 900: case 1000:
            return true;
        default:
            return false;
    }
}

EntityDescription::EntityDescription(std::string name, std::string parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

void EntityDescription::addAttribute(AttributeDescription a) { attributes_.push_back(std::move(a)); }

void EntityDescription::addAttribute(std::string name, AttributeType type, fnd::Value defaultValue, bool indexed) {
    attributes_.push_back(AttributeDescription{std::move(name), type, true, std::move(defaultValue), indexed});
}

void EntityDescription::addRelationship(RelationshipDescription r) { relationships_.push_back(std::move(r)); }

bool EntityDescription::isKindOfEntity(const EntityDescription* other) const {
    for (const EntityDescription* e = this; e; e = e->super_)
        if (e == other) return true;
    return false;
}

int EntityDescription::attributeSlot(std::string_view name) const {
    for (std::size_t i = 0; i < allAttributes_.size(); ++i)
        if (allAttributes_[i]->name == name) return int(i);
    return -1;
}

int EntityDescription::relationshipSlot(std::string_view name) const {
    for (std::size_t i = 0; i < allRelationships_.size(); ++i)
        if (allRelationships_[i]->name == name) return int(i);
    return -1;
}

const AttributeDescription* EntityDescription::attributeNamed(std::string_view name) const {
    int s = attributeSlot(name);
    return s < 0 ? nullptr : allAttributes_[std::size_t(s)];
}

const RelationshipDescription* EntityDescription::relationshipNamed(std::string_view name) const {
    int s = relationshipSlot(name);
    return s < 0 ? nullptr : allRelationships_[std::size_t(s)];
}

namespace {
// FNV-1a over a canonical text, twice with different offsets, for a 16-byte digest.
fnd::Data digest(const std::string& text) {
    fnd::Data out;
    for (std::uint64_t seed : {UINT64_C(0xcbf29ce484222325), UINT64_C(0x84222325cbf29ce4)}) {
        std::uint64_t h = seed;
        for (unsigned char c : text) {
            h ^= c;
            h *= UINT64_C(0x100000001b3);
        }
        for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(h >> (8 * i)));
    }
    return out;
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 120 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

ManagedObjectModel::ManagedObjectModel(std::vector<EntityDescription> entities, std::vector<std::string> ids)
    : versionIdentifiers_(std::move(ids)) {
    setEntities(std::move(entities));
}

ManagedObjectModel::ManagedObjectModel(const ManagedObjectModel& o) { *this = o; }

ManagedObjectModel& ManagedObjectModel::operator=(const ManagedObjectModel& o) {
    if (this == &o) return *this;
    std::vector<EntityDescription> copies;
    for (const auto& e : o.entities_) copies.push_back(*e);
    versionIdentifiers_ = o.versionIdentifiers_;
    setEntities(std::move(copies));
    return *this;
}

void ManagedObjectModel::setEntities(std::vector<EntityDescription> entities) {
    entities_.clear();
    for (auto& e : entities) entities_.push_back(std::make_unique<EntityDescription>(std::move(e)));
    link();
}

void ManagedObjectModel::addEntity(EntityDescription e) {
    entities_.push_back(std::make_unique<EntityDescription>(std::move(e)));
    link();
}

const EntityDescription* ManagedObjectModel::entityNamed(std::string_view name) const {
    for (const auto& e : entities_)
        if (e->name_ == name) return e.get();
    return nullptr;
}

void ManagedObjectModel::link() {
    linkError_.clear();
    for (auto& e : entities_) {
        e->model_ = this;
        e->super_ = nullptr;
        e->root_ = nullptr;
        e->subs_.clear();
        e->allAttributes_.clear();
        e->allRelationships_.clear();
    }
    for (auto& e : entities_) {
        if (e->parent_.empty()) continue;
        auto* p = const_cast<EntityDescription*>(entityNamed(e->parent_));
        if (!p || p == e.get()) {
            linkError_ = "entity " + e->name_ + " names an unknown parent " + e->parent_;
            continue;
        }
        e->super_ = p;
        p->subs_.push_back(e.get());
    }
    for (auto& e : entities_) {
        std::vector<const EntityDescription*> chain;
        for (const EntityDescription* x = e.get(); x; x = x->super_) {
            if (std::find(chain.begin(), chain.end(), x) != chain.end()) {
                linkError_ = "entity " + e->name_ + " inherits from itself";
                break;
            }
            chain.push_back(x);
        }
        e->root_ = chain.back();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const auto& a : (*it)->attributes_) e->allAttributes_.push_back(&a);
            for (const auto& r : (*it)->relationships_) e->allRelationships_.push_back(&r);
        }
    }
    for (auto& e : entities_) {
        std::string text = e->name_ + "|" + (e->abstract_ ? "A" : "C") + "|" + e->parent_ + "|";
        std::vector<std::string> parts;
        for (const auto& a : e->attributes_)
            parts.push_back("a:" + a.name + ":" + std::to_string(int(a.type)) + ":" + (a.optional ? "o" : "r"));
        for (const auto& r : e->relationships_)
            parts.push_back("r:" + r.name + ":" + r.destinationEntity + ":" + r.inverseName + ":" + (r.toMany ? "m" : "1"));
        std::sort(parts.begin(), parts.end());
        for (const auto& p : parts) text += p + ";";
        e->hash_ = digest(text);
    }
}

fnd::Array ManagedObjectModel::versionIdentifiersValue() const {
    fnd::Array a;
    for (const auto& s : versionIdentifiers_) a.emplace_back(s);
    return a;
}

fnd::Dictionary ManagedObjectModel::entityVersionHashesByName() const {
    fnd::Dictionary d;
    for (const auto& e : entities_) d[e->name_] = fnd::Value(e->hash_);
    return d;
}

bool ManagedObjectModel::isConfigurationCompatibleWithStoreMetadata(const fnd::Dictionary& metadata) const {
    auto it = metadata.find(kStoreModelVersionHashesKey);
    if (it == metadata.end() || !it->second.isDictionary()) return false;
    const fnd::Dictionary& hashes = it->second.asDictionary();
    if (hashes.size() != entities_.size()) return false;
    for (const auto& e : entities_) {
        auto h = hashes.find(e->name_);
        if (h == hashes.end() || !h->second.isData() || h->second.asData() != e->hash_) return false;
    }
    return true;
}

bool ManagedObjectModel::validate(Error* error) const {
    if (!linkError_.empty()) return fail(error, ErrorCode::InvalidModel, linkError_);
    if (entities_.empty()) return fail(error, ErrorCode::InvalidModel, "the model has no entities");
    std::set<std::string> names;
    for (const auto& e : entities_) {
        if (!isIdentifier(e->name_) || !names.insert(fnd::text::toUpper(e->name_)).second)
            return fail(error, ErrorCode::InvalidModel, "bad or repeated entity name '" + e->name_ + "'");
        std::set<std::string> props;
        for (const auto* a : e->allAttributes_) {
            if (!isIdentifier(a->name) || !props.insert(fnd::text::toUpper(a->name)).second || !isKnownAttributeType(int(a->type)))
                return fail(error, ErrorCode::InvalidModel, "bad attribute '" + a->name + "' in " + e->name_);
        }
        for (const auto* r : e->allRelationships_) {
            if (!isIdentifier(r->name) || !props.insert(fnd::text::toUpper(r->name)).second)
                return fail(error, ErrorCode::InvalidModel, "bad relationship '" + r->name + "' in " + e->name_);
            const EntityDescription* dest = entityNamed(r->destinationEntity);
            const RelationshipDescription* inv = dest ? dest->relationshipNamed(r->inverseName) : nullptr;
            if (!inv || inv->inverseName != r->name || !e->isKindOfEntity(entityNamed(inv->destinationEntity)))
                return fail(error, ErrorCode::InvalidModel, "relationship " + e->name_ + "." + r->name + " lacks a matching inverse");
            if (r->toMany && inv->toMany)
                return fail(error, ErrorCode::InvalidModel, "many-to-many relationship " + e->name_ + "." + r->name + " is not supported");
        }
    }
    return true;
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::mergedModel(const std::vector<std::shared_ptr<ManagedObjectModel>>& models) {
    auto merged = std::make_shared<ManagedObjectModel>();
    std::vector<EntityDescription> all;
    for (const auto& m : models) {
        if (!m) continue;
        for (const auto& e : m->entities_) all.push_back(*e);
        for (const auto& id : m->versionIdentifiers_) merged->versionIdentifiers_.push_back(id);
    }
    merged->setEntities(std::move(all));
    return merged;
}

}  // namespace store

namespace store {

bool coerceValue(const fnd::Value& in, AttributeType type, fnd::Value& out) {
    if (in.isNull()) {
        out = fnd::Value();
        return true;
    }
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: {
            if (!in.isNumber()) return false;
            std::int64_t v = in.asInt();
            if (in.isReal()) {
                double d = in.asDouble();
                v = (d > -9.2e18 && d < 9.2e18) ? std::int64_t(d) : 0;
            }
            if (type == AttributeType::Integer16) v = std::int16_t(std::uint16_t(std::uint64_t(v)));
            if (type == AttributeType::Integer32) v = std::int32_t(std::uint32_t(std::uint64_t(v)));
            out = fnd::Value(v);
            return true;
        }
        case AttributeType::Double:
            if (!in.isNumber()) return false;
            out = fnd::Value(in.asDouble());
            return true;
        case AttributeType::Float:
            if (!in.isNumber()) return false;
            out = fnd::Value(double(float(in.asDouble())));
            return true;
        case AttributeType::Boolean:
            if (!in.isNumber()) return false;
            out = fnd::Value(in.isReal() ? in.asDouble() != 0 : in.asInt() != 0);
            return true;
        case AttributeType::String:
            if (!in.isString()) return false;
            out = in;
            return true;
        case AttributeType::Date:
            if (!in.isDate()) return false;
            out = in;
            return true;
        case AttributeType::Binary:
            if (!in.isData()) return false;
            out = in;
            return true;
        case AttributeType::Undefined:
            break;
    }
    return false;
}

}  // namespace store
