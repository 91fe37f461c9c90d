// The simulator's script language: every line split into its words.
#include "fuzz/FuzzTarget.h"
#include "Simulator.h"

HALVERN_FUZZ_TARGET(sim_script) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string error;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (Simulator::splitWords(line, words, error)) {
            std::size_t total = 0;
            for (const auto& w : words) total += w.size();
            if (total > line.size()) __builtin_trap();  // no word is longer than its line
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
