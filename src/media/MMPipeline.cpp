#include "media/MMPipeline.h"

#include <unistd.h>

#include "base/Log.h"

VELTO_LOG_MODULE("pipe")

MMPipeline::MMPipeline(MMPipelineClient* client, ESSource* source, ESSink* sink, const char* name)
    : m_sink(sink), m_source(source), m_name(name != nullptr ? name : "unknown"), m_client(client) {}

MMPipeline::~MMPipeline() {
    m_source->SetInterrupt(true);
    m_thread.reset();
    m_source->SetInterrupt(false);
}

bool MMPipeline::Run() {
    m_thread.reset();
    {
        VT_AutoLock lock(m_lock);
        m_running = true;
    }
    m_thread = std::make_unique<VeltoThread>(this, m_name.c_str());
    return m_thread->IsStarted();
}

bool MMPipeline::Pause() {
    VT_AutoLock lock(m_lock);
    m_paused = true;
    m_lock.Broadcast();
    return true;
}

bool MMPipeline::Resume() {
    VT_AutoLock lock(m_lock);
    m_paused = false;
    m_lock.Broadcast();
    return true;
}

void MMPipeline::MarkDestory() {
    VT_AutoLock lock(m_lock);
    m_destroyMarked = true;
    m_lock.Broadcast();
}

bool MMPipeline::Stop() {
    m_thread.reset();
    VT_AutoLock lock(m_lock);
    m_running = false;
    m_paused = false;
    return true;
}

bool MMPipeline::IsRunning() {
    VT_AutoLock lock(m_lock);
    return m_running && m_thread;
}

void MMPipeline::BroadcastSrc() {
    ESSync* sync = m_source->GetSync();
    VT_ASSERT(sync);
    sync->Broadcast();
}

void MMPipeline::BroadcastSink() {
    ESSync* sync = m_sink->GetSync();
    VT_ASSERT(sync);
    sync->Broadcast();
}

void MMPipeline::ThreadTerm() {
    VLOG_LOG("%s(%p)\n", m_name.c_str(), static_cast<void*>(this));
    {
        VT_AutoLock lock(m_lock);
        m_client = nullptr;
        m_running = false;
        m_lock.Broadcast();
    }
    BroadcastSrc();
    BroadcastSink();
    VLOG_LOG("%s(%p) OK\n", m_name.c_str(), static_cast<void*>(this));
}

bool MMPipeline::Running() {
    VT_AutoLock lock(m_lock);
    return m_running;
}

bool MMPipeline::Paused() {
    VT_AutoLock lock(m_lock);
    return m_paused;
}

bool MMPipeline::Reportable(MMPipelineClient** client) {
    VT_AutoLock lock(m_lock);
    *client = m_client;
    return m_client != nullptr && !m_destroyMarked;
}

void MMPipeline::ThreadProc() {
    VLOG_LOG("%s(%p) Start...\n", m_name.c_str(), static_cast<void*>(this));
    while (Running()) {
        if (!ContinueWork() || !WaitSrcReady() || !WaitSinkNotFull() || !PerformAction()) {
            VLOG_DBG("%s(%p) Exit...\n", m_name.c_str(), static_cast<void*>(this));
            break;
        }
    }
    VLOG_DBG("%s(%p) Quit...\n", m_name.c_str(), static_cast<void*>(this));
}

bool MMPipeline::ContinueWork() {
    VT_AutoLock lock(m_lock);
    while (m_running && m_paused) {
        m_lock.Wait(nullptr);
    }
    return m_running;
}

bool MMPipeline::WaitSrcReady() {
    ESSync* sync = m_source->GetSync();
    VT_ASSERT(sync);
    bool notified = false;
    bool checkLow = true;
    {
        VT_AutoLock lock(sync->sync());
        while (Running() &&
               (Paused() || (checkLow ? m_source->SourceBufferLow() : !m_source->SourceBufferEnough()))) {
            if (!notified) {
                notified = true;
                MMPipelineClient* client = nullptr;
                Reportable(&client);
                if (client != nullptr) {
                    client->OnSourceEmpty(m_source);
                }
                m_source->Buffer();
                checkLow = false;
            }
            sync->sync().Wait(nullptr);
        }
    }
    MMPipelineClient* client = nullptr;
    Reportable(&client);
    if (Running() && notified && client != nullptr) {
        client->OnSourceBuffered(m_source);
    }
    return Running();
}

bool MMPipeline::WaitSinkNotFull() {
    ESSync* sync = m_sink->GetSync();
    VT_ASSERT(sync);
    bool notified = false;
    VT_AutoLock lock(sync->sync());
    while (Running() && (Paused() || m_sink->Full())) {
        if (!notified) {
            notified = true;
            MMPipelineClient* client = nullptr;
            Reportable(&client);
            if (client != nullptr) {
                client->OnSinkFull(m_sink);
            }
        }
        sync->sync().Wait(nullptr);
    }
    return Running();
}

bool MMPipeline::PerformAction() {
    MMSample* sample = nullptr;
    if (!m_source->Read(&sample)) {
        VT_AutoLock lock(m_sink->GetSync()->sync());
        MMPipelineClient* client = nullptr;
        if (Reportable(&client)) {
            client->OnSourceError(m_source);
        }
        return false;
    }
    BroadcastSrc();
    VT_ASSERT(!!sample);
    if (sample->IsCorrupt()) {
        delete sample;
        return true;
    }
    const bool eos = sample->IsEOS();
    const bool accepted = m_sink->Push(sample);
    if (accepted && !m_enoughNotified && m_sink->Enough()) {
        VT_AutoLock lock(m_sink->GetSync()->sync());
        m_enoughNotified = true;
        MMPipelineClient* client = nullptr;
        Reportable(&client);
        if (client != nullptr) {
            client->OnSinkEnough(m_sink);
        }
    }
    if (accepted) {
        BroadcastSink();
        if (!eos) {
            usleep(1000);
            return true;
        }
        VLOG_LOG("%s(%p) EOS, Exit...\n", m_name.c_str(), static_cast<void*>(this));
        return false;
    }
    VT_AutoLock lock(m_sink->GetSync()->sync());
    MMPipelineClient* client = nullptr;
    if (Reportable(&client)) {
        client->OnSinkError(m_sink);
    }
    return false;
}
