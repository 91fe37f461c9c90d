// The device facts the device care tools read and the prize-draw service: `disk FREE TOTAL|real`
// and `memory FREE TOTAL|real` (sizes as 16G, 512M, 300K or bytes; `real` reads this machine),
// `music COUNT` (songs in the music library), `tilt X Y Z` (the accelerometer's reading in g, and
// with it the attitude of a phone held still; the device lies flat, 0 0 -1, unless told otherwise),
// each kept in the home folder from run to run;
// and `prize win "CODE"|lose|none|silent`, how the loopback prize-draw service answers the next
// draws (no draw result until set; silent answers nothing, so the app gives up).
#include <sys/statvfs.h>

#include <cmath>
#include <sstream>

#include "AppShell/SysUtils.h"
#include "Device/MediaLibrary.h"
#include "Device/MotionManager.h"
#include "Feature.h"
#include "Foundation/Bundle.h"
#include "PrizeDraw/PrizeDrawService.h"
#include "Simulator.h"

namespace {

// Checks the words of a command and installs them as what the app later measures. A disk, memory
// or tilt setting is validated, joined back into a short text, saved as device state and handed to
// an apply function; at boot the saved text goes through the same apply functions, so both paths
// behave alike. Music saves its count too, but boot sets it directly. The prize answer is not
// saved: it goes straight to the live service through the pointer held here, which is null until
// the service is made and again once it is destroyed.
svc::PrizeDrawService*& prizeService() {
    static svc::PrizeDrawService* service = nullptr;
    return service;
}

// Adds only the destructor, so that the pointer prizeService() holds does not outlive the object
// it names.
class SimulatorPrizeDrawService : public svc::PrizeDrawService {
public:
    using svc::PrizeDrawService::PrizeDrawService;
    ~SimulatorPrizeDrawService() override {
        // The comparison matters when a second service is made before the first is destroyed: the
        // pointer then names the second, and the first must leave it alone.
        if (prizeService() == this) prizeService() = nullptr;
    }
};

// "16G", "512M", "300K", "1.5G" or a count of bytes.
std::optional<std::uint64_t> parseBytes(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // A scale of 1 doubles as the mark that no unit letter was found, so the whole text is the
    // number. 16G becomes 16 times 1073741824, which is 17179869184.
    double scale = 1;
    std::string number = text;
    switch (text.back()) {
    case 'K': case 'k': scale = 1024.0; break;
    case 'M': case 'm': scale = 1024.0 * 1024; break;
    case 'G': case 'g': scale = 1024.0 * 1024 * 1024; break;
    case 'T': case 't': scale = 1024.0 * 1024 * 1024 * 1024; break;
    default: break;
    }
    if (scale != 1) number.pop_back();
    try {
        std::size_t used = 0;
        const double value = std::stod(number, &used);
        // stod stops at the first character it cannot use, so 1.5x reads three of four characters
        // and is refused here. NaN needs its own test because it compares false with both bounds,
        // and 9.0e18 keeps the product inside the signed 64-bit range llround returns.
        if (used != number.size() || !std::isfinite(value) || value < 0 || value * scale > 9.0e18) return std::nullopt;
        return std::uint64_t(std::llround(value * scale));
    } catch (...) {
        // stod throws when there is no number at all, as for a lone G, or when it is out of range;
        // both count as unreadable.
        return std::nullopt;
    }
}

// A FREE TOTAL pair (free at most total), or the word real.
bool parseSpace(const std::vector<std::string>& w, std::uint64_t& freeBytes, std::uint64_t& totalBytes, bool& real) {
    real = w.size() == 2 && w[1] == "real";
    if (real) return true;
    if (w.size() != 3) return false;
    auto f = parseBytes(w[1]), t = parseBytes(w[2]);
    // Free may equal total. The order check also serves applyMemory, which subtracts free from
    // total in unsigned numbers and would wrap round if free were larger.
    if (!f || !t || *f > *t) return false;
    freeBytes = *f;
    totalBytes = *t;
    return true;
}

// The phone's data partition: the simulated one, or this machine's root file system.
void applyDisk(const std::string& state) {
    // The paths are read, changed in one field and set again, so the other paths keep their
    // values. This happens for real as well as for simulated sizes.
    SysUtils::Paths paths = SysUtils::paths();
    paths.fstab = HALVERN_SIM_DEVICE_DIR "/fstab";
    SysUtils::setPaths(paths);
    std::istringstream in(state);
    std::string a, b;
    in >> a >> b;
    if (a == "real") {
        // The lambda holds no figures: it asks the file system whenever it is called, so the
        // answer follows the machine's disk. Only /private/var gets an answer, taken from the root
        // file system.
        SysUtils::setFileSystemProbe([](const std::string& mountPoint) -> std::optional<SysUtils::FileSystemSpace> {
            struct statvfs st {};
            if (mountPoint != "/private/var" || statvfs("/", &st) != 0) return std::nullopt;
            // Both block counts are in units of f_frsize, not f_bsize. f_bfree also counts blocks
            // reserved for privileged users, so free can be more than an ordinary program may
            // fill.
            return SysUtils::FileSystemSpace{std::uint64_t(st.f_frsize) * st.f_bfree, std::uint64_t(st.f_frsize) * st.f_blocks};
        });
        return;
    }
    const auto f = parseBytes(a), t = parseBytes(b);
    // Text that does not parse leaves the probe that was there before in place.
    if (!f || !t) return;
    const SysUtils::FileSystemSpace space{*f, *t};
    // The pair is captured by value, because the probe is called after this function has returned.
    SysUtils::setFileSystemProbe([space](const std::string& mountPoint) -> std::optional<SysUtils::FileSystemSpace> {
        if (mountPoint == "/private/var") return space;
        return std::nullopt;
    });
}

// Memory as FREE of TOTAL: half the free pages inactive; of the used ones a half active, a quarter
// wired and the rest held by other programs. Or this machine's /proc/meminfo.
void applyMemory(const std::string& state) {
    std::istringstream in(state);
    std::string a, b;
    in >> a >> b;
    if (a == "real") {
        SysUtils::setMemoryProbe([]() -> std::optional<SysUtils::MemoryFigures> {
            const std::string text = sysutils_detail::readFile("/proc/meminfo");
            // The file gives KiB, so a value is multiplied by 1024 before it is divided into
            // pages. A key that is absent counts as zero pages, whereas an absent MemTotal gives
            // up the whole reading.
            auto pages = [&](const char* key) {
                return SysUtils::clippedCount(sysutils_detail::meminfoKiB(text, key).value_or(0) * 1024 / SysUtils::kPageSize);
            };
            const auto total = sysutils_detail::meminfoKiB(text, "MemTotal");
            if (!total) return std::nullopt;
            SysUtils::MemoryFigures m;
            m.totalBytes = *total * 1024;
            m.vm.free_count = pages("MemFree");
            m.vm.active_count = pages("Active");
            m.vm.inactive_count = pages("Inactive");
            m.vm.wire_count = pages("Unevictable");
            return m;
        });
        return;
    }
    const auto f = parseBytes(a), t = parseBytes(b);
    if (!f || !t) return;
    SysUtils::MemoryFigures m;
    m.totalBytes = *t;
    // Each count clipped to what a 32-bit page counter holds, as the machine's figures are.
    const std::uint64_t freePages = *f / SysUtils::kPageSize, usedPages = (*t - *f) / SysUtils::kPageSize;
    const auto clip = SysUtils::clippedCount;
    m.vm.free_count = clip(freePages / 2);
    // Taking the remainder instead of halving again keeps an odd page: 7 free pages become 3 free
    // and 4 inactive. Of 10 used pages 5 are active and 2 wired, and the other 3 appear in no
    // count, only in the total.
    m.vm.inactive_count = clip(freePages - freePages / 2);
    m.vm.active_count = clip(usedPages / 2);
    m.vm.wire_count = clip(usedPages / 4);
    SysUtils::setMemoryProbe([m] { return std::optional<SysUtils::MemoryFigures>(m); });
}

// Boot passes an empty text when no tilt was ever saved, which means lying flat. The reading is
// replaced only when all three numbers parse.
void applyTilt(const std::string& state) {
    std::istringstream in(state.empty() ? std::string("0 0 -1") : state);
    dev::Acceleration a;
    if (in >> a.x >> a.y >> a.z) dev::MotionManager::simulateAcceleration(a);
}

// Serves both disk and memory, which differ in the key and the apply function. The parsed sizes
// are used only for checking; what is saved and applied is the text as typed, such as 2G 16G, so
// apply parses it again.
bool spaceCommand(Simulator& sim, const std::vector<std::string>& w, const char* key, void (*apply)(const std::string&)) {
    std::uint64_t f = 0, t = 0;
    bool real = false;
    if (!parseSpace(w, f, t, real))
        return sim.fail(std::string(key) + " takes FREE TOTAL (such as 2G 16G; free at most total) or real");
    const std::string state = real ? "real" : w[1] + " " + w[2];
    sim.setDeviceState(key, state);
    apply(state);
    sim.driver().wait(0);
    return true;
}

bool music(Simulator& sim, const std::vector<std::string>& w) {
    std::size_t used = 0;
    unsigned long long count = 0;
    try {
        if (w.size() == 2) count = std::stoull(w[1], &used);
    } catch (...) {
        used = 0;
    }
    // Each test stops something stoull lets through: 12x reads only two of three characters, an
    // empty word would match the zero left by the exception, and a leading minus wraps round, so
    // that -18446744073709551615 would come out as 1.
    if (w.size() != 2 || used != w[1].size() || w[1].empty() || w[1][0] == '-' || count > 1000000)
        return sim.fail("music takes COUNT (0 to 1000000 songs)");
    sim.setDeviceState("music", w[1]);
    dev::MediaLibrary::setSongCount(std::size_t(count));
    return true;
}

bool tilt(Simulator& sim, const std::vector<std::string>& w) {
    double v[3];
    for (int i = 0; i < 3; ++i) {
        try {
            std::size_t used = 0;
            // The throw shares the catch below with stod's own exceptions, so each kind of bad
            // input gives one message. The word count is tested before a word is indexed.
            if (w.size() != 4) throw 0;
            v[i] = std::stod(w[std::size_t(i) + 1], &used);
            if (used != w[std::size_t(i) + 1].size() || !std::isfinite(v[i]) || std::fabs(v[i]) > 16) throw 0;
        } catch (...) {
            return sim.fail("tilt takes X Y Z in g (each -16 to 16)");
        }
    }
    // Reached only after all three numbers have passed, so a bad Z neither saves nor applies the X
    // and Y before it.
    const std::string state = w[1] + " " + w[2] + " " + w[3];
    sim.setDeviceState("tilt", state);
    applyTilt(state);
    sim.driver().wait(0);
    return true;
}

bool prize(Simulator& sim, const std::vector<std::string>& w) {
    using Answer = svc::PrizeDrawService::Answer;
    std::optional<Answer> answer;
    // Only win may have a third word, and it must not be empty. The other answers demand exactly
    // two words, which is why a size of 3 is enough below to tell that a code was given.
    if (w.size() == 3 && w[1] == "win" && !w[2].empty()) answer = Answer::Win;
    else if (w.size() == 2 && w[1] == "lose") answer = Answer::Lose;
    else if (w.size() == 2 && w[1] == "none") answer = Answer::None;
    else if (w.size() == 2 && w[1] == "silent") answer = Answer::Silent;
    if (!answer) return sim.fail("prize takes win \"CODE\", lose, none or silent");
    if (!prizeService()) return sim.fail("the prize-draw service is not running (--services none, or --server lottery=URL)");
    prizeService()->setAnswer(*answer, w.size() == 3 ? w[2] : std::string());
    return true;
}

// The key given to spaceCommand must be the one boot reads back; if they differed, a setting would
// be saved but not restored at the next launch.
const sim::Registration registration{{
    .name = "device care",
    .commands =
        {
            {"disk", "disk FREE TOTAL|real", [](Simulator& s, const std::vector<std::string>& w) { return spaceCommand(s, w, "disk", applyDisk); }},
            {"memory", "memory FREE TOTAL|real",
             [](Simulator& s, const std::vector<std::string>& w) { return spaceCommand(s, w, "memory", applyMemory); }},
            {"music", "music COUNT", music},
            {"tilt", "tilt X Y Z", tilt},
            {"prize", "prize win \"CODE\"|lose|none|silent", prize},
        },
    .pageControls = R"HTML( <fieldset><legend>Device care</legend>
  <div><label for="diskfree">Disk free</label> <input id="diskfree" value="2G" style="width:50px">
       <label for="disktotal">of</label> <input id="disktotal" value="16G" style="width:50px">
       <button data-template="disk {diskfree} {disktotal}">Set</button> <button data-line="disk real">Machine's</button></div>
  <div><label for="memfree">Memory free</label> <input id="memfree" value="60M" style="width:50px">
       <label for="memtotal">of</label> <input id="memtotal" value="512M" style="width:50px">
       <button data-template="memory {memfree} {memtotal}">Set</button> <button data-line="memory real">Machine's</button></div>
  <div><label for="songs">Songs</label> <input id="songs" value="1500" style="width:60px"> <button data-template="music {songs}">Set</button></div>
  <div>Tilt (g) <label for="tiltx">x</label> <input id="tiltx" value="0.6" style="width:48px">
       <label for="tilty">y</label> <input id="tilty" value="-0.7" style="width:48px">
       <label for="tiltz">z</label> <input id="tiltz" value="-0.4" style="width:48px">
       <button data-template="tilt {tiltx} {tilty} {tiltz}">Tilt</button> <button data-line="tilt 0 0 -1">Lay flat</button></div>
  <div><label for="prizecode">Prize draw code</label> <input id="prizecode" value="ABC123" style="width:70px"> <button data-template="prize win {&quot;prizecode&quot;}">Win</button>
       <button data-line="prize lose">Lose</button> <button data-line="prize none">No draw</button> <button data-line="prize silent">Silent</button></div></fieldset>
)HTML",
    .services = {{
        .names = {{"lottery", "PrizeDrawServiceHost", "PrizeDrawServiceTestHost", "prize draw of the shake-ball game"}},
        .make = [](Simulator&) -> std::unique_ptr<svc::LoopbackService> {
            auto& bundle = fnd::Bundle::main();
            auto service = std::make_unique<SimulatorPrizeDrawService>(bundle.settingString("PrizeDrawTokenPrefix"),
                                                                      bundle.settingString("PrizeDrawTokenSuffix"),
                                                                      bundle.settingString("ProductWebAddress"));
            // The pointer only observes: the caller owns the service through the returned
            // unique_ptr, and the destructor clears the pointer.
            prizeService() = service.get();
            return service;
        },
    }},
    .boot =
        [](Simulator& sim) {
            // With nothing saved, disk and memory are skipped and no probe is installed. Music
            // needs no such test, since strtoull turns an empty text into 0 songs, and applyTilt
            // handles an empty text itself.
            if (const std::string disk = sim.deviceState("disk"); !disk.empty()) applyDisk(disk);
            if (const std::string memory = sim.deviceState("memory"); !memory.empty()) applyMemory(memory);
            dev::MediaLibrary::setSongCount(std::size_t(std::strtoull(sim.deviceState("music").c_str(), nullptr, 10)));
            applyTilt(sim.deviceState("tilt"));
        },
}};

}  // namespace
