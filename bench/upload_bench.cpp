// The simulator's memory while its page takes uploads: its peak resident memory over 1, 8 and 32
// uploads of 64 MiB (the largest the page takes) sent at once at full speed, and what it still
// holds once they are done. Each run starts a simulator of its own on a home in the benchmark's
// temporary folder; HALVERN_BENCH_SIM names another build's simulator to compare with. Every
// upload must land whole (or be refused with its reason, which is counted): the counters are
// peak_MiB and growth_MiB (the peak over the simulator's own before the uploads), idle_MiB
// (resident a second after the last answer), landed and refused.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/TempFolder.h"
#include "tests/support/RawHttp.h"

extern char** environ;

namespace {

constexpr std::size_t kUpload = std::size_t(64) << 20;

std::string simulatorPath() {
    const char* other = std::getenv("HALVERN_BENCH_SIM");
    return other && *other ? other : HALVERN_SIM_PATH;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A field of /proc/<pid>/status in KiB (VmHWM, VmRSS), or -1.
long statusKilobytes(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string mark = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(mark, 0) == 0) return std::atol(line.c_str() + mark.size());
    return -1;
}

// A simulator serving its page on a port of its own, ended (and waited for) when the object goes.
class Simulator {
public:
    explicit Simulator(const std::string& folder) : out_(folder + "/sim.txt") {
        const std::string home = folder + "/phone";
        std::vector<std::string> args = {simulatorPath(), "--home", home, "--services", "none", "--serve", "127.0.0.1:0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 400 && pid_ > 0 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string said = slurp(out_);
            const auto at = said.find("http://127.0.0.1:");
            if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + 17);
        }
        if (port_ == 0) return;
        const raw_http::Answer page = raw_http::exchange(port_, "GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
        const std::string mark = "let token = '";
        const auto at = page.body.find(mark);
        if (at != std::string::npos) token_ = page.body.substr(at + mark.size(), 32);
    }
    ~Simulator() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool serving() const { return port_ > 0 && token_.size() == 32; }
    pid_t pid() const { return pid_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    // Sends the body as an upload under `name`, as fast as the simulator takes it, and reads the answer.
    raw_http::Answer upload(const std::string& name, const std::string& body) const {
        const int fd = raw_http::connectLoopback(port_);
        if (fd < 0) return {};
        const std::string head = "POST /upload?name=" + name + " HTTP/1.1\r\nHost: " + host() + "\r\nX-Halvern-Token: " + token_ +
                                 "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n";
        for (const std::string* part : {&head, &body})
            for (std::size_t sent = 0; sent < part->size();) {
                const ssize_t n = ::send(fd, part->data() + sent, part->size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;  // answered and closed before taking everything
                sent += std::size_t(n);
            }
        return raw_http::readAnswer(fd, 600);
    }

private:
    std::string out_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string token_;
};

void BM_ConcurrentUploads(benchmark::State& state) {
    const int count = int(state.range(0));
    // Bytes that show a slice lost, doubled or out of place.
    static const std::string body = [] {
        std::string bytes(kUpload, '\0');
        std::uint64_t x = 0x9E3779B97F4A7C15u;
        for (char& c : bytes) {
            x ^= x >> 12, x ^= x << 25, x ^= x >> 27;
            c = char((x * 0x2545F4914F6CDD1Du) >> 56);
        }
        return bytes;
    }();
    for (auto _ : state) {
        const std::string folder = bench::freshFolder();
        Simulator sim(folder);
        if (!sim.serving()) {
            state.SkipWithError(("the simulator did not serve its page: " + slurp(folder + "/sim.txt")).c_str());
            return;
        }
        const long before = statusKilobytes(sim.pid(), "VmHWM");
        std::vector<raw_http::Answer> answers(std::size_t(count), raw_http::Answer{});
        std::vector<std::thread> senders;
        for (int i = 0; i < count; ++i)
            senders.emplace_back([&, i] { answers[std::size_t(i)] = sim.upload("clip-" + std::to_string(i) + ".mp4", body); });
        for (auto& t : senders) t.join();
        const long peak = statusKilobytes(sim.pid(), "VmHWM");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long idle = statusKilobytes(sim.pid(), "VmRSS");
        int landed = 0, refused = 0;
        std::string why;
        for (int i = 0; i < count; ++i) {
            const raw_http::Answer& a = answers[std::size_t(i)];
            if (a.status == 200 && slurp(folder + "/phone/clip-" + std::to_string(i) + ".mp4") == body) {
                ++landed;
            } else if (a.status >= 400 && !a.body.empty()) {
                ++refused;
                why = std::to_string(a.status) + " " + a.body;
            } else {
                state.SkipWithError(("an upload neither landed whole nor was refused with its reason: status " +
                                     std::to_string(a.status) + " " + a.body).c_str());
            }
        }
        state.counters["peak_MiB"] = double(peak) / 1024;
        state.counters["growth_MiB"] = double(peak - before) / 1024;
        state.counters["idle_MiB"] = double(idle) / 1024;
        state.counters["landed"] = landed;
        state.counters["refused"] = refused;
        if (!why.empty()) state.SetLabel("refused: " + why.substr(0, 120));
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}

}  // namespace

BENCHMARK(BM_ConcurrentUploads)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
