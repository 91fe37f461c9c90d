// The URL safety stand-in's reading of multipart forms: well-formed ones give their fields in
// order, anything else nothing.
#include <gtest/gtest.h>

#include "UrlSafety/UrlSafetyService.h"

// Parses one sound two-part form and then eight broken bodies, all with boundary B. A result that
// tests true holds the field names in order of arrival and a map from name to value.
TEST(UrlSafetyService, ReadsOnlyWellFormedMultipartForms) {
    const std::string ok = "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B\r\n"
                           "Content-Disposition: form-data; name=\"b\"\r\n\r\nx\r\ny\r\n--B--\r\n";
    const auto form = svc::UrlSafetyService::parseMultipart(ok, "B");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->order, (std::vector<std::string>{"a", "b"}));
    // Only the line break just before a delimiter is dropped, so the one inside the value stays.
    EXPECT_EQ(form->fields.at("b"), "x\r\ny");

    // One fault loses the whole form: a repeated name yields nothing, though both parts are sound
    // alone.
    const char* bad[] = {
        "",
        "--B--\r\n",
        "--C\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--C--\r\n",
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B",
        "--B\r\nContent-Type: text/plain\r\n\r\n1\r\n--B--\r\n",
        "--B\r\nContent-Disposition: form-data; name=\"a\r\n\r\n1\r\n--B--\r\n",
        ("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B\r\n"
         "Content-Disposition: form-data; name=\"a\"\r\n\r\n2\r\n--B--\r\n"),
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--Bxx",
    };
    for (const char* body : bad) EXPECT_FALSE(svc::UrlSafetyService::parseMultipart(body, "B")) << body;
}
