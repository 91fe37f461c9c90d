#include "UI/StandInScreen.h"

#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/Screen.h"
#include "UI/SystemText.h"
#include "UI/TextView.h"

namespace ui {

StandInScreen::StandInScreen(std::string title, std::vector<std::string> lines, std::vector<Row> rows)
    : lines_(std::move(lines)), rows_(std::move(rows)) {
    setTitle(title);
}

void StandInScreen::loadView() {
    Rect frame({0, 0}, Screen::mainScreen().applicationFrame().size);
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(Color::whiteColor());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    double y = 8;
    for (auto& line : lines_) {
        auto l = std::make_shared<Label>(Rect(10, y, frame.width() - 20, 22));
        l->setText(line);
        l->setFont(Font::systemFontOfSize(15));
        v->addSubview(l);
        y += 26;
    }
    if (!body_.empty()) {
        // A message of any length reads whole: its view scrolls rather than cutting it.
        // Its text lines up with the lines above, inside the view's own padding.
        auto body = std::make_shared<TextView>(Rect(2, y, frame.width() - 4, frame.height() - y));
        body->setText(body_);
        body->setFont(Font::systemFontOfSize(15));
        body->setEditable(false);
        body->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        v->addSubview(body);
        setView(v);
        return;
    }
    auto table = std::make_shared<TableView>(Rect(0, y, frame.width(), frame.height() - y));
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    v->addSubview(table);
    setView(v);
}

std::string StandInScreen::fieldLine(std::string_view field, const std::string& value) {
    // The English names end in a colon and a space; the Chinese ones in a full-width colon alone.
    std::string line = systemText(field);
    if (!line.empty() && line.back() == ':') line += ' ';
    return line + value;
}

std::shared_ptr<BarButtonItem> StandInScreen::sendButton(std::function<void(BarButtonItem&)> action) {
    auto send = BarButtonItem::withTitle(systemText("Send"), BarButtonItemStyle::Done, std::move(action));
    if (!systemTextsAreEnglish()) send->setAccessibilityLabel("Send");
    return send;
}

std::shared_ptr<TableViewCell> StandInScreen::cellForRowAtIndexPath(TableView& t, IndexPath ip) {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
    cell->textLabel()->setText(rows_[std::size_t(ip.row)].text);
    cell->detailTextLabel()->setText(rows_[std::size_t(ip.row)].detail);
    return cell;
}

void StandInScreen::didSelectRowAtIndexPath(TableView& t, IndexPath ip) {
    t.deselectRowAtIndexPath(ip, false);
    auto action = rows_[std::size_t(ip.row)].action;
    if (action) action();
}

}  // namespace ui
