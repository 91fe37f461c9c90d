#pragma once
// The one holder of the shared keyboards: the letters, digits and signs keyboard of every password
// screen and the numeric pad. Each is made on first request and kept; a screen that shows one makes
// itself its delegate and, leaving, clears the delegate only when it is still itself. A fresh
// sandbox (a new test or simulator run) starts with fresh keyboards.
#include <memory>
#include <mutex>

class KeyboardASCIINumericSign;
class NumericKeyBoard;

class CommonData {
public:
    static CommonData& sharedCommonData();
    CommonData(const CommonData&) = delete;
    CommonData& operator=(const CommonData&) = delete;

    // Framed (0, 264, 320, 216).
    std::shared_ptr<KeyboardASCIINumericSign> getASCIINumericSignKeyboard();
    std::shared_ptr<NumericKeyBoard> getNumericKeyBoard();
    // The keyboards when they have been made, else null (for screens letting go of them).
    std::shared_ptr<KeyboardASCIINumericSign> madeASCIINumericSignKeyboard();
    std::shared_ptr<NumericKeyBoard> madeNumericKeyBoard();

private:
    CommonData() = default;
    void forget();
    std::mutex lock_;
    std::shared_ptr<KeyboardASCIINumericSign> keyboardASCIINumericSign_;
    std::shared_ptr<NumericKeyBoard> numericKeyBoard_;
};
