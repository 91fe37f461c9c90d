// The app advisor's feed and the microblog service its share screens post to, both on loopback:
// the feed answers from its catalogue of sixty applications with pictures drawn at build time; the
// microblog shows its authorisation page in the app's web page and keeps the posts, which the
// served page lists. `servicefail feed|microblog ...` makes the next request to either fail (of the
// feed, the next of a kind: `servicefail feed corrupt daily`; without a kind, the next one the app
// sends).
#include <mutex>
#include <optional>

#include "AppFeed/AppFeedService.h"
#include "Feature.h"
#include "Foundation/Bundle.h"
#include "Microblog/MicroblogService.h"
#include "Net/URL.h"
#include "Net/URLConnection.h"
#include "Simulator.h"

namespace {

// The services the simulator started, while they run.
struct AdvisorServices {
    std::mutex lock;
    svc::AppFeedService* feed = nullptr;
    svc::MicroblogService* microblog = nullptr;
    // A feed failure that names no request, waiting for the app's next feed request.
    std::optional<svc::Failure> nextSent;
};
AdvisorServices& advisorServices() {
    static AdvisorServices s;
    return s;
}

// A service that clears its entry when it goes away.
template <class Service, Service* AdvisorServices::*slot>
class Registered : public Service {
public:
    template <class... Args>
    explicit Registered(Args&&... args) : Service(std::forward<Args>(args)...) {
        std::lock_guard g(advisorServices().lock);
        advisorServices().*slot = this;
    }
    ~Registered() override {
        std::lock_guard g(advisorServices().lock);
        if (advisorServices().*slot == this) advisorServices().*slot = nullptr;
    }
};
using SimulatorFeed = Registered<svc::AppFeedService, &AdvisorServices::feed>;
using SimulatorMicroblog = Registered<svc::MicroblogService, &AdvisorServices::microblog>;

template <class Service, Service* AdvisorServices::*slot>
sim::FailableService failable(const char* name, const char* what, std::vector<std::string> requests = {}) {
    return {name,
            [what](Simulator& sim, const svc::Failure& f) {
                std::lock_guard g(advisorServices().lock);
                Service* s = advisorServices().*slot;
                if (!s) return sim.fail(std::string("the ") + what + " is not running (--services none)");
                s->failNext(f);
                return true;
            },
            std::move(requests)};
}

// The feed's requests run side by side and reach it in no fixed order, so a failure that names no
// request waits for the next one the app sends and is bound to that very request (its kind and
// query): a script then fails the same request every run.
sim::FailableService failableFeed() {
    sim::FailableService feed =
        failable<svc::AppFeedService, &AdvisorServices::feed>("feed", "app feed", svc::AppFeedService::requestNames());
    feed.failNext = [named = feed.failNext](Simulator& sim, const svc::Failure& f) {
        {
            std::lock_guard g(advisorServices().lock);
            if (advisorServices().feed) advisorServices().nextSent.reset();
            if (advisorServices().feed && f.request.empty()) {
                advisorServices().nextSent = f;
                return true;
            }
        }
        return named(sim, f);
    };
    return feed;
}

// Sees each request the app sends, in the order it sends them (any thread).
void bindToTheNextFeedRequest(const net::URLRequest& request) {
    auto& s = advisorServices();
    std::lock_guard g(s.lock);
    if (!s.nextSent || !s.feed) return;
    const auto url = net::URL::withString(request.url());
    if (!url || url->host() != "127.0.0.1" || url->port() != s.feed->port() || url->path() != svc::AppFeedService::kFeedPath)
        return;
    svc::Failure f = *s.nextSent;
    f.query = url->query().value_or("");
    f.request = svc::AppFeedService::requestKind(f.query);
    s.nextSent.reset();
    s.feed->failNext(f);
}

std::vector<std::string> postLines(Simulator&) {
    std::lock_guard g(advisorServices().lock);
    std::vector<std::string> lines;
    if (!advisorServices().microblog) return lines;
    for (const auto& p : advisorServices().microblog->posts())
        lines.push_back(p.text + (p.pictureBytes ? " [picture, " + std::to_string(p.pictureBytes) + " bytes]" : ""));
    return lines;
}

const sim::Registration kAdvisorRegistration{{
    .name = "advisor",
    .pageControls = R"HTML( <fieldset><legend>App feed and microblog</legend>
  <div><label for="advwhat">Next feed request fails with</label> <select id="advwhat"><option>noreply</option><option>corrupt</option>
       <option>1</option></select>
       <label for="advreq">on</label> <select id="advreq"><option value="">the next one sent</option><option>list</option>
       <option>categories</option><option>daily</option><option>app</option><option>search</option><option>hotwords</option></select>
       <button data-template="servicefail feed {advwhat} {?advreq}">Fails</button></div>
  <div><label for="blogwhat">Next microblog request fails with</label> <select id="blogwhat"><option>20019</option><option>21327</option>
       <option>noreply</option><option>corrupt</option></select>
       <button data-template="servicefail microblog {blogwhat}">Fails</button></div>
  <div>Posts <div data-status="advisor" style="white-space:pre-wrap"></div></div></fieldset>
)HTML",
    .failable = {failableFeed(),
                 failable<svc::MicroblogService, &AdvisorServices::microblog>("microblog", "microblog service")},
    .services =
        {
            {.names = {{.name = "feed", .productionKey = "AppFeedServiceHost", .what = "app feed of the app advisor"}},
             .make = [](Simulator&) -> std::unique_ptr<svc::LoopbackService> { return std::make_unique<SimulatorFeed>(); }},
            {.names = {{.name = "microblog", .productionKey = "MicroblogServiceHost", .what = "microblog service of the share screens"}},
             .make = [](Simulator&) -> std::unique_ptr<svc::LoopbackService> {
                 auto& b = fnd::Bundle::main();
                 return std::make_unique<SimulatorMicroblog>(b.settingString("MicroblogAppKey"), b.settingString("MicroblogAppSecret"),
                                                             b.settingString("MicroblogRedirectURI"));
             }},
        },
    .status = postLines,
    .boot = [](Simulator&) { net::URLConnection::setSendObserver(bindToTheNextFeedRequest); },
}};

}  // namespace
