#pragma once

/// The page view's own back and forward list: the pages it opened, and which of them is shown.
///
/// Main loop thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One page of the list, and whether its loading has begun.
struct ZPNPageViewCtx {
    static constexpr int32_t kNotStarted = -1;
    static constexpr int32_t kStarted = 0;

    explicit ZPNPageViewCtx(const std::string& url);
    ~ZPNPageViewCtx();
    ZPNPageViewCtx(const ZPNPageViewCtx&) = delete;
    ZPNPageViewCtx& operator=(const ZPNPageViewCtx&) = delete;
    void Reset(const std::string& url);

    int32_t state = kNotStarted;
    std::string url;
};

class PageCtxList {
public:
    /// As many as the engine's own back and forward list keeps.
    static constexpr size_t kMaxPages = 100;

    /// Drops every page after the current one; a current page whose loading never began takes the URL
    /// in place of a new one. Beyond `kMaxPages` the oldest page goes.
    void Push(const std::string& url);
    /// The page stepped to, or null at either end.
    const ZPNPageViewCtx* Back();
    const ZPNPageViewCtx* Forward();
    void UpdateLoadingState(int32_t state);
    bool CanBack() const { return m_index > 0; }
    bool CanForward() const { return m_index >= 0 && m_index + 1 < Size(); }

    int32_t Size() const { return static_cast<int32_t>(m_pages.size()); }
    int32_t Index() const { return m_index; }
    /// Null when there is none.
    const ZPNPageViewCtx* Current() const {
        return IsValid() ? m_pages[static_cast<size_t>(m_index)].get() : nullptr;
    }

private:
    bool IsValid() const { return m_index >= 0 && m_index < Size(); }

    int32_t m_index = -1;
    std::vector<std::unique_ptr<ZPNPageViewCtx>> m_pages;
};
