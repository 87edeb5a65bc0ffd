#pragma once
// The program's browser engine for Render= steps (TyaPageRenderer): Qt
// WebEngine pages off-screen in a bounded pool (at most the request's
// MaxPages at once; the others wait in order). One private, memory-only
// profile per renderer: nothing a page stores outlives the program. Images,
// fonts and media are not loaded unless settings.ini [Default]
// "RenderLoadImages" is 1. HTTP logins come from the site-login list.
//
// GUI thread only; made after the QGuiApplication (see yPrepareRendering)
// and freed before it, after the run that uses it has been stopped. Cheap to
// make: the engine starts with the first page.

#include "core/net/TyaPageRenderer.h"

#include <QObject>

#include <deque>
#include <memory>
#include <vector>

class QWebEngineProfile;
class TyaRenderJob;
class TyaSiteManager;

class TyaWebRenderer : public QObject, public TyaPageRenderer
{
    Q_OBJECT
public:
    explicit TyaWebRenderer(QObject *parent = nullptr);
    ~TyaWebRenderer() override;

    void Start(const TyaRenderRequest &request, Done done) override;
    // Every page under way or waiting ends now as failed.
    void CancelAll();
    int Active() const { return int(FActive.size()); }
    // Pages whose renderer process died and that were loaded again.
    int Restarts() const { return FRestarts; }
    // The shape the engine takes it in; the renderer stays owned here.
    std::shared_ptr<TyaPageRenderer> Shared();

private:
    struct Waiting {
        TyaRenderRequest request;
        Done done;
    };
    void Prepare();
    void Dispatch();
    void OnFinished(TyaRenderJob *job, const TyaRenderResult &result);
    void ApplyProxy(const TyaRenderRequest &request);

    std::unique_ptr<QWebEngineProfile> FProfile;
    std::unique_ptr<TyaSiteManager> FLogins;
    bool FLoadImages = false;
    std::deque<Waiting> FQueue;
    std::vector<std::pair<TyaRenderJob *, Done>> FActive;
    int FRestarts = 0;
    QString FProxyKey;
};
