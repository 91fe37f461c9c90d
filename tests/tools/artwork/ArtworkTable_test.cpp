// The artwork table and the bundle agree: every picture the table names is in Resources/ at its
// size, every picture in Resources/ is in the table, and the table itself is read strictly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>

#include "Foundation/Bundle.h"
#include "Foundation/Sandbox.h"
#include "tools/artwork/ArtworkTable.h"
#include "UI/Image.h"

namespace fs = std::filesystem;

namespace {

// The bundle folder is Resources/ at the top of the source tree, beside tools/.
const std::string kTable = std::string(HALVERN_RESOURCES_DIR) + "/../tools/artwork/artwork.table";

}  // namespace

// The check runs both ways: the first loop goes from the table to the files and collects each path
// in `expected`, and the walk of the folder then looks for pictures that set lacks.
TEST(ArtworkTable, EveryEntryIsInTheBundleAtItsSizeAndNothingElseIs) {
    std::vector<artwork::Entry> entries;
    std::string error;
    ASSERT_TRUE(artwork::readTable(kTable, entries, error)) << error;
    // With no entries the loop below would check nothing.
    ASSERT_FALSE(entries.empty());
    const std::string bundle = HALVERN_RESOURCES_DIR;
    std::set<std::string> expected;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        if (e.caps) {  // a stretched picture keeps a middle to stretch
            // Strictly less, since caps that add up to the whole width leave no column to stretch:
            // left 5 and right 5 fail on a picture 10 wide.
            EXPECT_LT(e.caps->left + e.caps->right, e.size.width);
            EXPECT_LT(e.caps->top + e.caps->bottom, e.size.height);
        }
        for (const auto& f : artwork::filesOf(e)) {
            expected.insert(f.path);
            auto image = ui::Image::imageWithContentsOfFile(bundle + "/" + f.path);
            // An ASSERT, because the lines below dereference the image. It ends the whole test, so
            // the folder walk does not run after a missing picture.
            ASSERT_TRUE(image) << f.path << " is missing or does not decode (run make artwork)";
            EXPECT_EQ(image->pixelWidth(), f.pixels.width) << f.path;
            EXPECT_EQ(image->pixelHeight(), f.pixels.height) << f.path;
        }
    }
    for (const auto& item : fs::recursive_directory_iterator(bundle)) {
        std::string ext = item.path().extension().string();
        if (!item.is_regular_file() || (ext != ".png" && ext != ".jpg" && ext != ".jpeg")) continue;
        // Relative to the bundle and with forward slashes, the form `filesOf` gives its paths in;
        // any other form would never match the set.
        std::string rel = fs::relative(item.path(), bundle).generic_string();
        EXPECT_TRUE(expected.count(rel)) << rel << " is in the bundle but not in the artwork table";
    }
}

TEST(ArtworkTable, FaultyLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* why;
        const char* where;
    };
    const Case cases[] = {
        {"a.png 10x10\n", "name WxH recipe", ":3: "},
        {"a.png 10by10 fill\n", "bad size", ":3: "},
        {"a.gif 10x10 fill\n", ".png or .jpg", ":3: "},
        {"a.png 10x10 fill\na.png 4x4 fill\n", "already on line 3", ":4: "},
        {"a.png 10x10 fill caps=1,2,3\n", "caps takes", ":3: "},
        {"a.png 10x10 fill tall=320\n", "bad tall size", ":3: "},
        {"a.png 10x10 fill \"text=open\n", "unterminated", ":3: "},
        {"a.png 10x10 fill color\n", "key=value", ":3: "},
    };
    for (auto& [text, why, where] : cases) {
        SCOPED_TRACE(text);
        std::string path = fnd::Sandbox::tmp() + "/bad.table";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before `readTable` opens it. Opening also empties the file, so no case sees the text of
        // the one before.
        std::ofstream(path) << "# a comment\n\n" << text;
        std::vector<artwork::Entry> entries;
        std::string error;
        EXPECT_FALSE(artwork::readTable(path, entries, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(ArtworkTable, VariantsNameTheirFiles) {
    std::string path = fnd::Sandbox::tmp() + "/good.table";
    // The quotes go round the whole `title=` option, so that its value can hold a space.
    std::ofstream(path) << "bg.jpg 320x460 scene tall=320x548 \"title=两 个字\"\n"
                           "Barcode.bundle/line.png 10x2 line scale=1\n";
    std::vector<artwork::Entry> entries;
    std::string error;
    ASSERT_TRUE(artwork::readTable(path, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].option("title"), "两 个字");
    auto files = artwork::filesOf(entries[0]);
    ASSERT_EQ(files.size(), 2u);
    // Sizes in the table are points: 320 wide gives 640 pixels at double density, and the tall
    // variant's 548 gives 1096 in a second file.
    EXPECT_EQ(files[0].path, "Images/bg@2x.jpg");
    EXPECT_EQ(files[0].pixels.width, 640);
    EXPECT_EQ(files[1].path, "Images/bg-568h@2x.jpg");
    EXPECT_EQ(files[1].pixels.height, 1096);
    auto plain = artwork::filesOf(entries[1]);
    // With `scale=1` there is one file, its pixels equal to the table's size, and a name that has
    // a folder already gets neither `Images/` nor `@2x`.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].path, "Barcode.bundle/line.png");
    EXPECT_EQ(plain[0].pixels.width, 10);
}

// The words drawn into the keeper's first-visit guides name the controls of the screens they lie
// over: the list's add button and the form's save button (the list has no "+").
TEST(ArtworkTable, TheKeepersGuidesNameTheButtonsTheyCover) {
    std::vector<artwork::Entry> entries;
    std::string error;
    ASSERT_TRUE(artwork::readTable(kTable, entries, error)) << error;
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    struct Case {
        const char* picture;
        const char* names;  // the string-table key of the control
    } cases[] = {{"btnListGuide.png", "Add account"}, {"btnDetail.png", "Save"}};
    for (const Case& c : cases) {
        auto e = std::find_if(entries.begin(), entries.end(), [&](auto& entry) { return entry.name == c.picture; });
        ASSERT_NE(e, entries.end()) << c.picture;
        const std::string words = e->option("text");
        // The wording comes from the string table, so changing a button's text there fails here
        // until the guide's `text` option in the artwork table follows.
        EXPECT_NE(words.find(fnd::localizedString(c.names)), std::string::npos) << c.picture << ": " << words;
        // This is the full-width plus sign; an ASCII "+" is not looked for.
        EXPECT_EQ(words.find("＋"), std::string::npos) << c.picture << ": " << words;
    }
}
