// The event-driven XML parser, with a delegate that takes every event.
#include "fuzz/FuzzTarget.h"
#include "Net/XMLParser.h"

namespace {
class Listener : public net::XMLParserDelegate {
public:
    std::size_t depth = 0, events = 0;
    void didStartElement(net::XMLParser&, const std::string&, const std::map<std::string, std::string>& a) override {
        ++depth;
        events += 1 + a.size();
    }
    void didEndElement(net::XMLParser&, const std::string&) override {
        if (depth == 0) __builtin_trap();  // an end without its start
        --depth;
    }
    void foundCharacters(net::XMLParser& p, const std::string& text) override {
        events += text.size();
        if (events > (1u << 20)) p.abortParsing();
    }
};
}  // namespace

HALVERN_FUZZ_TARGET(xml) {
    net::XMLParser parser(fnd::Data(data, data + size));
    Listener l;
    parser.setDelegate(&l);
    parser.parse();
    return 0;
}
