#include "downloader/DLDHttpRequest.h"

void DLDHttpRequest::VisitCookies(CookieVisitor visitor, void* user) const {
    if (visitor == nullptr) {
        return;
    }
    for (const auto& [key, value] : m_cookies) {
        visitor(user, key, value);
    }
}
