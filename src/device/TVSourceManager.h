#pragma once

/// Keeps track of the TV input source that the television shows, switches it through the platform agent,
/// and puts back the source active at start when the application process ends. At most one is installed per
/// process.

#include <cstdint>
#include <string>

#include "base/Lock.h"

class TVSourceManager {
public:
    TVSourceManager();
    ~TVSourceManager();
    TVSourceManager(const TVSourceManager&) = delete;
    TVSourceManager& operator=(const TVSourceManager&) = delete;

    /// Installing while another is installed is an assertion; null is always allowed.
    static bool InstallManager(TVSourceManager* manager);
    static TVSourceManager* GetManager();

    void OnInitTVSource();
    /// A temporary change is undone when the manager goes; a lasting one becomes the source to restore.
    bool ChangeTVSource(int id, bool temporary);
    bool ChangeTVSource(const std::string& name, bool temporary);
    void OnExit();

    /// Main loop only.
    void SetTVOSDLanguage(const std::string& language);
    bool GetTVOSDLanguage(std::string& out);

private:
    static TVSourceManager* m_global_instance;  // the installed manager; guarded by the process-wide lock

    VT_Mutex m_lock;  // guards the two source ids
    int32_t m_current = 0;
    int32_t m_restore = 0;
    std::string m_language;
};

/// The source id of a source name ("HDMI" 6, "DTV" 11, ...), exact with case; 0 for any other.
int32_t TVSourceFromName(const std::string& name);
