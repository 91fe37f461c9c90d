#pragma once
// Internal to the kit: the plain screen the system's stand-in controllers (composers, pickers)
// show: a title, lines of text, and rows the user (or the driver) taps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    void loadView() override;
    int numberOfRowsInSection(TableView&, int) override { return int(rows_.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath ip) override;
    void didSelectRowAtIndexPath(TableView& t, IndexPath ip) override;

private:
    std::vector<std::string> lines_;
    std::vector<Row> rows_;
};

}  // namespace ui
