/*
 * Extends a list record with the fields of a daily recommendation, for JSON, copying and keyed
 * coding alike. Each operation handles the AppList part through the base class and then adds its
 * own four fields.
 */
#include "AppAdvisor/AppInfoList.h"

#include "AppAdvisor/AdvisorFields.h"

void AppInfoList::setAppInfoList(const fnd::Value& d) {
    setAppList(d);
    setAppExtentionInfo(d);
}

// Fills the list part as well, so it can be called by itself. The reply's names differ from the
// members: recommend_order, for example, goes to recommend_num.
void AppInfoList::setAppExtentionInfo(const fnd::Value& d) {
    if (!d.isDictionary() || d.size() == 0) return;
    setAppList(d);
    recommend_time = advisor::textField(d, "recommend_date");
    recommend_comment = advisor::textField(d, "recommend_comment");
    recommend_image = advisor::textField(d, "recommend_img");
    recommend_num = advisor::intField(d, "recommend_order");
}

// copyApp assigns only the AppList part, so every daily field needs its own line here. It also
// leaves the target's mark alone, which is why isCollected is set separately.
std::shared_ptr<AppList> AppInfoList::copy() const {
    auto c = std::make_shared<AppInfoList>();
    copyApp(*c);
    c->recommend_time = recommend_time;
    c->recommend_comment = recommend_comment;
    c->recommend_image = recommend_image;
    c->recommend_num = recommend_num;
    c->isCollected = isCollected;
    return c;
}

// Both parts share one archive, so a key added here must not be one that AppList already uses.
void AppInfoList::encodeWithCoder(fnd::KeyedArchiver& c) const {
    AppList::encodeWithCoder(c);
    c.encodeObject(fnd::Value(recommend_time), "recommend_date");
    c.encodeObject(fnd::Value(recommend_comment), "recommend_comment");
    c.encodeObject(fnd::Value(recommend_image), "recommend_img");
    c.encodeInt32(recommend_num, "recommend_order");
}

void AppInfoList::decodeFrom(fnd::KeyedUnarchiver& c) {
    AppList::decodeFrom(c);
    recommend_time = c.decodeString("recommend_date");
    recommend_comment = c.decodeString("recommend_comment");
    recommend_image = c.decodeString("recommend_img");
    recommend_num = c.decodeInt32("recommend_order");
}
