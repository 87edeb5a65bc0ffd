#include "render/TyaRenderInterceptor.h"

TyaRenderInterceptor::TyaRenderInterceptor(bool loadImages, QString referer, std::function<void()> onRequest,
                                           QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), FLoadImages(loadImages), FReferer(referer.toUtf8()),
      FOnRequest(std::move(onRequest))
{
}

void TyaRenderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        if (!FLoadImages) {
            info.block(true);
            return;
        }
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        if (!FReferer.isEmpty())
            info.setHttpHeader(QByteArrayLiteral("Referer"), FReferer);
        break;
    default:
        break;
    }
    if (FOnRequest)
        FOnRequest();
}
