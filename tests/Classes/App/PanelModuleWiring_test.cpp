// The home panel's entries as the composition root fills them: the tiles read the real modules.
#include <memory>

#include "App/PanelModuleWiring.h"
#include "Classes/HomePanel/HomeTest.h"
#include "HomePanel/MainPanelFigures.h"
#include "HomePanel/MetroButton.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {

// Has wirePanelModules fill the panel's module entries, then drives a vault tile and the sound
// switch through them and compares the outcome with the vault's own data provider.
class PanelWiring : public HomeTest {};

TEST_F(PanelWiring, TheVaultTileAsksTheVaultDataLayer) {
    wirePanelModules(modules());
    auto vault = std::make_shared<MetroButton>(ui::Rect(18, 90, 115, 100));
    vault->setTag(1004);
    vault->setTitleText("隐私空间");
    MainPanelFigures::updateMetroButtonContent(*vault);
    EXPECT_EQ(vault->displayText(), "隐私空间 未开启");
    ASSERT_TRUE(SafeBoxDataProvider::sharedSafeBoxDataProvider().createAudio("1234", 2));
    // The tile's text is filled in by this call, so it is repeated once createAudio has run; the
    // suffix 未开启 then goes.
    MainPanelFigures::updateMetroButtonContent(*vault);
    EXPECT_EQ(vault->displayText(), "隐私空间");
    modules().setVaultSoundOpen(false);
    EXPECT_EQ(SafeBoxDataProvider::sharedSafeBoxDataProvider().getSettingInfo()->valueForKey("isOpenSound"), fnd::Value(false));
}

}  // namespace
