#pragma once

/// One thread moving samples, one at a time, from a source to a sink; it waits while the source has too
/// little or the sink too much and tells its client about stalls, refills and errors.
///
/// `Run`, `Pause`, `Resume`, `MarkDestory`, `Stop` and destruction come from the player's thread. The
/// worker never holds its own lock and a sync's mutex together.

#include <string>

#include "base/Lock.h"
#include "base/VeltoThread.h"
#include "media/ESSink.h"
#include "media/ESSource.h"
#include "media/MMPipelineClient.h"

class MMPipeline : public VeltoThreadClient {
public:
    /// Nothing is owned; `name` names the thread and the log lines.
    MMPipeline(MMPipelineClient* client, ESSource* source, ESSink* sink, const char* name);
    ~MMPipeline() override;

    bool Run();
    bool Pause();
    bool Resume();
    /// From now on errors are not reported.
    void MarkDestory();
    bool Stop();
    bool IsRunning();

    void ThreadProc() override;
    void ThreadTerm() override;

private:
    /// Wakes a wait on the source's or the sink's sync.
    void BroadcastSrc();
    void BroadcastSink();
    bool ContinueWork();
    bool WaitSrcReady();
    bool WaitSinkNotFull();
    bool PerformAction();
    bool Running();
    bool Paused();
    bool Reportable(MMPipelineClient** client);

    ESSink* m_sink;
    ESSource* m_source;
    const std::string m_name;
    bool m_enoughNotified = false;  // worker's own
    VT_MutexCond m_lock;            // guards the four fields below
    bool m_running = false;
    bool m_paused = false;
    bool m_destroyMarked = false;
    MMPipelineClient* m_client;
    VeltoThreadPtr m_thread;
};
