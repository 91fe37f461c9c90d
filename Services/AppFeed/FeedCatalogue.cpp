/*
 * Builds a fixed catalogue in memory from a small table of seeds, and derives the category,
 * must-have, limited-time and daily lists from it. Each application's fields are computed from its
 * position by remainders, with no clock or random source, so ids, texts and orders repeat exactly
 * from run to run. The collections are function-local statics, built on first use and not changed
 * afterwards, so references and pointers into them stay valid while the program runs. Ids run
 * without gaps from 1001, and both the lookup and the picks rely on that.
 */
#include "AppFeed/FeedCatalogue.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/Text.h"

namespace svc {

namespace {

// The ten names must all be given: makeApps() reads every slot, and one left out would be a null
// pointer turned into a string.
struct CategorySeed {
    std::int32_t id;
    const char* name;
    const char* desc;
    std::uint32_t colour;
    const char* apps[10];
};

// Position decides identity: row c and name k make id 1001 + c * 10 + k, so "Ledger 记账" (row 4,
// name 1) is 1042. Reordering or inserting entries renumbers the applications after them, and with
// that the picture files named by id.
const CategorySeed kCategorySeeds[] = {
    {101, "实用工具", "手机上天天用得到的小工具", 0x2F7DC1,
     {"Lumo 手电筒", "Quill 便签", "Tally 计算器", "Prism 扫码", "Volta 省电助手", "Cleanse 清理专家", "Nimbus 天气",
      "Keyring 密码本", "Echo 录音机", "Ruler 测量尺"}},
    {102, "地图导航", "出门在外，认路不求人", 0x2E8B57,
     {"Pathlet Maps 离线地图", "Transit Maps 公交通", "Trailway 骑行地图", "Compass 指南针", "Metro Maps 地铁图",
      "Parkspot 停车助手", "Roadie 路况", "Hikemark 徒步", "Taxi Go 打车", "Atlas 世界地图"}},
    {103, "影音娱乐", "好听好看，闲暇时光的好伙伴", 0xC0392B,
     {"Tunebox 音乐", "Reel 影院", "Podwave 电台", "Karaoke 麦克风", "StoryTime 有声书", "Beatpad 打击垫", "Flick 短片",
      "Chorus 歌词", "Lullaby 白噪音", "Vinyl 黑胶"}},
    {104, "摄影美化", "随手一拍，张张都是大片", 0x8E44AD,
     {"Snapfilter 滤镜", "Collage 拼图", "Retro Cam 复古相机", "Glow 美颜", "Panorama 全景", "Sticker 贴纸", "Frame 相框",
      "Timelapse 延时", "Doodle 涂鸦", "Mosaic 马赛克"}},
    {105, "效率办公", "事情再多，也能井井有条", 0xD35400,
     {"Docket 待办", "Ledger 记账", "Scanly 扫描仪", "Mindmap 脑图", "Focus 番茄钟", "Planner 日程", "Memo 备忘录",
      "Slides 演示", "Words 词典", "Mailbox 邮箱"}},
    {106, "休闲游戏", "碎片时间，轻松一下", 0x16A085,
     {"Bubble Pop 泡泡龙", "Tetra 方块", "Fruit Slice 切水果", "Sudoku 数独", "Ski Run 滑雪", "Tower 塔防", "Jigsaw 拼图",
      "Racer 赛车", "Chess 象棋", "Mahjong 麻将"}},
};

// The remainders used in makeApps() and feedPicks() are written as plain numbers that equal the
// lengths of these tables (6, 8, 8, 6 and 5). Shortening a table without changing its remainder
// would read past its end.
const char* const kCompanies[] = {"Lumen Studio", "Northwind Labs", "Bluefin Apps", "Pebble Works", "Kite Software", "Maple Games"};
const char* const kPaidPrices[] = {"CNY6", "CNY12", "CNY1", "CNY25", "USD0.99", "CNY18", "EUR2.99", "CNY3"};
const char* const kPermissions[] = {"", "1", "2,4", "3", "1,2", "4", "2", "1,3"};
const char* const kSentences[] = {
    "界面清爽，上手就会，常用的功能都放在最顺手的地方。",
    "支持离线使用，没有网络的时候也一样好用。",
    "新版本修复了若干问题，运行更流畅，耗电也更少。",
    "可以把常用的设置收藏起来，下次打开一步到位。",
    "所有数据只保存在手机上，不会悄悄上传，用得放心。",
    "贴心的小提示会在合适的时候出现，帮你少走弯路。",
};
const char* const kComments[] = {
    "今天推荐这款小而美的应用，打开就能用，值得一试。",
    "限时免费中，喜欢的朋友赶紧收藏下载吧！",
    "编辑亲测好用，界面漂亮，功能扎实。",
    "出门在外的好帮手，装上它心里更踏实。",
    "评分很高的口碑之作，错过可惜。",
};

// Days since 1970-01-01 to y-m-d (proleptic Gregorian), and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the year and makes month lengths follow one formula. For 2013-06-01: era 5, year 13 of
    // the era, day 92 of the year, day 4840 of the era, so 5 * 146097 + 4840 - 719468 = 15857.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // the year of the era then stays in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

std::string civilFromDays(std::int64_t z) {
    // The same steps backwards: 15857 becomes 735325, which is era 5 and day 4840, then year 13
    // and day 92, and prints as "2013-06-01". The months again start in March, so the year is
    // raised by one for January and February.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    char buf[40];  // room for any 64-bit year, so the format is never cut
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
    return buf;
}

std::vector<FeedApp> makeApps() {
    std::vector<FeedApp> apps;
    const std::int64_t releaseBase = daysFromCivil(2013, 6, 1);
    for (int c = 0; c < 6; ++c) {
        const CategorySeed& cat = kCategorySeeds[c];
        for (int k = 0; k < 10; ++k) {
            // The running index 0..59 behind all the derived fields. The loop bounds 6 and 10 are
            // the table's dimensions and must follow it.
            const int i = c * 10 + k;
            FeedApp a;
            a.id = 1001 + i;
            a.name = cat.apps[k];
            a.mark = a.name.substr(0, a.name.find(' '));
            a.company = kCompanies[(i * 5 + c) % 6];
            a.category = cat.id;
            const int kind = i % 5;
            // Of each five applications two are paid, one is free and two are free for a limited
            // time. The last kind keeps a non-zero price: index 1 has feetype 2 and "CNY12".
            a.feetype = kind == 2 ? 1 : (kind == 1 || kind == 4) ? 2 : 0;
            a.price = a.feetype == 1 ? "CNY0" : kPaidPrices[i % 8];
            a.score = (i * 7 + 3) % 11;
            a.download = std::to_string(1000 + (i * 7919) % 98000);
            char size[16];
            std::snprintf(size, sizeof size, "%.1fMB", 5 + ((i * 37) % 400) / 10.0);
            a.size = size;
            // Each application is three days older than the one before, from 2013-06-01 back to
            // 2012-12-06 for the last. The zero-padded form makes text order the same as date
            // order, which limitedFreeList() uses.
            a.release = civilFromDays(releaseBase - i * 3);
            a.version = "1." + std::to_string(i % 7) + "." + std::to_string((i * 3) % 10);
            a.desc = "「" + a.name + "」" + cat.desc + "。";
            // One to eight sentences, so that descriptions vary in length. Index 7 gets all eight
            // (3 + 4, plus one), and the remainder wraps round the six texts, repeating two.
            for (int s = 0; s <= i % 4 + (i % 7 == 0 ? 4 : 0); ++s) a.desc += kSentences[(i + s) % 6];
            a.screenshots = 3 + i % 3;
            a.permission = kPermissions[i % 8];
            // The category's colour, turned a little per application.
            const std::uint32_t base = cat.colour;
            // Moves each channel by -30 to 30, differently per channel because the shift is part
            // of the sum. The clamp keeps the result within one byte, so it cannot spill into its
            // neighbour. The first application turns 0x2F7DC1 into 33, 103 and 163, that is
            // 0x2167A3.
            auto channel = [&](int shift) {
                const int v = int((base >> shift) & 0xFF) + ((k * 29 + shift) % 61) - 30;
                return std::uint32_t(std::clamp(v, 20, 200));
            };
            a.colour = channel(16) << 16 | channel(8) << 8 | channel(0);
            apps.push_back(std::move(a));
        }
    }
    return apps;
}

}  // namespace

const std::vector<FeedCategory>& feedCategories() {
    static const std::vector<FeedCategory> categories = [] {
        std::vector<FeedCategory> out;
        for (const auto& c : kCategorySeeds) out.push_back({c.id, c.name, c.desc, c.colour});
        return out;
    }();
    return categories;
}

const std::vector<FeedApp>& feedApps() {
    static const std::vector<FeedApp> apps = makeApps();
    return apps;
}

const FeedApp* feedApp(std::int32_t id) {
    const auto& apps = feedApps();
    // The range is tested on the signed id before the subtraction is cast, so a negative id gives
    // null instead of a huge index. 1060 is the last valid id.
    if (id < 1001 || id >= 1001 + std::int32_t(apps.size())) return nullptr;
    return &apps[std::size_t(id - 1001)];
}

const std::vector<FeedPick>& feedPicks() {
    static const std::vector<FeedPick> picks = [] {
        std::vector<FeedPick> out;
        // Every third day has two picks, 60 in all. As 7 and 60 share no factor, the first picks
        // of the 45 days are all different applications; day 0 has 1001 and 1014. The remainder
        // keeps ids inside the catalogue, as the feed dereferences the lookup unchecked.
        for (int d = 0; d < 45; ++d)
            for (int k = 0; k < (d % 3 == 0 ? 2 : 1); ++k)
                out.push_back({1001 + (d * 7 + k * 13) % 60, d, k + 1, kComments[(d + k) % 5]});
        return out;
    }();
    return picks;
}

std::vector<std::int32_t> limitedFreeList(bool hot) {
    std::vector<const FeedApp*> apps;
    for (const auto& a : feedApps())
        if (a.id % 4 != 0) apps.push_back(&a);  // 45 of the 60
    if (hot)
        std::stable_sort(apps.begin(), apps.end(), [](const FeedApp* x, const FeedApp* y) {
            // Downloads are stored as text and must be compared as numbers: as text "8919" would
            // rank above "16838". The stable sort leaves equal counts in catalogue order.
            return fnd::text::integerValue(x->download) > fnd::text::integerValue(y->download);
        });
    else
        std::stable_sort(apps.begin(), apps.end(), [](const FeedApp* x, const FeedApp* y) { return x->release > y->release; });
    std::vector<std::int32_t> ids;
    for (auto* a : apps) ids.push_back(a->id);
    return ids;
}

std::vector<std::int32_t> mustHaveList() {
    std::vector<std::int32_t> ids;
    for (const auto& a : feedApps())
        if (a.score >= 3) ids.push_back(a.id);  // the better-rated 42 or so
    // Best score first, and equal scores stay in id order, so the list opens with the tens: 1002,
    // 1013, 1024 and so on.
    std::stable_sort(ids.begin(), ids.end(), [](std::int32_t x, std::int32_t y) { return feedApp(x)->score > feedApp(y)->score; });
    return ids;
}

std::vector<std::int32_t> categoryList(std::int32_t category) {
    // An unknown category simply gives an empty list, which the feed turns into its marked-empty
    // reply.
    std::vector<std::int32_t> ids;
    for (const auto& a : feedApps())
        if (a.category == category) ids.push_back(a.id);
    return ids;
}

}  // namespace svc
