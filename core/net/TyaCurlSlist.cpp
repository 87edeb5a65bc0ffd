/*
 * Owns a curl_slist, which append grows and clear or the destructor frees; moving leaves the other
 * object empty.
 */
#include "core/net/TyaCurlSlist.h"

#include <new>
#include <utility>

TyaCurlSlist::~TyaCurlSlist()
{
    clear();
}

TyaCurlSlist::TyaCurlSlist(TyaCurlSlist &&other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}

TyaCurlSlist &TyaCurlSlist::operator=(TyaCurlSlist &&other) noexcept
{
    if (this != &other) {
        clear();
        m_list = std::exchange(other.m_list, nullptr);
    }
    return *this;
}

void TyaCurlSlist::append(const QByteArray &line)
{
    // On failure libcurl returns null and leaves the old list intact, so m_list is replaced only
    // after the check and is still freed later.
    curl_slist *grown = curl_slist_append(m_list, line.constData());
    if (!grown)
        throw std::bad_alloc();
    m_list = grown;
}

void TyaCurlSlist::clear()
{
    if (m_list) {
        curl_slist_free_all(m_list);
        m_list = nullptr;
    }
}
