#pragma once
// An entity of a model: its attributes, relationships and place in an inheritance tree.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

namespace store {

// The phone's attribute type codes; models built from numeric tables use them as they are.
enum class AttributeType : int {
    Undefined = 0,
    Integer16 = 100,
    Integer32 = 200,
    Integer64 = 300,
    Double = 500,
    Float = 600,
    String = 700,
    Boolean = 800,
    Date = 900,
    Binary = 1000,
};

// True for the codes above other than Undefined.
bool isKnownAttributeType(std::int64_t code);

// Converts a value to what an attribute of the type holds: integers truncated to their width,
// floats rounded to single precision, numbers and flags interchangeable, null kept as null.
// False (out untouched) for a kind that does not fit, such as a text for a number.
bool coerceValue(const fnd::Value& in, AttributeType type, fnd::Value& out);

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::Undefined;
    bool optional = true;
    fnd::Value defaultValue;  // null: no default
    bool indexed = false;
    // Indexed together with the row's entity: entities of one inheritance tree share a table, so
    // a fetch of one entity ordered or ranged by this attribute finds its rows without walking
    // the other entities' rows.
    bool indexedByEntity = false;
};

struct RelationshipDescription {
    std::string name;
    std::string destinationEntity;
    std::string inverseName;  // required: every relationship has an inverse
    bool toMany = false;
};

class ManagedObjectModel;

class EntityDescription {
public:
    EntityDescription() = default;
    explicit EntityDescription(std::string name, std::string parent = {});

    const std::string& name() const { return name_; }
    // The class the app binds to rows of this entity; the entity name unless set.
    const std::string& managedObjectClassName() const { return className_.empty() ? name_ : className_; }
    void setManagedObjectClassName(std::string n) { className_ = std::move(n); }
    const std::string& parentName() const { return parent_; }
    bool isAbstract() const { return abstract_; }
    void setAbstract(bool a) { abstract_ = a; }

    void addAttribute(AttributeDescription a);
    void addAttribute(std::string name, AttributeType type, fnd::Value defaultValue = {}, bool indexed = false);
    void addRelationship(RelationshipDescription r);
    // Own properties only, in the order added.
    const std::vector<AttributeDescription>& ownAttributes() const { return attributes_; }
    const std::vector<RelationshipDescription>& ownRelationships() const { return relationships_; }

    // What follows is known once the entity belongs to a model.
    const EntityDescription* superentity() const { return super_; }
    const std::vector<const EntityDescription*>& subentities() const { return subs_; }
    const EntityDescription* rootEntity() const { return root_ ? root_ : this; }
    bool isKindOfEntity(const EntityDescription* other) const;
    // All attributes and relationships, inherited ones first; a slot is an index into these.
    const std::vector<const AttributeDescription*>& attributes() const { return allAttributes_; }
    const std::vector<const RelationshipDescription*>& relationships() const { return allRelationships_; }
    int attributeSlot(std::string_view name) const;     // -1 when absent
    int relationshipSlot(std::string_view name) const;  // -1 when absent
    const AttributeDescription* attributeNamed(std::string_view name) const;
    const RelationshipDescription* relationshipNamed(std::string_view name) const;
    // A digest of what decides the stored layout: names, types, optionality, the parent and the
    // relationships. Defaults and indexes do not change it.
    const fnd::Data& versionHash() const { return hash_; }
    const ManagedObjectModel* model() const { return model_; }

private:
    friend class ManagedObjectModel;
    std::string name_, className_, parent_;
    bool abstract_ = false;
    std::vector<AttributeDescription> attributes_;
    std::vector<RelationshipDescription> relationships_;

    const ManagedObjectModel* model_ = nullptr;
    const EntityDescription* super_ = nullptr;
    const EntityDescription* root_ = nullptr;
    std::vector<const EntityDescription*> subs_;
    std::vector<const AttributeDescription*> allAttributes_;
    std::vector<const RelationshipDescription*> allRelationships_;
    fnd::Data hash_;
};

}  // namespace store
