#include "UI/SystemText.h"

#include "UI/View.h"

namespace ui {

void labelInEnglish(View& view, std::string_view english) {
    if (!systemTextsAreEnglish()) view.setAccessibilityLabel(std::string(english));
}

}  // namespace ui
