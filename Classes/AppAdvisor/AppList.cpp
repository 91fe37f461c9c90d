/*
 * Fills a list record from a feed reply, from a details record or from an archive, and copies it.
 * All three sources end in the same fields, with score and fee kind as numbers whatever form they
 * arrived in. The favourite mark stays outside all of this: filling, copying and decoding leave
 * the target's mark as it was.
 */
#include "AppAdvisor/AppList.h"

#include "AppAdvisor/AdvisorFields.h"
#include "AppAdvisor/AppInfo.h"

using advisor::intField;
using advisor::textField;

// Only the JSON name of the category differs: it is read from "cat_id" but archived as "cate_id",
// so the two sets of keys are not interchangeable.
void AppList::setAppList(const fnd::Value& d) {
    if (!d.isDictionary() || d.size() == 0) return;
    app_id = intField(d, "app_id");
    name = textField(d, "name");
    icon = textField(d, "icon");
    release_time = textField(d, "release_time");
    score = intField(d, "score");
    price = textField(d, "price");
    cate_id = intField(d, "cat_id");  // list replies spell it so
    company = textField(d, "company");
    feetype = intField(d, "feetype");
    ad_image = textField(d, "ad_image");
    url = textField(d, "url");
    download = textField(d, "download");
    size = textField(d, "size");
}

// Details hold score and fee kind as text, so both are converted: "7" becomes 7. A details record
// has no ad_image, so that field keeps its old value, and a null record changes nothing.
void AppList::setAppListByInfo(const AppInfo* info) {
    if (!info) return;
    app_id = info->app_id;
    name = info->name;
    icon = info->icon;
    release_time = info->release_time;
    score = advisor::intOfText(info->score);
    price = info->price;
    company = info->company;
    feetype = advisor::intOfText(info->feetype);
    cate_id = info->cate_id;
    url = info->url;
    download = info->download;
    size = info->size;
}

// The assignment would overwrite the mark too, so it is saved first and put back. Only the AppList
// part is assigned: a target of a derived class keeps its own fields.
void AppList::copyApp(AppList& t) const {
    const bool mark = t.isCollected;
    t = *this;
    t.isCollected = mark;
}

// The mark of a fresh record is false and copyApp preserves it, so the copy is unmarked even when
// this record is a favourite.
std::shared_ptr<AppList> AppList::copy() const {
    auto c = std::make_shared<AppList>();
    copyApp(*c);
    return c;
}

void AppList::encodeWithCoder(fnd::KeyedArchiver& c) const {
    c.encodeInt32(app_id, "app_id");
    c.encodeObject(fnd::Value(name), "name");
    c.encodeObject(fnd::Value(icon), "icon");
    c.encodeObject(fnd::Value(release_time), "release_time");
    c.encodeInt32(score, "score");
    c.encodeObject(fnd::Value(price), "price");
    c.encodeInt32(cate_id, "cate_id");
    c.encodeObject(fnd::Value(company), "company");
    c.encodeInt32(feetype, "feetype");
    c.encodeObject(fnd::Value(ad_image), "ad_image");
    c.encodeObject(fnd::Value(url), "url");
    c.encodeObject(fnd::Value(download), "download");
    c.encodeObject(fnd::Value(size), "size");
}

void AppList::decodeFrom(fnd::KeyedUnarchiver& c) {
    app_id = c.decodeInt32("app_id");
    name = c.decodeString("name");
    icon = c.decodeString("icon");
    release_time = c.decodeString("release_time");
    score = c.decodeInt32("score");
    price = c.decodeString("price");
    cate_id = c.decodeInt32("cate_id");
    company = c.decodeString("company");
    feetype = c.decodeInt32("feetype");
    ad_image = c.decodeString("ad_image");
    url = c.decodeString("url");
    download = c.decodeString("download");
    size = c.decodeString("size");
}
