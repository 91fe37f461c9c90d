/*
 * Reads the details of one application from a JSON object and stores and restores them through a
 * keyed archive. Values come in by setAppInfo or by decodeFrom. Screenshots and warnings arrive as
 * one comma-separated text each, and cutString turns them into lists before anything else sees
 * them. The archive keeps those lists as arrays, so a restored record is not cut or escaped a
 * second time.
 */
#include "AppAdvisor/AppInfo.h"

#include "AppAdvisor/AdvisorFields.h"
#include "Foundation/Text.h"
#include "Net/URLEscape.h"

using advisor::intField;
using advisor::textField;

namespace {
// Wraps the list as an array value, the form that textsOf reads back.
fnd::Value textList(const std::vector<std::string>& items) {
    fnd::Array a;
    a.reserve(items.size());
    for (const auto& s : items) a.emplace_back(s);
    return fnd::Value(std::move(a));
}

// Undoes textList. An absent value gives an empty list, and an item that is not text becomes an
// empty string, so the later items keep their positions.
std::vector<std::string> textsOf(const std::optional<fnd::Value>& v) {
    std::vector<std::string> out;
    if (!v) return out;
    for (const auto& item : v->asArray()) out.push_back(item.asString(std::string()));
    return out;
}
}  // namespace

// Escaping comes first, so the pieces can be used as addresses as they stand:
// AppShareViewController requests the first screenshot without escaping it again. The icon, in
// contrast, is kept raw.
std::vector<std::string> AppInfo::cutString(const std::string& text) {
    return fnd::text::split(net::addingPercentEscapes(text), ",");
}

// Past the check the JSON fields are all replaced, while isCollected keeps its value because the
// mark is not part of a reply.
void AppInfo::setAppInfo(const fnd::Value& d) {
    if (!d.isDictionary() || d.size() == 0) return;
    app_id = intField(d, "app_id");
    name = textField(d, "name");
    icon = textField(d, "icon");
    release_time = textField(d, "release_time");
    score = textField(d, "score");
    price = textField(d, "price");
    cate_id = intField(d, "cate_id");
    size = textField(d, "size");
    desc = textField(d, "desc");
    // A reply without the texts to split has no screenshots or warnings.
    image = d["image"].isString() ? cutString(d["image"].asString()) : std::vector<std::string>{};
    feetype = textField(d, "feetype");
    version = textField(d, "version");
    company = textField(d, "company");
    url = textField(d, "url");
    download = textField(d, "download");
    permission = d["permission"].isString() ? cutString(d["permission"].asString()) : std::vector<std::string>{};
}

// The whole record is duplicated first, so a new field is included without a change here; only the
// favourite mark is reset.
std::shared_ptr<AppInfo> AppInfo::copy() const {
    auto c = std::make_shared<AppInfo>(*this);
    c->isCollected = false;
    return c;
}

// The keys must match those in decodeFrom, and a field added to one belongs in the other.
// isCollected is left out on purpose.
void AppInfo::encodeWithCoder(fnd::KeyedArchiver& c) const {
    c.encodeInt32(app_id, "app_id");
    c.encodeObject(fnd::Value(name), "name");
    c.encodeObject(fnd::Value(icon), "icon");
    c.encodeObject(fnd::Value(release_time), "release_time");
    c.encodeObject(fnd::Value(score), "score");
    c.encodeObject(fnd::Value(price), "price");
    c.encodeInt32(cate_id, "cate_id");
    c.encodeObject(fnd::Value(size), "size");
    c.encodeObject(fnd::Value(desc), "desc");
    c.encodeObject(textList(image), "image");
    c.encodeObject(fnd::Value(feetype), "feetype");
    c.encodeObject(fnd::Value(version), "version");
    c.encodeObject(fnd::Value(company), "company");
    c.encodeObject(fnd::Value(url), "url");
    c.encodeObject(fnd::Value(download), "download");
    c.encodeObject(textList(permission), "permission");
}

void AppInfo::decodeFrom(fnd::KeyedUnarchiver& c) {
    app_id = c.decodeInt32("app_id");
    name = c.decodeString("name");
    icon = c.decodeString("icon");
    release_time = c.decodeString("release_time");
    score = c.decodeString("score");
    price = c.decodeString("price");
    cate_id = c.decodeInt32("cate_id");
    size = c.decodeString("size");
    desc = c.decodeString("desc");
    image = textsOf(c.decodeValue("image"));
    feetype = c.decodeString("feetype");
    version = c.decodeString("version");
    company = c.decodeString("company");
    url = c.decodeString("url");
    download = c.decodeString("download");
    permission = textsOf(c.decodeValue("permission"));
}
