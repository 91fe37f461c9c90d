// The URL safety service of the QR scanner: `urlsafety DOMAIN safe|dangerous|broken` sets how the
// loopback service judges the addresses of a registrable domain (safe unless set), and
// `servicefail urlsafety CODE|noreply|corrupt` makes its next check fail.
#include "Feature.h"
#include "Foundation/Bundle.h"
#include "Simulator.h"
#include "UrlSafety/UrlSafetyService.h"

namespace {

// The service the simulator started, while it runs.
svc::UrlSafetyService*& running() {
    // Held in a function so that the command, the failure hook, the factory and the destructor
    // share one pointer. It does not own the service, and null means none is running.
    static svc::UrlSafetyService* service = nullptr;
    return service;
}

// The words are checked before the service, so a mistyped verdict gets the usage message even when
// no service runs.
bool run(Simulator& sim, const std::vector<std::string>& w) {
    using Verdict = svc::UrlSafetyService::Verdict;
    if (w.size() != 3 || w[1].empty() || (w[2] != "safe" && w[2] != "dangerous" && w[2] != "broken"))
        return sim.fail("urlsafety takes DOMAIN and safe, dangerous or broken");
    if (!running()) return sim.fail("the URL safety service is not running (--services none, or --server urlsafety=URL)");
    // The last branch can only mean broken, because the check above let just three words through.
    running()->setVerdict(w[1], w[2] == "safe" ? Verdict::Safe : w[2] == "dangerous" ? Verdict::Dangerous : Verdict::Broken);
    return true;
}

// Exists for its destructor, which withdraws the pointer before a later command could use a
// destroyed service.
class SimulatorUrlSafetyService : public svc::UrlSafetyService {
public:
    using svc::UrlSafetyService::UrlSafetyService;
    ~SimulatorUrlSafetyService() override {
        // If a newer service has already taken the pointer, destroying the older one must not
        // clear it.
        if (running() == this) running() = nullptr;
    }
};

// The verdict and the failure reach the service by separate ways: the urlsafety command sets a
// lasting judgement for a domain, while the failable entry hands over a failure for the next
// check.
const sim::Registration registration{{
    .name = "urlsafety",
    .commands = {{"urlsafety", "urlsafety DOMAIN safe|dangerous|broken", run}},
    .pageControls = R"HTML( <fieldset><legend>URL safety service</legend>
  <div><label for="safedomain">Domain</label> <input id="safedomain" value="danger.test" style="width:110px">
       <label for="safeverdict">is</label> <select id="safeverdict"><option>dangerous</option><option>safe</option><option>broken</option></select>
       <button data-template="urlsafety {safedomain} {safeverdict}">Judge</button></div>
  <div><label for="safefail">Next check</label> <select id="safefail"><option>noreply</option><option>corrupt</option><option>403</option>
       <option>503</option></select> <button data-template="servicefail urlsafety {safefail}">Fails</button></div></fieldset>
)HTML",
    .failable = {{"urlsafety",
                  [](Simulator& sim, const svc::Failure& f) {
                      // The same test as in run, since a failure can be requested while no service
                      // exists.
                      if (!running())
                          return sim.fail("the URL safety service is not running (--services none, or --server urlsafety=URL)");
                      running()->failNext(f);
                      return true;
                  }}},
    .services = {{
        .names = {{"urlsafety", "UrlSafetyServiceHost", "UrlSafetyServiceTestHost", "URL safety check of scanned addresses"}},
        .make = [](Simulator&) -> std::unique_ptr<svc::LoopbackService> {
            auto& bundle = fnd::Bundle::main();
            auto service = std::make_unique<SimulatorUrlSafetyService>(bundle.settingString("UrlSafetyMarker"),
                                                                       bundle.settingString("UrlSafetyLetterMap"));
            // Taken before the return hands ownership to the caller; from then on the pointer is
            // valid only until the destructor clears it.
            running() = service.get();
            return service;
        },
    }},
}};

}  // namespace
