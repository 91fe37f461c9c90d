// Web pages as the web view stand-in reads them: the title, the text, and the runs of text, links
// and form inputs it lays out.
#include "UI/WebView.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(web_page) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    ui::WebView::titleOfHTML(html);
    ui::WebView::textOfHTML(html);
    ui::WebView::blocksOfHTML(html);
    return 0;
}
