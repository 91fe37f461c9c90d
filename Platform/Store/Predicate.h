#pragma once
// Conditions of fetches: comparisons of an object's attributes with values, combined with AND, OR
// and NOT. Values always stay values: in the store they travel as bound parameters, and a text
// holding quotes, '%' or '_' is compared literally.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"
#include "Store/Error.h"
#include "Store/ObjectID.h"

namespace store {

class ManagedObject;
class Predicate;
using PredicatePtr = std::shared_ptr<const Predicate>;

class Predicate {
public:
    enum class Kind { True, False, Comparison, And, Or, Not };
    enum class Operator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, In };
    enum Options : unsigned { None = 0, CaseInsensitive = 1, DiacriticInsensitive = 2 };

    // Parses the phone's predicate format: `key op value` with op one of = == != <> < <= > >= LIKE IN,
    // an optional [c], [d] or [cd] after the operator, values as %@ %d %i %ld %lld %u %f %K
    // (arguments taken in order), nil, numbers, quoted texts, YES/NO/TRUE/FALSE or {a, b}, joined
    // with AND/&&, OR/||, NOT/! and parentheses. Null with the error set when the format is bad or
    // the arguments do not fit.
    static PredicatePtr format(std::string_view fmt, const std::vector<fnd::Value>& args = {}, Error* error = nullptr);

    static PredicatePtr comparison(std::string key, Operator op, fnd::Value value, unsigned options = None);
    // A to-one relationship compared with an object (a null id matches an empty relationship).
    static PredicatePtr relationship(std::string key, ObjectID object, bool equal = true);
    static PredicatePtr andPredicate(std::vector<PredicatePtr> parts);
    static PredicatePtr orPredicate(std::vector<PredicatePtr> parts);
    static PredicatePtr notPredicate(PredicatePtr p);
    static PredicatePtr truePredicate();

    Kind kind() const { return kind_; }
    Operator op() const { return op_; }
    unsigned options() const { return options_; }
    const std::string& key() const { return key_; }
    const fnd::Value& value() const { return value_; }
    const ObjectID& objectValue() const { return object_; }
    bool comparesObject() const { return comparesObject_; }
    const std::vector<PredicatePtr>& parts() const { return parts_; }

    // Evaluates against an object in memory, with the same rules the store applies in SQL.
    bool evaluate(const ManagedObject& object) const;
    std::string description() const;

    Predicate() = default;  // use the factories

private:
    static PredicatePtr makeCompound(Kind kind, std::vector<PredicatePtr> parts);
    Kind kind_ = Kind::True;
    Operator op_ = Operator::Equal;
    unsigned options_ = None;
    std::string key_;
    fnd::Value value_;
    ObjectID object_;
    bool comparesObject_ = false;
    std::vector<PredicatePtr> parts_;
};

// Shared by the in-memory and the SQL side, so both agree on every comparison.
namespace text {
// Lower case (Latin, Greek, Cyrillic) and, with diacritics, Latin letters without their marks.
std::string fold(std::string_view s, unsigned options);
// The phone's LIKE: '*' any run, '?' one character, '\' escapes; everything else literal.
bool like(std::string_view value, std::string_view pattern, unsigned options);
}  // namespace text

}  // namespace store
