#pragma once
// Loads a page for the HTML area off the window's thread; the result comes
// back as a signal on the window's thread.

#include "core/base/TyaWorkerThread.h"

#include <QObject>

#include <atomic>

class TyaPageLoader : public QObject
{
    Q_OBJECT
public:
    explicit TyaPageLoader(QObject *parent = nullptr);
    ~TyaPageLoader() override;

    bool Busy() const { return FBusy; }
    // Fetches url (already in the editor's form, see yEditorUrl); ignored
    // while a page is loading.
    void Start(const QString &url);

Q_SIGNALS:
    void Loaded(const QString &url, const QString &html);
    void Failed(const QString &url, const QString &message);

private:
    void Finish(const QString &url, const QString &html, const QString &error, bool failed);

    std::atomic<bool> FCancel{false};
    TyaWorkerThread FWorker;
    bool FBusy = false;
};
