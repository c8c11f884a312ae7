#include "browser/PageCtxList.h"

#include "base/Log.h"

VELTO_LOG_MODULE("zpnview");

ZPNPageViewCtx::ZPNPageViewCtx(const std::string& address) : url(address) {
    VLOG_DBG("ZPNPageViewCtx[%p]::%s\n", static_cast<void*>(this), url.c_str());
}

ZPNPageViewCtx::~ZPNPageViewCtx() {
    VLOG_DBG("ZPNPageViewCtx[%p]::Destory\n", static_cast<void*>(this));
}

void ZPNPageViewCtx::Reset(const std::string& address) {
    VLOG_DBG("ZPNPageViewCtx[%p]::Reset:%s\n", static_cast<void*>(this), address.c_str());
    url = address;
    state = kNotStarted;
}

void PageCtxList::Push(const std::string& url) {
    if (IsValid()) {
        m_pages.resize(static_cast<size_t>(m_index) + 1);
        ZPNPageViewCtx& current = *m_pages.back();
        if (current.state == ZPNPageViewCtx::kNotStarted) {
            current.Reset(url);
            return;
        }
    }
    // A page that goes on to new addresses, each as long as it likes, would grow the list for as long
    // as the browser runs.
    if (m_pages.size() >= kMaxPages) {
        m_pages.erase(m_pages.begin());
    }
    m_pages.push_back(std::make_unique<ZPNPageViewCtx>(url));
    m_index = Size() - 1;
}

const ZPNPageViewCtx* PageCtxList::Back() {
    if (m_index > 0 && m_index < Size()) {
        --m_index;
        return m_pages[static_cast<size_t>(m_index)].get();
    }
    return nullptr;
}

const ZPNPageViewCtx* PageCtxList::Forward() {
    if (m_index >= 0 && m_index + 1 < Size()) {
        ++m_index;
        return m_pages[static_cast<size_t>(m_index)].get();
    }
    return nullptr;
}

void PageCtxList::UpdateLoadingState(int32_t state) {
    if (IsValid()) {
        ZPNPageViewCtx& current = *m_pages[static_cast<size_t>(m_index)];
        VLOG_DBG("ZPNPageViewCtx[%p]::UpdateState(%d)\n", static_cast<void*>(&current), state);
        current.state = state;
    }
}
