#include "HomePanel/MainPanelNewFeatureView.h"

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"

MainPanelNewFeatureView::MainPanelNewFeatureView(const ui::Rect& frame) : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
}

void MainPanelNewFeatureView::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    auto keep = sharedFromThis();  // removal must not end this call's object
    removeFromSuperview();
    Configuration::setObject(fnd::Value(fnd::Bundle::main().bundleVersion()), "kMainPanelShowNewFeature");
}
