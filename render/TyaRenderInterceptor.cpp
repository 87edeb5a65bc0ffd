#include "render/TyaRenderInterceptor.h"

TyaRenderInterceptor::TyaRenderInterceptor(bool loadImages, std::function<void()> onRequest, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), FLoadImages(loadImages), FOnRequest(std::move(onRequest))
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
    default:
        break;
    }
    if (FOnRequest)
        FOnRequest();
}
