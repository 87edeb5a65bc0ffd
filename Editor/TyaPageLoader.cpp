/*
 * Runs one fetch at a time on the worker thread. Start sets the busy flag, the worker turns the
 * fetch into a text or an error, and Finish, delivered back, clears the flag and emits the
 * matching signal.
 */
#include "Editor/TyaPageLoader.h"

#include "Editor/yEditorFetch.h"

#include <exception>

TyaPageLoader::TyaPageLoader(QObject *parent) : QObject(parent), FWorker(this) {}

TyaPageLoader::~TyaPageLoader()
{
    // A request under way ends at its next progress report.
    FCancel = true;
    FWorker.Stop();
}

void TyaPageLoader::Start(const QString &url)
{
    if (FBusy || url.isEmpty())
        return;
    FBusy = true;
    FCancel = false;
    FWorker.Start([this, url](const TyaWorkerThread::Deliver &deliver) {
        QString html;
        QString error;
        bool failed = false;
        // Exceptions are caught here so that a result is delivered even then; without one the
        // loader would stay busy.
        try {
            html = yEditorGetHtml(url, &FCancel);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            failed = true;
        } catch (...) {
            error = QStringLiteral("Unknown error");
            failed = true;
        }
        deliver([this, url, html, error, failed] { Finish(url, html, error, failed); });
    });
}

void TyaPageLoader::Finish(const QString &url, const QString &html, const QString &error, bool failed)
{
    // Cleared before the signal, so that a slot may call Start at once.
    FBusy = false;
    if (failed)
        Q_EMIT Failed(url, error);
    else
        Q_EMIT Loaded(url, html);
}
