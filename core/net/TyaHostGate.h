#pragma once
// Politeness towards the hosts a run reads pages from, opt-in per rule set
// ([Options] keys) or by the runner's flags; everything off by default:
//  - at most MaxPagesPerHost page fetches of one host at a time, across all
//    steps of the run;
//  - at least DelayMs between the starts of two fetches from one host, plus
//    up to half of it again at random (jitter);
//  - robots.txt, read once per host and run with the run's user agent: a
//    refused page fails with a "robots.txt" message, and its Crawl-delay
//    raises the host's delay;
//  - 429 and 503 answers are tried again after their Retry-After, or after
//    an exponential back-off when they give none (TyaIdHttp).
// Process-wide; a run configures it at its start. Safe from any thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

struct TyaPoliteness
{
    int MaxPagesPerHost = 0; // 0: no cap
    int DelayMs = 0;
    bool Robots = false;
    bool BackOff = false;
    bool operator==(const TyaPoliteness &) const = default;
};

// robots.txt as one user agent reads it: the rules of its group (the most
// specific group naming it, else "*"), and whether a path (with query) may
// be fetched (the longest matching rule wins, Allow on a tie; "*" and "$"
// in rules as usual).
struct TyaRobotsRules
{
    QStringList Allow;
    QStringList Disallow;
    int CrawlDelayMs = 0;

    static TyaRobotsRules Parse(const QString &text, const QString &userAgent);
    bool Allows(const QString &pathAndQuery) const;
};

// Page slots and delays of hosts kept together with other processes (the
// workers of one job on several machines): Enter waits until the host has a
// free slot and its delay has passed across all of them and takes the slot;
// Leave gives it back. Called from any thread.
class TyaSharedHostSlots
{
public:
    virtual ~TyaSharedHostSlots() = default;
    virtual void Enter(const QString &host, int cap, int delayMs) = 0;
    virtual void Leave(const QString &host) = 0;
    // A busy answer (429, 503): no page of the host starts before ms from now.
    virtual void Defer(const QString &, int) {}
    // robots.txt of a host, read once for all of them: true with its text
    // when another has read it; false when this process is to read it and
    // KeepRobots what it read ("" for none).
    virtual bool KeptRobots(const QString &, QString &) { return false; }
    virtual void KeepRobots(const QString &, const QString &) {}
};

class TyaHostGate
{
public:
    static TyaHostGate &Instance();

    // A run begins with these options; what was learnt of hosts is forgotten.
    void Configure(const TyaPoliteness &options);
    TyaPoliteness Options() const;

    // Holds one of the host's page slots while it lives.
    class Ticket
    {
    public:
        Ticket() = default;
        Ticket(TyaHostGate *gate, QString host) : FGate(gate), FHost(std::move(host)) {}
        Ticket(Ticket &&other) noexcept : FGate(other.FGate), FHost(std::move(other.FHost)) { other.FGate = nullptr; }
        Ticket &operator=(Ticket &&) = delete;
        ~Ticket();

    private:
        TyaHostGate *FGate = nullptr;
        QString FHost;
    };
    // Waits for a slot of the host (scheme://host:port) and for its delay.
    Ticket Enter(const QString &host);

    // From now on the caps and delays hold across the processes that share
    // these slots too (none: this process alone). Set between runs.
    void SetSharedSlots(std::shared_ptr<TyaSharedHostSlots> slots);

    // A busy answer of the host asked to wait: the processes that share
    // the slots wait too (this one's own fetch waits as it always did).
    void Defer(const QString &host, std::chrono::milliseconds wait);

    // With Robots on: whether robots.txt lets the run's user agent fetch the
    // URL (read once per host and run); why says what refused it.
    bool Allowed(const QString &url, QString &why);

    // Retry-After of a 429/503 answer (seconds or an HTTP date), else the
    // exponential back-off for the attempt (0-based), capped; with jitter.
    static std::chrono::milliseconds RetryWait(const QStringList &rawHeaders, int attempt);

private:
    struct Robots {
        bool fetching = false;
        TyaRobotsRules rules;
    };
    struct Host {
        int inFlight = 0;
        std::chrono::steady_clock::time_point next;
        int delayMs = -1; // -1: the configured one
    };
    void Leave(const QString &host);
    // The text of the host's robots.txt; "" when it has none or it cannot
    // be read (everything allowed).
    static QString FetchRobots(const QString &host);

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    TyaPoliteness FOptions;
    QHash<QString, Host> FHosts;
    QHash<QString, Robots> FRobots;
    std::shared_ptr<TyaSharedHostSlots> FShared;
};

