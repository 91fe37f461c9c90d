#include "UI/Font.h"

#include "UI/TextEngine.h"

namespace ui {

Font Font::systemFontOfSize(double size) {
    Font f;
    f.size_ = size;
    return f;
}

Font Font::boldSystemFontOfSize(double size) {
    Font f;
    f.name_ = ".System-Bold";
    f.size_ = size;
    f.bold_ = true;
    return f;
}

Font Font::fontWithName(const std::string& name, double size) {
    Font f;
    f.name_ = name;
    f.size_ = size;
    f.bold_ = name.find("Bold") != std::string::npos || name.find("Medium") != std::string::npos ||
              name.find("Heavy") != std::string::npos;
    return f;
}

Font Font::fontWithSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

double Font::ascender() const {
    double a = 0, d = 0;
    textengine::fontMetrics(*this, a, d);
    return a;
}

double Font::descender() const {
    double a = 0, d = 0;
    textengine::fontMetrics(*this, a, d);
    return -d;
}

double Font::lineHeight() const {
    double a = 0, d = 0;
    textengine::fontMetrics(*this, a, d);
    return a + d;
}

std::string Font::familyName() const { return textengine::resolvedFamily(*this); }

}  // namespace ui
