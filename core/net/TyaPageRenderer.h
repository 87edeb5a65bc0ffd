#pragma once
// The engine's way to a browser engine: a page is loaded, its scripts run,
// and the document as the scripts left it comes back as HTML. The engine only
// defines the interface; a program that can render (it has a GUI thread)
// installs an implementation on the run (TyaCustomCtrlsHelper::Renderer).
//
// Start is called on the thread that owns the renderer (the program's GUI
// thread), through the step's hand-over; Done is called there too, once,
// when the page is ready, given up or failed. A worker thread uses
// yRenderPage, which does the hand-over and waits.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TyaSyncHandOver;

struct TyaRenderRequest {
    QString Url;
    QString Referer;          // "" sends none
    QString Cookies;          // "a=1; b=2": cookies of CookieHost set before the load
    QString CookieHost;       // scheme://host[:port]
    QString ProxyServer;      // "" connects directly; may carry a scheme (socks5://)
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;    // a secret: never logged
    QString WaitFor;          // a CSS selector that makes the page ready; "" waits for quiet
    int TimeoutMs = 30000;    // past it the page is taken as it stands
    int QuietMs = 500;        // no new request for this long after the load: ready
    int Scroll = 0;           // scroll to the end this many times, waiting for quiet after each
    int MaxPages = 2;         // pages rendered at once at most
    // Set once nobody waits for the page any more (a stopped run): the
    // renderer may end it early. May be empty.
    std::shared_ptr<std::atomic<bool>> GivenUp;
};

struct TyaRenderResult {
    bool Ok = false;
    QString Html;             // the document serialised after the scripts ran
    QString FinalUrl;         // after redirects: the base for links
    int StatusCode = 0;       // of the main document; 0 when unknown
    bool TimedOut = false;    // taken as it stood at RenderTimeout
    QString Error;            // why it failed
};

class TyaPageRenderer
{
public:
    using Done = std::function<void(const TyaRenderResult &)>;
    virtual ~TyaPageRenderer() = default;
    // Owner's thread. done is called later on the same thread (never inside
    // Start).
    virtual void Start(const TyaRenderRequest &request, Done done) = 0;
};

// Worker thread: renders through the hand-over (which must belong to the
// renderer's thread) and waits. A stopped run (hand-over abandoned) ends the
// wait at once with an error; the page may still finish unseen.
TyaRenderResult yRenderPage(TyaPageRenderer &renderer, TyaSyncHandOver &handOver, const TyaRenderRequest &request);
