// What the README promises of the simulator, read from the README itself: its first-run example
// runs as written, every command it names is in --help, its microphone example's tool is there.
#include <regex>
#include <set>

#include "SimWalk.h"

using namespace simtest;

namespace {

std::string readme() {
    std::ifstream in(std::string(HALVERN_TEST_FIXTURES) + "/../../README.md");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The indented block that starts with the line `start`, its indentation taken off.
std::string indentedBlock(const std::string& text, const std::string& start) {
    const auto at = text.find("    " + start);
    if (at == std::string::npos) return {};
    std::string out;
    std::istringstream lines(text.substr(at));
    for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;) out += line.substr(4) + "\n";
    return out;
}

}  // namespace

TEST(Readme, TheFirstRunExampleRunsAsWritten) {
    const std::string script = indentedBlock(readme(), "# first-run.sim");
    ASSERT_NE(script.find("shot blocked.png"), std::string::npos) << script;
    // Its screenshot goes where it is run from.
    const fs::path cwd = fs::current_path();
    const std::string dir = fnd::Sandbox::tmp() + "/walk";
    fs::create_directories(dir);
    fs::current_path(dir);
    SimRun r = runWalk(dir + "/phone", script, 480);
    fs::current_path(cwd);
    ASSERT_EQ(r.status, 0) << script << r.err;
    EXPECT_TRUE(fs::exists(dir + "/blocked.png"));
    // What its comment promises: the call was blocked, as the history store keeps it.
    EXPECT_EQ(sqlite(dir + "/phone/Library/CallIntercepter/CallIntercepter.sqlite",
                     "SELECT PhoneNumber, InterceptType FROM CIHistoryList;"),
              "13912345678|黑名单拦截\n");
}

// The layout section's keeper-storegen example, run as written on a home the simulator has never
// seen: the tool makes the store's folders, and the next launch opens what it wrote.
TEST(Readme, TheKeeperStoreExampleWorksOnANewHome) {
    const std::string text = readme();
    std::smatch m;
    const std::regex example("`keeper-storegen\\s+(110 HOME/[^`]+)`");
    ASSERT_TRUE(std::regex_search(text, m, example)) << "the README names a keeper-storegen example";
    std::string args = std::regex_replace(m[1].str(), std::regex("\\s+"), " ");
    const std::string home = fnd::Sandbox::tmp() + "/new-phone";
    args.replace(args.find("HOME"), 4, home);
    const std::string gen = std::string(HALVERN_BINARY_DIR) + "/tools/keeper-storegen " + args + " 2>&1";
    ASSERT_EQ(std::system(gen.c_str()), 0) << gen;
    const std::string store = home + "/Library/.PrivateDoucment/Vovaro.sqlite";
    ASSERT_TRUE(fs::exists(store));
    EXPECT_EQ(sqlite(store, "PRAGMA integrity_check;"), "ok\n");
    SimRun r = runScript(home, "quit\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Every word the README's command list opens a command with, that the simulator takes as one, is
// in --help's list of script commands.
TEST(Readme, HelpListsEveryCommandTheReadmeNames) {
    const std::string text = readme();
    const auto from = text.find("Commands, one a line");
    const auto to = text.find("Times are ISO 8601");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
    const std::string list = text.substr(from, to - from);
    std::set<std::string> words;
    const std::regex code("`([a-z]+)[ `]");
    for (std::sregex_iterator it(list.begin(), list.end(), code), end; it != end; ++it) words.insert((*it)[1]);
    ASSERT_GT(words.size(), 40u);

    const std::string help = shell::output(kSim + " --help 2>&1");
    const auto commands = help.find("script commands");
    ASSERT_NE(commands, std::string::npos) << help;
    const std::string listed = help.substr(commands);
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    for (const auto& w : words) {
        if (std::regex_search(listed, std::regex("(\\n +|\\| ?)" + w + "( |\\||\\n)"))) continue;
        // Not listed: only a word that is no command may be missing.
        SimRun r = runScript(home, w + "\n");
        EXPECT_NE(r.err.find("unknown command \"" + w + "\""), std::string::npos) << w << " is a command --help does not list";
    }
}

// The voice of the README's microphone example is made with a tool the set-up installs.
TEST(Readme, TheMicrophoneExampleHasItsTool) {
    const std::string text = readme();
    const std::regex example("`(espeak-ng -w voice\\.wav \"hello\")`");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, example));
    const std::string dir = fnd::Sandbox::tmp();
    ASSERT_EQ(std::system(("cd '" + dir + "' && " + m[1].str() + " 2>&1").c_str()), 0) << "espeak-ng is installed by scripts/install-deps";
    SimRun r = runScript(dir + "/phone", "mic " + dir + "/voice.wav\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// A comment is skipped whole, whatever its words are: a quote it leaves open ends nothing.
TEST(Readme, CommentsAreSkippedBeforeWordsAreSplit) {
    SimRun r = runScript(fnd::Sandbox::tmp() + "/phone", "# tap \"Agree\n  # she said \"hi\nexpectnot \"no such text\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// `make run` and `make test` on a built tree go straight to the build: CMake runs for a folder that
// has no build yet, or when CMAKE_FLAGS changes the configuration, never otherwise.
TEST(Readme, MakeConfiguresOnlyAFolderWithoutABuildOrWhenAskedTo) {
    const std::string dir = fnd::Sandbox::tmp();
    const std::string bin = dir + "/bin";
    fs::create_directories(bin);
    {
        std::ofstream fake(bin + "/cmake");
        fake << "#!/bin/sh\necho \"$*\" >> '" << dir << "/cmake-calls'\n";
    }
    fs::permissions(bin + "/cmake", fs::perms::owner_all);
    const std::string source = std::string(HALVERN_TEST_FIXTURES) + "/../..";
    struct Case { const char* name; bool built; const char* flags; bool configures; };
    for (const Case& c : {Case{"new folder", false, "", true}, Case{"built folder", true, "", false},
                          Case{"built folder, new flags", true, "-DHALVERN_DEBUG_INFO=ON", true}}) {
        SCOPED_TRACE(c.name);
        const std::string build = dir + "/build-" + std::to_string(std::hash<std::string>{}(c.name));
        fs::create_directories(build);
        if (c.built) std::ofstream(build + "/build.ninja") << "\n";
        fs::remove(dir + "/cmake-calls");
        const std::string cmd = "PATH='" + bin + "':\"$PATH\" make -s -C '" + source + "' configure BUILD='" + build +
                                "' CMAKE_FLAGS='" + c.flags + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_EQ(fs::exists(dir + "/cmake-calls"), c.configures);
    }
}
