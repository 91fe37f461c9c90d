#pragma once
// A toolbar: bar button items in a row, flexible spaces sharing what is left of the width.
#include <memory>
#include <vector>

#include "UI/BarButtonItem.h"
#include "UI/View.h"

namespace ui {

enum class BarStyle { Default, Black, BlackTranslucent };

class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(const Rect& frame);
    std::string className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle = BarStyle::Default;
    Color tintColor;
    bool translucent = false;
    std::shared_ptr<const Image> backgroundImage;

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> shown_;
};

// Paints a bar's background: its image, else a gradient in the tint or the bar style's colour.
void paintBarBackground(Painter& painter, const Rect& rect, BarStyle style, const Color& tint,
                        const Image* image);

}  // namespace ui
