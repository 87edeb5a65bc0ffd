#pragma once
// The request filter of one rendered page (GUI thread): images, fonts and
// media are refused unless wanted, and every request the page makes is
// noted so the page counts as quiet only when none came for a while.

#include <QWebEngineUrlRequestInterceptor>

#include <functional>

class TyaRenderInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    // referer: sent with the page's own document request ("" none).
    TyaRenderInterceptor(bool loadImages, QString referer, std::function<void()> onRequest,
                         QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool FLoadImages;
    QByteArray FReferer;
    std::function<void()> FOnRequest;
};
