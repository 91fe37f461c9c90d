/*
 * Reads one category of the feed from JSON and stores and restores it under the same keys. An
 * empty or non-dictionary value leaves the record unchanged.
 */
#include "AppAdvisor/CatList.h"

#include "AppAdvisor/AdvisorFields.h"

void CatList::setCatList(const fnd::Value& d) {
    if (!d.isDictionary() || d.size() == 0) return;
    cate_id = advisor::intField(d, "cate_id");
    name = advisor::textField(d, "name");
    icon = advisor::textField(d, "icon");
    desc = advisor::textField(d, "desc");
    // Kept as text because AlbumTableViewCell joins it directly to "款": "12" is shown as "12款".
    appnum = advisor::textField(d, "total");
}

void CatList::encodeWithCoder(fnd::KeyedArchiver& c) const {
    c.encodeInt32(cate_id, "cate_id");
    c.encodeObject(fnd::Value(name), "name");
    c.encodeObject(fnd::Value(icon), "icon");
    c.encodeObject(fnd::Value(desc), "desc");
    c.encodeObject(fnd::Value(appnum), "total");
}

void CatList::decodeFrom(fnd::KeyedUnarchiver& c) {
    cate_id = c.decodeInt32("cate_id");
    name = c.decodeString("name");
    icon = c.decodeString("icon");
    desc = c.decodeString("desc");
    appnum = c.decodeString("total");
}
