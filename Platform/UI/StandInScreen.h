#pragma once
// Internal to the kit: the plain screen the system's stand-in controllers (composers, pickers)
// show: a title, lines of text, a body that scrolls (a composer's message), and rows the user (or
// the driver) taps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UI/BarButtonItem.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {

class StandInScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    struct Row {
        std::string text, detail;
        std::function<void()> action;
    };
    StandInScreen(std::string title, std::vector<std::string> lines, std::vector<Row> rows);
    std::string className() const override { return "StandInScreen"; }
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
    void setRows(std::vector<Row> rows) { rows_ = std::move(rows); }
    // Shown below the lines in a text view that takes the rest of the screen, in place of the rows.
    void setBody(std::string body) { body_ = std::move(body); }
    // A form's line: the phone's name of the field ("To:") and its value.
    static std::string fieldLine(std::string_view field, const std::string& value);
    // A composer's Send button, in the phone's language and found by "Send" in any.
    static std::shared_ptr<BarButtonItem> sendButton(std::function<void(BarButtonItem&)> action);
    void loadView() override;
    int numberOfRowsInSection(TableView&, int) override { return int(rows_.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath ip) override;
    void didSelectRowAtIndexPath(TableView& t, IndexPath ip) override;

private:
    std::vector<std::string> lines_;
    std::vector<Row> rows_;
    std::string body_;
};

}  // namespace ui
