#include <gtest/gtest.h>

#include "Net/XMLParser.h"

using net::XMLParser;

namespace {
class Collect : public net::XMLParserDelegate {
public:
    std::string log;
    std::string abortAt;
    void parserDidStartDocument(XMLParser&) override { log += "[doc"; }
    void parserDidEndDocument(XMLParser&) override { log += "]"; }
    void didStartElement(XMLParser& p, const std::string& name, const std::map<std::string, std::string>& attrs) override {
        log += "<" + name;
        for (const auto& [k, v] : attrs) log += " " + k + "=" + v;
        log += ">";
        if (name == abortAt) p.abortParsing();
    }
    void didEndElement(XMLParser&, const std::string& name) override { log += "</" + name + ">"; }
    void foundCharacters(XMLParser&, const std::string& text) override { log += text; }
    void parseErrorOccurred(XMLParser&, const std::string&) override { log += "!"; }
};
}  // namespace

TEST(XMLParser, ReportsElementsAttributesAndText) {
    XMLParser p(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r code=\"0\"><m>中 &amp; x</m><e/></r>"));
    Collect c;
    p.setDelegate(&c);
    EXPECT_TRUE(p.parse());
    EXPECT_EQ(c.log, "[doc<r code=0><m>中 & x</m><e></e></r>]");
}

TEST(XMLParser, MalformedTruncatedAndEntityDocumentsFail) {
    const char* bad[] = {
        "<r><m></r>",
        "<r><m>text",
        "",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
    };
    for (const char* doc : bad) {
        XMLParser p{std::string_view(doc)};
        Collect c;
        p.setDelegate(&c);
        EXPECT_FALSE(p.parse()) << doc;
        EXPECT_FALSE(p.parserError().empty());
        EXPECT_EQ(c.log.back(), '!') << doc;
        EXPECT_EQ(c.log.find("passwd"), std::string::npos);
    }
}

TEST(XMLParser, DelegateCanAbort) {
    XMLParser p(std::string_view("<r><a/><b/></r>"));
    Collect c;
    c.abortAt = "a";
    p.setDelegate(&c);
    EXPECT_FALSE(p.parse());
    EXPECT_EQ(c.log.find("<b>"), std::string::npos);
}
