#include "ZadiviDav/Views/Base/CommonData.h"

#include "Foundation/Sandbox.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"
#include "ZadiviDav/Views/Base/NumericKeyBoard.h"

CommonData& CommonData::sharedCommonData() {
    static CommonData* shared = [] {
        auto* d = new CommonData;
        fnd::Sandbox::addResetHook([d] { d->forget(); });
        return d;
    }();
    return *shared;
}

void CommonData::forget() {
    std::lock_guard g(lock_);
    keyboardASCIINumericSign_.reset();
    numericKeyBoard_.reset();
}

std::shared_ptr<KeyboardASCIINumericSign> CommonData::getASCIINumericSignKeyboard() {
    std::lock_guard g(lock_);
    if (!keyboardASCIINumericSign_) keyboardASCIINumericSign_ = KeyboardASCIINumericSign::create(ui::Rect(0, 264, 320, 216));
    return keyboardASCIINumericSign_;
}

std::shared_ptr<NumericKeyBoard> CommonData::getNumericKeyBoard() {
    std::lock_guard g(lock_);
    if (!numericKeyBoard_) numericKeyBoard_ = std::make_shared<NumericKeyBoard>(nullptr);
    return numericKeyBoard_;
}

std::shared_ptr<KeyboardASCIINumericSign> CommonData::madeASCIINumericSignKeyboard() {
    std::lock_guard g(lock_);
    return keyboardASCIINumericSign_;
}

std::shared_ptr<NumericKeyBoard> CommonData::madeNumericKeyBoard() {
    std::lock_guard g(lock_);
    return numericKeyBoard_;
}
