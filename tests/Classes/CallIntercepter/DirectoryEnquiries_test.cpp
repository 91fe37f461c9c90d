// Directory enquiries: the menu, the area enquiry over the location files, and the yellow pages
// with the line reader they share with the store.
#include <filesystem>
#include <fstream>

#include "CallIntercepter/DirectoryEnquiriesViewController.h"
#include "CallIntercepter/OwnershipSearchViewController.h"
#include "CallIntercepter/YellowPageFile.h"
#include "CallIntercepter/YellowPageViewController.h"
#include "CIScreenTest.h"
#include "Foundation/Sandbox.h"
#include "tools/callint/CallintData.h"
#include "support/Texts.h"

namespace {

// Adds to the screen fixture a way to swap the resource bundle for a small one made by the test,
// and puts the real one back afterwards.
class DirectoryScreen : public CIScreenTest {
protected:
    void TearDown() override {
        // The screens are taken down before the bundle changes under them. The bundle setting is
        // shared by the process, so without the restore later tests would read the files made
        // here.
        CIScreenTest::TearDown();
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Bundle::main().reload();
    }
    std::shared_ptr<DirectoryEnquiriesViewController> openMenu() {
        auto menu = std::make_shared<DirectoryEnquiriesViewController>();
        nav->pushViewController(menu, false);
        driver.wait(0);
        return menu;
    }
    // A bundle of the given files (name -> bytes) in the test's sandbox.
    static std::string bundleOf(const std::map<std::string, std::string>& files) {
        std::string dir = fnd::Sandbox::tmp() + "/Bundle";
        std::filesystem::create_directories(dir);
        // Binary mode keeps the line endings and data bytes exactly as given. Each temporary
        // stream closes at the end of its statement, so the files are complete before the bundle
        // is reloaded.
        for (auto& [name, bytes] : files) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        fnd::Sandbox::setBundle(dir);
        fnd::Bundle::main().reload();
        return dir;
    }
    std::vector<std::string> values(OwnershipSearchViewController& s) {
        // An unset field and an empty one both come out as "", so a test that cares about the
        // difference must look at the field itself.
        return {s.provinceString.value_or(""), s.cityString.value_or(""), s.operatorString.value_or("")};
    }
};

using Entries = std::vector<YellowPageEntry>;

}  // namespace

// Only the first bar separates, so "12345|A|B" gives the number 12345 and the name "A|B". Header
// and blank lines yield nothing, and a last line counts even without a line feed or with a lone
// carriage return.
TEST(YellowPageFile, LinesLoseOnlyTheirCarriageReturnAndLinesWithoutABarAreNoEntries) {
    struct Case {
        const char* text;
        Entries entries;
    } cases[] = {
        {"10086|中国移动\r\n10010|中国联通", {{"10086", "中国移动"}, {"10010", "中国联通"}}},
        {"10086|中国移动\n10010|中国联通\n", {{"10086", "中国移动"}, {"10010", "中国联通"}}},
        {"95105105|订票\r\n", {{"95105105", "订票"}}},
        {"12306|铁路\r", {{"12306", "铁路"}}},
        {"header line\n12345|A|B\n\n", {{"12345", "A|B"}}},
        {"\r\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(YellowPageFile::parse(c.text), c.entries) << c.text;
}

TEST_F(DirectoryScreen, TheStoreAndTheScreenReadTheSameEntries) {
    auto& store = CIDataManager::shareCallIntercepterData();  // opened from the real bundle's template
    // One file ends its lines with \n, the other uses \r\n and leaves the last line open, so both
    // forms pass through the store and the first also through the screen.
    bundleOf({{"piao.idx", "12306|铁路客服\n95105105|国航订票\n"}, {"hotel.idx", "4008209999|如家酒店\r\n4006998998|汉庭酒店"}});
    store._readYellowPage();
    auto entry = store.contactOfYellowPage("12306");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->at("NAME"), fnd::Value("铁路客服"));
    ASSERT_TRUE(store.contactOfYellowPage("4008209999"));
    EXPECT_EQ(store.contactOfYellowPage("4008209999")->at("NAME"), fnd::Value("如家酒店"));

    YellowPageViewController tickets;
    // The title has to be set before view() loads the list, because it selects the file.
    tickets.titleString = "Tickets";
    tickets.view();
    EXPECT_EQ(tickets.listData, (Entries{{"12306", "铁路客服"}, {"95105105", "国航订票"}}));
    EXPECT_EQ(YellowPageViewController::fileForTitle("Hotels"), "hotel");
    // A title without a file of its own falls back to piao.
    EXPECT_EQ(YellowPageViewController::fileForTitle("Anything"), "piao");
}

TEST_F(DirectoryScreen, TheMenuOpensTheAreaEnquiryAndTitledYellowPages) {
    auto menu = openMenu();
    EXPECT_EQ(menu->listData.size(), 6u);
    tap(tr("Attributed Area"));
    EXPECT_TRUE(std::dynamic_pointer_cast<OwnershipSearchViewController>(nav->viewControllers().back()));
    driver.back();
    tap(tr("Hotels"));
    auto hotels = std::dynamic_pointer_cast<YellowPageViewController>(nav->viewControllers().back());
    ASSERT_TRUE(hotels);
    EXPECT_EQ(hotels->titleString, "酒店");
    ASSERT_FALSE(hotels->listData.empty());
    // A copy taken from the real bundle's list, so the expected name and number follow the
    // resource file instead of being fixed in the test.
    const YellowPageEntry first = hotels->listData.front();

    tap(first.name);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title(), first.name + "\n" + first.number);
    EXPECT_EQ(buttonsOf(*sheet()), (std::vector<std::string>{"拨打电话", "取消"}));
    press("拨打电话");
    // The run loop is drained before the opened address is read, so a call still queued by the
    // button press has been made.
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), "tel://" + first.number);
}

TEST_F(DirectoryScreen, TheAreaEnquiryLooksUpFromTheThirdCharacter) {
    openMenu();
    tap(tr("Attributed Area"));
    auto search = std::dynamic_pointer_cast<OwnershipSearchViewController>(nav->viewControllers().back());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->mySearchBar()->placeholder(), "请输入手机号码");
    // Typed text adds up in the field. Two characters start no lookup, and the province stays
    // unset rather than merely empty.
    ASSERT_TRUE(driver.type("13")) << driver.lastError();
    EXPECT_EQ(values(*search), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(search->provinceString);
    // With "139" the lookup runs but has too little to find a place, so all three fields show the
    // unknown text instead of staying blank.
    ASSERT_TRUE(driver.type("9"));
    EXPECT_EQ(values(*search), (std::vector<std::string>{"未知", "未知", "未知"}));
    ASSERT_TRUE(driver.type("12345678"));
    EXPECT_EQ(values(*search), (std::vector<std::string>{"广东", "深圳", "移动"}));
    EXPECT_TRUE(driver.expect("深圳"));
    // Nine backspaces cut the eleven digits to two, which is below the lookup length again, so the
    // earlier result must be cleared.
    ASSERT_TRUE(driver.type("\b\b\b\b\b\b\b\b\b"));
    EXPECT_EQ(values(*search), (std::vector<std::string>{"", "", ""}));

    // The search key only puts the keyboard away.
    ASSERT_TRUE(driver.type("\n"));
    EXPECT_FALSE(search->mySearchBar()->textField().isFirstResponder());
}

TEST_F(DirectoryScreen, APlaceWithoutAProvinceShowsItsCityTwice) {
    using namespace callint_data;
    // Each telnum row holds a prefix, the first four-digit block it covers and the index of a
    // place in locate.dat. 13900001234 has block 0000 and gets place 0, whose empty province is
    // filled from its city.
    bundleOf({{"locate.dat", buildLocate({{10, "", "北京"}, {21, "上海", "上海"}})},
              {"telnum.dat", buildTelnum({{139, 0, 0}, {139, 5000, 1}, {139, 9000, 1}})}});
    auto search = std::make_shared<OwnershipSearchViewController>();
    nav->pushViewController(search, false);
    driver.wait(0);
    ASSERT_TRUE(driver.type("13900001234"));
    EXPECT_EQ(values(*search), (std::vector<std::string>{"北京", "北京", "移动"}));
    // Eight backspaces leave 139, and the new digits make 13995001234. Block 9500 lies past the
    // last row's start of 9000, so that row must stay open-ended and give place 1.
    ASSERT_TRUE(driver.type("\b\b\b\b\b\b\b\b"));
    ASSERT_TRUE(driver.type("95001234"));
    EXPECT_EQ(values(*search), (std::vector<std::string>{"上海", "上海", "移动"}));
}
