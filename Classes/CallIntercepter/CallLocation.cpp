/*
 * Joins the looked-up province, city and op, writing equal province and city once; a lookup result
 * other than 1 gives kUnknown.
 */
#include "CallIntercepter/CallLocation.h"

#include "CallIntercepter/NumberLocation.h"

std::string CallLocation::searchLocation(std::string_view number) {
    std::string province, city, op;
    if (lookupNumberLocation(number, &province, &city, &op) != 1) return kUnknown;
    return province != city ? province + city + op : city + op;
}
