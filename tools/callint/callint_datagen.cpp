// callint-datagen: builds the call-interception data files from readable text.
//   callint-datagen location SOURCE.txt OUTDIR     telnum.dat and locate.dat
//   callint-datagen spam SOURCE.txt OUT.dat        a nuisance-number file
//   callint-datagen yellowpage SOURCE.txt OUT.idx  "key|value" lines with CR LF line ends: a
//                                                  directory, or the region table area.idx
//   callint-datagen template OUT.sqlite            the empty interception database
//   callint-datagen silence OUT.wav                half a second of silence
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Store/Sql.h"
#include "tools/callint/CallintData.h"

namespace {
// Binary mode keeps CR and LF bytes as they are in the source, which is why the yellowpage branch
// strips CR itself. An empty file gives an empty string and true.
bool readAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The bytes go to a sibling ".tmp" first and take the final name by rename, so a failed write
// leaves the previous output as it was.
bool writeAll(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    // The inner scope has closed the stream by now, so its buffer is flushed before the file takes
    // its final name.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Returns 1 so that callers can report and leave with the exit status in one statement.
int fail(const std::string& text) {
    std::cerr << "callint-datagen: " << text << "\n";
    return 1;
}

int makeTemplate(const std::string& path) {
    // An old database would make CREATE TABLE fail on tables it already has. The result is ignored
    // because there is often no file to remove.
    std::remove(path.c_str());
    store::sql::Connection db;
    if (!db.open(path, store::sql::OpenMode::Create)) return fail("cannot create " + path);
    const char* schema =
        "CREATE TABLE BlackAndWhiteList (PhoneNumber TEXT, Name TEXT, Desc TEXT, Location TEXT, JoinWay TEXT,"
        " JoinTime REAL, CIListType INTEGER);"
        "CREATE TABLE CIHistoryList (PhoneNumber TEXT, InterceptDate TEXT, InterceptType TEXT, HasRead TEXT);";
    return db.exec(schema) ? 0 : fail(db.errorMessage());
}

std::string silence() {
    // Half a second at 8000 samples a second is 4000 samples, and at two bytes each 8000 data
    // bytes.
    const std::uint32_t rate = 8000, samples = rate / 2, dataBytes = samples * 2;
    std::string w = "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header, then the samples, here 8036.
    callint_data::putU32(w, 36 + dataBytes);
    w += "WAVEfmt ";
    // Length of the fmt body, the six fields up to the "data" tag.
    callint_data::putU32(w, 16);
    callint_data::putU16(w, 1);  // PCM
    callint_data::putU16(w, 1);  // mono
    callint_data::putU32(w, rate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must agree with
    // the two-byte mono samples.
    callint_data::putU32(w, rate * 2);
    callint_data::putU16(w, 2);
    callint_data::putU16(w, 16);
    w += "data";
    callint_data::putU32(w, dataBytes);
    w.append(dataBytes, '\0');
    return w;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: callint-datagen location|spam|yellowpage|template|silence ...");
    std::string cmd = argv[1];
    // These two commands take only an output path, so they run before the check for a fourth
    // argument.
    if (cmd == "template") return makeTemplate(argv[2]);
    if (cmd == "silence") return writeAll(argv[2], silence()) ? 0 : fail("cannot write " + std::string(argv[2]));
    if (argc < 4) return fail("missing output");
    std::string text, error;
    if (!readAll(argv[2], text)) return fail(std::string("cannot read ") + argv[2]);
    if (cmd == "location") {
        std::vector<callint_data::Place> places;
        std::vector<callint_data::MobileBlock> blocks;
        if (!callint_data::parseLocationText(text, places, blocks, error)) return fail(error);
        std::string dir = argv[3];
        // A failure on locate.dat stops before telnum.dat is touched.
        if (!writeAll(dir + "/locate.dat", callint_data::buildLocate(places)) ||
            !writeAll(dir + "/telnum.dat", callint_data::buildTelnum(blocks)))
            return fail("cannot write into " + dir);
        return 0;
    }
    if (cmd == "spam") {
        std::vector<callint_data::SpamEntry> entries;
        if (!callint_data::parseSpamText(text, entries, error)) return fail(error);
        std::vector<std::string> skipped;
        std::string bytes = callint_data::buildSpam(entries, &skipped);
        // Entries left out are only warned about; the exit status still depends on the write.
        for (const auto& s : skipped) std::cerr << "callint-datagen: left out " << s << " (its keys cannot be stored)\n";
        return writeAll(argv[3], bytes) ? 0 : fail(std::string("cannot write ") + argv[3]);
    }
    if (cmd == "yellowpage") {
        std::vector<std::pair<std::string, std::string>> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only the first bar splits, so "a|b|c" gives key "a" and value "b|c"; a line without
            // one is skipped.
            auto bar = line.find('|');
            if (bar == std::string::npos) continue;
            lines.emplace_back(line.substr(0, bar), line.substr(bar + 1));
        }
        return writeAll(argv[3], callint_data::buildYellowPage(lines)) ? 0 : fail(std::string("cannot write ") + argv[3]);
    }
    return fail("unknown command " + cmd);
}
