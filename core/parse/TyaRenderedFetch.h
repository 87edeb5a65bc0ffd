#pragma once
// One page of a Render= step, on its parser thread: the same politeness,
// robots.txt, cookie visit, Referer, proxy and retries as a fetched page,
// then the page is loaded in the browser engine through the step's
// hand-over. Throws TyaHttpError as yGetHtml does.

#include "core/net/TyaPageRenderer.h"
#include "core/rules/TyaRenderOptions.h"

struct TyaRenderContext;

struct TyaRenderedPage {
    QString Html;
    QString FinalUrl;
};

TyaRenderedPage yFetchRendered(const QString &url, const TyaRenderOptions &options, bool useCookie, bool useReferer,
                               int retryCount, const TyaRenderContext &context);
