#include "Store/ValueCompare.h"

#include <algorithm>

namespace store {

namespace {
int rank(const fnd::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return 1;
    if (v.isDate()) return 2;
    if (v.isString()) return 3;
    return 4;
}

template <class T>
int three(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
}  // namespace

int compareStoredValues(const fnd::Value& a, const fnd::Value& b, unsigned options) {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return three(ra, rb);
    switch (ra) {
        case 0: return 0;
        case 1:
            if (a.isReal() || b.isReal()) return three(a.asDouble(), b.asDouble());
            return three(a.asInt(), b.asInt());
        case 2: return three(a.asDate().secondsSinceReference, b.asDate().secondsSinceReference);
        case 3:
            if (options) return three(text::fold(a.asString(), options), text::fold(b.asString(), options));
            return three(a.asString(), b.asString());
        default: {
            const fnd::Data& x = a.asData();
            const fnd::Data& y = b.asData();
            if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
            return x == y ? 0 : 1;
        }
    }
}

bool matchStoredValue(const fnd::Value& stored, AttributeType type, Predicate::Operator op, unsigned options,
                      const fnd::Value& argument) {
    using Op = Predicate::Operator;
    unsigned textOptions = type == AttributeType::String ? options : 0;
    switch (op) {
        case Op::In: {
            if (stored.isNull()) return false;
            for (const auto& element : argument.asArray()) {
                fnd::Value c;
                if (!element.isNull() && coerceValue(element, type, c) && compareStoredValues(stored, c, textOptions) == 0)
                    return true;
            }
            return false;
        }
        case Op::Like:
            return stored.isString() && argument.isString() && text::like(stored.asString(), argument.asString(), options);
        case Op::Equal:
        case Op::NotEqual: {
            bool equal;
            fnd::Value c;
            if (argument.isNull()) equal = stored.isNull();
            else if (!coerceValue(argument, type, c) || stored.isNull()) equal = false;
            else equal = compareStoredValues(stored, c, textOptions) == 0;
            return op == Op::Equal ? equal : !equal;
        }
        default: {
            fnd::Value c;
            if (stored.isNull() || argument.isNull() || !coerceValue(argument, type, c)) return false;
            int r = compareStoredValues(stored, c, textOptions);
            switch (op) {
                case Op::Less: return r < 0;
                case Op::LessEqual: return r <= 0;
                case Op::Greater: return r > 0;
                default: return r >= 0;
            }
        }
    }
}

}  // namespace store
