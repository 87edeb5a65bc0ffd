/*
 * Paces page requests per host and applies robots.txt. Allowed reads and keeps a host's rules, and
 * a Crawl-delay found there feeds the spacing that Enter applies later. Enter waits for a free
 * place, reserves a start time and sleeps until then; the ticket it returns gives the place back
 * through Leave when destroyed. Optional shared slots are entered after the local wait and left
 * with the ticket. One lock guards options, hosts and rules, and one condition variable serves
 * both page waiters and threads waiting for a robots.txt.
 */
#include "core/net/TyaHostGate.h"

#include "core/base/yDebugLog.h"
#include "core/base/yHttpSettings.h"
#include "core/net/TyaHttpClient.h"
#include "core/net/yHttpClient.h"
#include "core/net/yHttpHeaders.h"
#include "core/net/yRetryAfter.h"
#include "core/text/yUrl.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

#include <thread>

namespace {

// The longest wait accepted from a server's Retry-After; the next constant limits the waits
// computed here.
constexpr auto kMaxRetryWait = std::chrono::seconds(120);
constexpr auto kMaxBackOff = std::chrono::seconds(60);

int jitterOf(int ms)
{
    // bounded excludes its argument, so the + 1 makes half of ms reachable: 1000 gives 0 to 500.
    return ms <= 0 ? 0 : int(QRandomGenerator::global()->bounded(ms / 2 + 1));
}

// A rule path matches the start of the path; "*" stands for any run of
// characters and a final "$" for the end of the path.
bool ruleMatches(const QString &rule, const QString &path)
{
    // For "/a*b$" and "/axb" the parts are "/a" and "b": the first must open the path and leaves
    // at = 2, the last must close it.
    const bool anchored = rule.endsWith(u'$');
    const QStringList parts = (anchored ? rule.chopped(1) : rule).split(u'*');
    qsizetype at = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (i == 0) {
            if (!path.startsWith(part))
                return false;
            at = part.size();
            continue;
        }
        if (i == parts.size() - 1 && anchored) {
            // The size test keeps the last part from overlapping text already used: "/ab*b$" does
            // not match "/ab", as 3 - 1 is less than 3.
            return path.size() - part.size() >= at && path.endsWith(part);
        }
        // Taking the earliest find leaves the longest remainder for the parts that follow.
        const qsizetype found = path.indexOf(part, at);
        if (found < 0)
            return false;
        at = found + part.size();
    }
    // A rule without "$" has matched once its parts are found. "/a$" has one part and arrives with
    // at = 2, so it takes "/a" but not "/ab".
    return !anchored || at == path.size() || (parts.size() > 1 && parts.last().isEmpty());
}

// The length that decides between matching rules: the rule without its
// wildcards counts.
qsizetype ruleWeight(const QString &rule)
{
    // "/a*b$" weighs 3.
    return rule.size() - rule.count(u'*') - (rule.endsWith(u'$') ? 1 : 0);
}

} // namespace

TyaRobotsRules TyaRobotsRules::Parse(const QString &text, const QString &userAgent)
{
    // Groups: User-agent lines, then their rules. The group whose name is
    // found in our agent (longest name first) wins; "*" otherwise.
    struct Group {
        QStringList agents;
        TyaRobotsRules rules;
    };
    std::vector<Group> groups;
    // True while User-agent lines follow each other, so they share one group; the first one after
    // a rule opens a new group.
    bool inAgents = false;
    for (QString line : text.split(u'\n')) {
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("user-agent")) {
            if (!inAgents || groups.empty())
                groups.push_back(Group());
            groups.back().agents << value.toLower();
            inAgents = true;
            continue;
        }
        // Any other key ends the run of agents, even an unknown one; lines without a colon were
        // skipped above and do not.
        inAgents = false;
        if (groups.empty())
            continue;
        TyaRobotsRules &rules = groups.back().rules;
        if (key == QLatin1String("disallow")) {
            // An empty Disallow forbids nothing. Stored, it would match every path as an empty
            // prefix.
            if (!value.isEmpty())
                rules.Disallow << value;
        } else if (key == QLatin1String("allow")) {
            if (!value.isEmpty())
                rules.Allow << value;
        } else if (key == QLatin1String("crawl-delay")) {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            // "2.5" becomes 2500 ms; the limit of 600 seconds also keeps the product within an
            // int.
            if (ok && seconds > 0)
                rules.CrawlDelayMs = int(qMin(seconds, 600.0) * 1000);
        }
    }
    const QString agent = userAgent.toLower();
    const Group *best = nullptr;
    qsizetype bestLength = -1;
    const Group *any = nullptr;
    for (const Group &g : groups)
        for (const QString &name : g.agents) {
            if (name == QLatin1String("*")) {
                if (!any)
                    any = &g;
            } else if (!name.isEmpty() && agent.contains(name) && name.size() > bestLength) {
                best = &g;
                bestLength = name.size();
            }
        }
    if (!best)
        best = any;
    return best ? best->rules : TyaRobotsRules();
}

bool TyaRobotsRules::Allows(const QString &pathAndQuery) const
{
    const QString path = pathAndQuery.isEmpty() ? QStringLiteral("/") : pathAndQuery;
    qsizetype allowWeight = -1;
    qsizetype disallowWeight = -1;
    for (const QString &rule : Allow)
        if (ruleMatches(rule, path))
            allowWeight = qMax(allowWeight, ruleWeight(rule));
    for (const QString &rule : Disallow)
        if (ruleMatches(rule, path))
            disallowWeight = qMax(disallowWeight, ruleWeight(rule));
    // The heavier match wins and a tie allows. With Disallow "/a" (2) and Allow "/a/b" (4),
    // "/a/b/c" is allowed and "/a/c" is not. -1 means that no rule matched.
    return disallowWeight < 0 || allowWeight >= disallowWeight;
}

TyaHostGate &TyaHostGate::Instance()
{
    static TyaHostGate instance;
    return instance;
}

void TyaHostGate::Configure(const TyaPoliteness &options)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FOptions = options;
        // Hosts with pages in flight keep their counts; the rest is forgotten.
        for (auto it = FHosts.begin(); it != FHosts.end();) {
            if (it->inFlight == 0) {
                it = FHosts.erase(it);
            } else {
                // Forgets the Crawl-delay along with the rules it came from; it is learnt again
                // when robots.txt is next read.
                it->delayMs = -1;
                ++it;
            }
        }
        FRobots.clear();
    }
    // Waiters test their condition again, so a raised or removed page limit frees them at once.
    FChanged.notify_all();
}

TyaPoliteness TyaHostGate::Options() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FOptions;
}

TyaHostGate::Ticket::~Ticket()
{
    if (FGate)
        FGate->Leave(FHost);
}

void TyaHostGate::SetSharedSlots(std::shared_ptr<TyaSharedHostSlots> slots)
{
    std::lock_guard<std::mutex> lock(FLock);
    FShared = std::move(slots);
}

TyaHostGate::Ticket TyaHostGate::Enter(const QString &host)
{
    std::chrono::steady_clock::time_point start;
    std::shared_ptr<TyaSharedHostSlots> shared;
    TyaPoliteness options;
    int hostDelay = 0;
    {
        std::unique_lock<std::mutex> lock(FLock);
        // With nothing to enforce, the empty ticket has no gate and its destructor gives nothing
        // back.
        if (FOptions.MaxPagesPerHost <= 0 && FOptions.DelayMs <= 0 && !FOptions.Robots
            && !(FOptions.BackOff && FShared))
            return Ticket();
        FChanged.wait(lock, [&] {
            // Looked up anew at each wake, because Configure may have erased the host's entry
            // during the wait.
            return FOptions.MaxPagesPerHost <= 0 || FHosts[host].inFlight < FOptions.MaxPagesPerHost;
        });
        Host &h = FHosts[host];
        ++h.inFlight;
        const int delay = qMax(FOptions.DelayMs, h.delayMs);
        const auto now = std::chrono::steady_clock::now();
        start = h.next > now ? h.next : now;
        // The start is reserved under the lock, so threads arriving together line up: with a delay
        // of 1000 the first starts now, the second 1000 to 1500 ms later, the third as much after
        // that.
        h.next = start + std::chrono::milliseconds(delay + jitterOf(delay));
        shared = FShared;
        options = FOptions;
        hostDelay = delay;
    }
    // Slept without the lock, so other hosts go on. The page already counts as in flight and holds
    // its place meanwhile.
    std::this_thread::sleep_until(start);
    // The host's delay (a Crawl-delay included) and a busy answer's wait
    // hold for the others too; robots.txt alone asks nothing of them.
    if (shared && (options.MaxPagesPerHost > 0 || hostDelay > 0 || options.BackOff))
        shared->Enter(host, options.MaxPagesPerHost, hostDelay);
    return Ticket(this, host);
}

void TyaHostGate::Defer(const QString &host, std::chrono::milliseconds wait)
{
    std::shared_ptr<TyaSharedHostSlots> shared;
    {
        std::lock_guard<std::mutex> lock(FLock);
        shared = FShared;
    }
    // Called outside FLock, so a slow call does not hold up the gate. Without shared slots Defer
    // has no effect.
    if (shared)
        shared->Defer(host, int(wait.count()));
}

void TyaHostGate::Leave(const QString &host)
{
    std::shared_ptr<TyaSharedHostSlots> shared;
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FHosts.find(host);
        if (it != FHosts.end() && it->inFlight > 0)
            --it->inFlight;
        shared = FShared;
    }
    if (shared)
        shared->Leave(host);
    // Threads of different hosts wait on the same condition variable; waking just one could pick a
    // thread that still cannot go on.
    FChanged.notify_all();
}

QString TyaHostGate::FetchRobots(const QString &host)
{
    const QString url = host + QStringLiteral("/robots.txt");
    // Exceptions must end here: Allowed has marked the host as being fetched, and one escaping
    // would leave the other threads waiting for that mark to clear.
    try {
        const std::unique_ptr<TyaHttpClient> client = yCreateHttpClient();
        const TyaHttpResponse response = client->execute(TyaHttpClient::Method::Get, url);
        if (response.TransportFailed() || response.StatusCode >= 500) {
            yDebugLog(QStringLiteral("robots.txt of %1 could not be read (%2); its pages are fetched")
                          .arg(host, response.FailureMessage()),
                      0);
            // An empty text parses to no rules, so pages are allowed when the file cannot be read.
            return QString();
        }
        if (response.StatusCode >= 400)
            return QString(); // none: everything allowed
        return QString::fromUtf8(response.Body);
    } catch (const std::exception &e) {
        yDebugLog(QStringLiteral("robots.txt of %1 could not be read: %2").arg(host, QString::fromUtf8(e.what())), 0);
        return QString();
    }
}

bool TyaHostGate::Allowed(const QString &url, QString &why)
{
    const QString host = yGetUrlHost(url, true);
    std::unique_lock<std::mutex> lock(FLock);
    if (!FOptions.Robots || host.isEmpty())
        return true;
    for (;;) {
        auto it = FRobots.find(host);
        if (it == FRobots.end()) {
            // The mark makes this thread the one that fetches; others asking for the same host
            // wait below instead of fetching too.
            FRobots[host].fetching = true;
            const std::shared_ptr<TyaSharedHostSlots> shared = FShared;
            // Reading may take a network round trip, so the lock is dropped for it.
            lock.unlock();
            QString text;
            if (!shared || !shared->KeptRobots(host, text)) {
                text = FetchRobots(host);
                if (shared)
                    shared->KeepRobots(host, text);
            }
            const TyaRobotsRules rules = TyaRobotsRules::Parse(text, yGetUserAgent());
            lock.lock();
            // Looked up again rather than kept from before, since Configure may have cleared the
            // map while the lock was open.
            Robots &r = FRobots[host];
            r.fetching = false;
            r.rules = rules;
            if (rules.CrawlDelayMs > 0)
                FHosts[host].delayMs = rules.CrawlDelayMs;
            FChanged.notify_all();
            continue;
        }
        if (it->fetching) {
            // Needs no condition of its own: after a wake for whatever reason, the loop looks the
            // host up again.
            FChanged.wait(lock);
            continue;
        }
        const QUrl parsed(url.trimmed());
        // Rules are compared as plain text, so the path is taken in its percent-encoded form, with
        // the query appended as in "/a?x=1".
        QString path = parsed.path(QUrl::FullyEncoded);
        if (parsed.hasQuery())
            path += u'?' + parsed.query(QUrl::FullyEncoded);
        if (it->rules.Allows(path))
            return true;
        why = QStringLiteral("robots.txt of %1 does not allow %2 for this user agent").arg(host, url.trimmed());
        return false;
    }
}

std::chrono::milliseconds TyaHostGate::RetryWait(const QStringList &rawHeaders, int attempt)
{
    const std::chrono::milliseconds wait{
        yParseRetryAfterMs(yHeaderValue(rawHeaders, QStringLiteral("Retry-After")), QDateTime::currentDateTimeUtc())};
    // A negative count means there is no usable Retry-After. A server asking for 300 seconds gets
    // 120.
    if (wait.count() >= 0)
        return std::min<std::chrono::milliseconds>(wait, kMaxRetryWait);
    // Attempt 0 waits 1000 to 1250 ms and attempt 5 waits 32000 to 40000. From attempt 6 on the
    // base is 64000, which the cap cuts to 60000; the bound also keeps the shift valid.
    const int base = 1000 << qBound(0, attempt, 6);
    return std::min<std::chrono::milliseconds>(std::chrono::milliseconds(base + jitterOf(base / 2)), kMaxBackOff);
}
