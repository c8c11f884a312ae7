#pragma once

/// "zpn/history" and "zpn/bookmark": a store of the URL records as a list for the list page. The page takes
/// a snapshot with "refresh", reads "size" and items by index, marks entries with "remove" or "removeall",
/// and commits the marks with the next "refresh". Reading and marking work on the store at once; only the
/// dialog and quit requests of the common part are posted.
///
/// Main loop thread.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/ZPNCommonPlugin.h"
#include "browser/ZPNURLStorage.h"

class ZPNStoragePlugin : public ZPNCommonPlugin, public ZPNURLStorage {
public:
    ZPNStoragePlugin(VTMainTask* mainTask, const std::string& name, const std::string& path,
                     uint32_t capacity);
    /// Commits the marks still pending.
    ~ZPNStoragePlugin() override;

    bool GetProperty(const char* name, VJSValue& out) override;
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;

    virtual uint32_t JSPGetArraySize() const { return static_cast<uint32_t>(m_snapshot.size()); }
    /// The entry as JSON; false when the index is out of the snapshot or its record is gone.
    virtual bool JSPGetArrayItem(int32_t index, std::string& out);
    /// The entry through the page's template: time, title, icon and URL, in this order.
    virtual bool JSPGetArrayItem(int32_t index, const std::string& format, std::string& out);
    virtual bool JSPRemoveArrayItem(int32_t index);
    virtual bool JSPRemoveAll();
    virtual bool JSPRefresh();

private:
    /// A record as the snapshot saw it: a mark on a slot that has since been given to a newer entry deletes
    /// nothing.
    struct Mark {
        uint32_t slot;
        int64_t time;
        std::string url;
    };

    bool IsIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_snapshot.size(); }
    bool StillHolds(const Mark& mark);

    std::vector<Mark> m_snapshot;
    std::vector<Mark> m_removals;
};
