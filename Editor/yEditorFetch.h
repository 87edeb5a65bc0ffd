#pragma once
// Loading a page into the editor's HTML area.

#include <QString>

#include <atomic>

// The address as the editor fetches it: trimmed; "http://" before one that
// starts with "www"; a "?" before the first "/" (or with no "/" at all)
// becomes "/?". "" for a blank address.
QString yEditorUrl(const QString &address);

// The page text: one request (redirects followed); when it fails after a
// redirect, one more for the redirect's target. Throws TyaHttpError when
// the page cannot be had. An empty page gives "" and a trace line.
QString yEditorGetHtml(const QString &url, const std::atomic<bool> *cancel = nullptr);
