#include "CallIntercepter/CIPopupGuard.h"

#include <algorithm>

#include "Foundation/Bundle.h"

namespace {
template <class T>
void prune(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}
}  // namespace

CIPopupGuard::~CIPopupGuard() {
    for (auto& w : alerts_)
        if (auto a = w.lock()) a->setDelegate(nullptr);
    for (auto& w : sheets_)
        if (auto s = w.lock()) s->setDelegate(nullptr);
}

void CIPopupGuard::show(const std::shared_ptr<ui::AlertView>& alert) {
    prune(alerts_);
    alerts_.push_back(alert);
    alert->show();
}

void CIPopupGuard::showSaveFailure() {
    show(std::make_shared<ui::AlertView>("", fnd::localizedString("CI save failed"), nullptr, fnd::localizedString("知道了")));
}

void CIPopupGuard::show(const std::shared_ptr<ui::ActionSheet>& sheet, ui::View* inView) {
    prune(sheets_);
    sheets_.push_back(sheet);
    sheet->showInView(inView);
}
