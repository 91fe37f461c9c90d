#pragma once
// Internal: how stored values compare, shared by predicates, sorting and the SQL side.
#include "Foundation/Value.h"
#include "Store/EntityDescription.h"
#include "Store/Predicate.h"

namespace store {

// Three-way order of two values of one attribute type (null first); text folded by options.
int compareStoredValues(const fnd::Value& a, const fnd::Value& b, unsigned options = 0);
// The outcome of `stored op argument` for an attribute of the given type.
bool matchStoredValue(const fnd::Value& stored, AttributeType type, Predicate::Operator op, unsigned options,
                      const fnd::Value& argument);

}  // namespace store
