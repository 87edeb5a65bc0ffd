/*
 * Holds the head pointer of a libcurl string list; the class can be moved but not copied, so no
 * two wrappers come to own one list through copying.
 */
#pragma once
// Owns a curl_slist (request headers and similar string lists).

#include <curl/curl.h>

#include <QByteArray>

class TyaCurlSlist
{
public:
    TyaCurlSlist() = default;
    ~TyaCurlSlist();
    TyaCurlSlist(TyaCurlSlist &&other) noexcept;
    TyaCurlSlist &operator=(TyaCurlSlist &&other) noexcept;
    TyaCurlSlist(const TyaCurlSlist &) = delete;
    TyaCurlSlist &operator=(const TyaCurlSlist &) = delete;

    void append(const QByteArray &line);
    void clear();
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};
