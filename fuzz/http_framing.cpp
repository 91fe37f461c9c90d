// One connection's bytes through the servers' guard: httplib's parsing with the checks of the head
// (one host, one origin, one sane length, no chunks), the request deadline's stream replaced by the
// input, and handlers that decode the body within its limit, whole or (at /stream) piece by piece
// as it is read. Whatever comes in, what goes out is
// one HTTP answer (or nothing, for a request that never came), and no handler sees a body past the
// limits.
#include "Kit/GuardedServer.h"
#include "fuzz/FuzzTarget.h"

namespace {

class BytesStream : public httplib::Stream {
public:
    explicit BytesStream(std::string_view in) : in_(in) {}
    bool is_readable() const override { return at_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, in_.size() - at_);
        std::copy_n(in_.data() + at_, n, ptr);
        at_ += n;
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return -1; }
    const std::string& written() const { return out_; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::string out_;
};

svc::ServerLimits limits() {
    svc::ServerLimits l;
    l.maxBodyBytes = 16 * 1024;
    l.maxInflatedBytes = 256 * 1024;
    return l;
}

svc::GuardedServer& server() {
    static svc::GuardedServer* s = [] {
        auto* made = new svc::GuardedServer(limits(), [](httplib::Request& req) -> std::optional<svc::Refusal> {
            if (req.get_header_value("Host") != "127.0.0.1:8080") return svc::Refusal{403, "unknown host"};
            return std::nullopt;
        });
        auto handler = [](const httplib::Request& constReq, httplib::Response& res) {
            auto& req = const_cast<httplib::Request&>(constReq);
            if (req.body.size() > limits().maxBodyBytes) __builtin_trap();
            if (auto refusal = svc::ServerGuard::decodeBody(req, limits())) return svc::ServerGuard::writeRefusal(res, *refusal);
            if (req.body.size() > limits().maxInflatedBytes) __builtin_trap();
            res.set_content(std::to_string(req.body.size()), "text/plain");
        };
        // The body taken from httplib's reader as it comes and decoded piece by piece.
        made->Post("/stream", [](const httplib::Request& constReq, httplib::Response& res, const httplib::ContentReader& reader) {
            auto& req = const_cast<httplib::Request&>(constReq);
            std::size_t read = 0, decoded = 0;
            svc::BodyDecoder decoder(req, limits(), [&](const char*, std::size_t size) {
                decoded += size;
                return true;
            });
            const bool whole = reader([&](const char* bytes, std::size_t size) {
                read += size;
                if (!decoder.refusal()) decoder.feed(bytes, size);
                return true;
            });
            if (read > limits().maxBodyBytes || decoded > limits().maxInflatedBytes) __builtin_trap();
            if (!whole) return svc::ServerGuard::writeRefusal(res, {400, "the body did not arrive whole"});
            if (auto refusal = decoder.finish()) return svc::ServerGuard::writeRefusal(res, *refusal);
            res.set_content(std::to_string(decoded), "text/plain");
        });
        made->Get(".*", handler);
        made->Post(".*", handler);
        made->Put(".*", handler);
        made->Delete(".*", handler);
        return made;
    }();
    return *s;
}

}  // namespace

HALVERN_FUZZ_TARGET(http_framing) {
    BytesStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    server().serve(stream);
    const std::string& out = stream.written();
    if (!out.empty() && (out.rfind("HTTP/1.1 ", 0) != 0 || out.find("\r\n\r\n") == std::string::npos)) __builtin_trap();
    return 0;
}
