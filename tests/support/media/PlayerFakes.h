#pragma once

/// What a player is made of, faked for tests: a demuxer that hands out samples when told to, a decoder
/// that answers as the platform's does and writes down what it is asked, and a client that writes down what
/// it hears, all in one journal.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "VeltoPlayer.h"
#include "media/MMDecoder.h"
#include "media/MMDemuxer.h"
#include "media/MMPlayer.h"

namespace test {

constexpr uint32_t kFakeBufferHigh = 4;
constexpr uint32_t kFakeBufferLow = 2;
constexpr uint32_t kFakeBufferMax = 8;

/// What the decoder was asked and what the client heard, in one order.
class Journal {
public:
    void Add(const std::string& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool Has(const std::string& line) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& l : m_lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// The content as the test sets it, shared with whichever demuxer the player makes.
class Content {
public:
    /// Lets the demuxer hand out `count` more samples.
    void Give(int count) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_allowance += count;
        m_changed.notify_all();
    }
    /// True once every sample given is read and the reader waits for more: the pipeline has pushed them
    /// all and reported what they made of the buffer.
    bool Drained() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_allowance == 0 && m_waiting;
    }
    /// Blocks until a sample is given or the player gives up the read.
    int Read(MMDemuxerClient* client, MMSample** out) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_allowance == 0) {
            if (client->IsCancelled()) {
                m_waiting = false;
                return kDemuxCancelled;
            }
            m_waiting = true;
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        m_waiting = false;
        --m_allowance;
        *out = new MMSample;
        return kDemuxOk;
    }
    int Open(const char* url) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(std::string("open ") + url);
        return openResult;
    }
    int Seek(double target) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back("seek " + std::to_string(int64_t(target / 1000000)));
        return seekResult;
    }
    /// The opens and seeks so far, as "open URL" and "seek SECONDS", in order.
    std::vector<std::string> Log() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }

    // Set before the player opens.
    bool seekable = true;
    int openResult = kDemuxOk;
    int seekResult = kDemuxOk;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowance = 0;
    bool m_waiting = false;
    std::vector<std::string> m_log;
};

class FakeDemuxer : public MMDemuxer {
public:
    FakeDemuxer(MMDemuxerClient* client, Content& content) : MMDemuxer(client), m_content(content) {}
    const char* GetName() override { return "FAKE"; }
    int Open(const char* url) override { return m_content.Open(url); }
    int Seek(double target) override { return m_content.Seek(target); }
    int CancelAction() override { return 0; }
    int Close() override { return 0; }
    int Read(MMSample** out) override { return m_content.Read(client(), out); }
    int GetCodec(MMAudioCodec*, MMVideoCodec*) override { return kDemuxOk; }
    int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                bool* seekable) override {
        *width = 640;
        *height = 360;
        *duration = 60;
        *hasVideo = *hasAudio = true;
        *seekable = m_content.seekable;
        return kDemuxOk;
    }

private:
    Content& m_content;
};

/// Room in the decoder, as the test sets it; shared with whichever decoder the player makes.
struct Room {
    std::atomic<bool> full{true};    // the injector waits before its first sample
    std::atomic<int> fullChecks{0};  // how often the injector asked
};

/// Answers as the platform's decoder does to each call in each of its states, and writes the calls down.
class FakeDecoder : public MMDecoder {
public:
    FakeDecoder(Journal& journal, Room& room, MMDecoderClient* client)
        : m_journal(journal), m_room(room), m_client(client) {}
    bool Init(MMAudioCodec&, MMVideoCodec&) override { return Record("Init", true); }
    bool Term() override { return Record("Term", true); }
    bool Play() override {
        m_stopped = false;
        return Record("Play", true);
    }
    bool Stop() override {
        m_stopped = true;
        return Record("Stop", true);
    }
    bool Pause() override { return Record("Pause", true); }
    bool Resume() override { return Record("Resume", !m_stopped); }
    bool Flush() override { return Record("Flush", true); }
    /// The picture is on the panel at once.
    bool ShowNextPicture() override {
        m_client->OnEvent(kDecoderPictureShown);
        return Record("ShowPicture", true);
    }
    bool Inject(MMSample* sample) override {
        delete sample;
        return true;
    }
    bool SetEOS(int32_t) override { return true; }
    bool SetWindow(int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool GetCurrentPTS(uint32_t* out) override {
        *out = 0;  // no picture shown yet
        return true;
    }
    bool CheckBufferFull(BufferKind) override {
        ++m_room.fullChecks;
        return m_room.full;
    }
    bool GetBufferSize(BufferKind, int32_t*, int32_t*) override { return false; }
    bool SetVolume(double) override { return true; }
    bool GetVolume(double*) override { return true; }
    bool SetVolMute(bool) override { return true; }
    bool GetVolMute(bool*) override { return true; }

private:
    bool Record(const char* call, bool answer) {
        m_journal.Add(call);
        return answer;
    }
    Journal& m_journal;
    Room& m_room;
    MMDecoderClient* m_client;  // not owned
    bool m_stopped = true;      // on the player's runner only
};

class JournalClient : public VeltoClient {
public:
    explicit JournalClient(Journal& journal) : m_journal(journal) {}
    void notifyStartLoad() override {}
    void notifyMetaReady(int, int, double, bool, bool) override { m_journal.Add("meta"); }
    void notifyBuffering() override { m_journal.Add("buffering"); }
    void notifyBuffered() override { m_journal.Add("buffered"); }
    void notifyBufferIdle() override {}
    void notfiySeeked(bool ok) override { m_journal.Add(ok ? "seeked" : "seek refused"); }
    void notifyEOS() override { m_journal.Add("eos"); }
    void notifyPosition(double seconds) override {
        m_journal.Add("position " + std::to_string(int(seconds)));
    }
    void notifyNetworkError() override { m_journal.Add("network error"); }
    void notifyDecoderError() override { m_journal.Add("decoder error"); }
    void notifyResourceRevoked() override { m_journal.Add("revoked"); }
    void notifyVolumeChange(double, bool) override {}
    void invalidateRect(int, int, int, int) override {}
    void notifyLoadFailed(VeltoLoadFailure) override { m_journal.Add("load failed"); }

private:
    Journal& m_journal;
};

/// A player's parts over `content`, `room` and `journal`, with a buffer enough at 4 samples and low below 2.
inline MMPlayerParts FakeParts(Content& content, Room& room, Journal& journal) {
    MMPlayerParts parts;
    parts.demuxer = [&content](MMDemuxerClient* client) { return new FakeDemuxer(client, content); };
    parts.decoder = [&room, &journal](MMDecoderClient* client) {
        return new FakeDecoder(journal, room, client);
    };
    parts.bufferMax = kFakeBufferMax;
    parts.bufferHigh = kFakeBufferHigh;
    parts.bufferLow = kFakeBufferLow;
    return parts;
}

}  // namespace test
