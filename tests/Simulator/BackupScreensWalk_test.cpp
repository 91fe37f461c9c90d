// The backup screens as a user meets them, with the simulator's loopback services: from the home
// panel's tile to a new account (text-message code and user name), a backup of both types, a
// device that loses its contacts and events, the restore that brings them back, and the history
// with one record deleted. The restored books must equal what the device held before.
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "SimWalk.h"

namespace {

const char* const kBackupWalk = R"(alert "Allow"
grant contacts
grant calendar
contact "张 三" 13912345678
contactfield "张 三" email zhang@example.com
event "例会" 2014-03-10T09:00 2014-03-10T10:00
tap "通讯录备份"
wait 1
expect "最近还没有备份过"
tap "账号管理"
wait 1
tap "注册新账号"
wait 1
tap "请输入手机号码"
type "13800000000"
tap "请输入6-20位密码"
type "secret1"
tap "请再次输入密码"
type "secret1"
tap "注册账号"
wait 1
tap "短信校验码"
smscode
tap "提交"
wait 1
tap "请输入用户名"
type "zhangsan"
tap "确认用户名"
wait 1
tap "确定"
wait 1
expect "当前账号"
expect "zhangsan"
tap "备份个人数据"
wait 1
expect "通讯录（1）"
expect "日程（1）"
tap "备  份"
wait 2
expect "备份成功"
expect "通讯录备份：1\n日程备份：1\n消耗流量：1K"
alert "确定"
back
wait 1
expect "已备份联系人/本机联系人：1/1"
expect "已备份日程/本机日程：1/1"
wipe contacts
wipe calendar
wait 1
expect "已备份联系人/本机联系人：1/0"
expect "已备份日程/本机日程：1/0"
tap "恢复个人数据"
wait 1
tap "恢  复"
alert "确定"
wait 2
expect "恢复完成"
expect "联系人：新增1"
expect "日程：新增1"
alert "确定"
back
wait 1
tap "历史记录"
wait 1
expect "通讯录"
expect "日程"
tap "通讯录"
wait 3
expect "查看历史记录"
expect "通讯录数量：1"
expect "2014-3-9 上午8:0"
tap "编辑"
wait 1
tap "-"
wait 1
tap "删除"
wait 3
expectnot "通讯录数量：1"
back
wait 1
shot )";

struct RestoredBooks {
    std::vector<std::string> people, events;
};

RestoredBooks booksIn(const std::string& home) {
    fnd::Sandbox::setRoot(home);
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    RestoredBooks books;
    for (const auto& p : dev::AddressBook::create()->allPeople())
        books.people.push_back(p.firstName + " " + p.lastName + " " + p.phones.valueAtIndex(0) + " " +
                               (p.emails.count() ? p.emails.valueAtIndex(0) : std::string()));
    for (const auto& e : dev::EventStore::create()->events(fnd::Date::fromUnix(1388534400), fnd::Date::fromUnix(1420070400)))
        books.events.push_back(e.title + " " + std::to_string(long(e.startDate.secondsSinceReference)) + " " +
                               std::to_string(long(e.endDate.secondsSinceReference)));
    return books;
}

}  // namespace

TEST(BackupScreensWalk, RegisterBackUpLoseTheDataRestoreItAndDeleteAHistoryRecord) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/backup" + std::to_string(height) + ".png";
        SimRun run = runWalk(home, std::string(kFirstRunWalk) + kBackupWalk + shot + "\n", height,
                             "--start 2014-03-09T08:00:00 --tz Asia/Shanghai", kSim, true);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(shot));
        // 2014-03-10 09:00 and 10:00 in Shanghai, in seconds since 2001.
        const RestoredBooks books = booksIn(home);
        EXPECT_EQ(books.people, std::vector<std::string>{"张 三 13912345678 zhang@example.com"});
        EXPECT_EQ(books.events, std::vector<std::string>{"例会 416106000 416109600"});
    }
}
