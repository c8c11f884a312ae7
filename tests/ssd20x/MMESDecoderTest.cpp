// The SSD20X decoder's answers to each operation in each of its states, and its volume scale, on the
// board's sound output.
#include "ssd20x/MMESDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "../platform/board/BoardHarness.h"
#include "mi_sys.h"

namespace {

class Events : public MMDecoderClient {
public:
    void OnEvent(int code) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_codes.push_back(code);
    }
    std::vector<int> Take() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> codes;
        codes.swap(m_codes);
        return codes;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_codes;
};

class MMESDecoderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(board_test::WaitForBoard());
        ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    }
    void TearDown() override { MI_SYS_Exit(); }

    /// A decoder of sound alone brought to `state`, its events so far taken.
    std::unique_ptr<MMESDecoder> DecoderIn(DecoderState state) {
        auto decoder = std::make_unique<MMESDecoder>(&m_events);
        if (state != DEC_STATE_NONE) {
            MMAudioCodec audio;
            audio.codecName = "aac";
            MMVideoCodec video;  // none: the content has no picture
            EXPECT_TRUE(decoder->Init(audio, video));
        }
        if (state == DEC_STATE_PLAYING || state == DEC_STATE_PAUSED) {
            EXPECT_TRUE(decoder->Play());
        }
        if (state == DEC_STATE_PAUSED) {
            EXPECT_TRUE(decoder->Pause());
        }
        m_events.Take();
        return decoder;
    }

    board_test::BoardProcess m_board{board_test::Idle()};
    Events m_events;
};

enum class Op { Play, Pause, Resume, Stop, Flush, Term };

struct OpCase {
    DecoderState from;
    Op op;
    bool answer;
    std::vector<int> events;
    DecoderState to;
};

TEST_F(MMESDecoderTest, AnswersEachOperationAsItsStateSays) {
    constexpr DecoderState kNone = DEC_STATE_NONE, kStopped = DEC_STATE_STOPPED, kPlaying = DEC_STATE_PLAYING,
                           kPaused = DEC_STATE_PAUSED;
    const OpCase cases[] = {
        {kNone, Op::Play, false, {}, kNone},
        {kNone, Op::Pause, false, {}, kNone},
        {kNone, Op::Resume, false, {}, kNone},
        {kNone, Op::Stop, false, {}, kNone},
        {kNone, Op::Flush, false, {}, kNone},
        {kNone, Op::Term, false, {}, kNone},
        {kStopped, Op::Play, true, {kDecoderAudioState, kDecoderPlayAck}, kPlaying},
        {kStopped, Op::Pause, true, {}, kStopped},
        {kStopped, Op::Resume, false, {}, kStopped},  // the player then plays
        {kStopped, Op::Stop, true, {}, kStopped},
        {kStopped, Op::Flush, true, {kDecoderFlushed}, kStopped},  // the player's flush handling still runs
        {kStopped, Op::Term, true, {}, kNone},
        {kPlaying, Op::Play, true, {}, kPlaying},
        {kPlaying, Op::Pause, true, {kDecoderPauseAck}, kPaused},
        {kPlaying, Op::Resume, true, {}, kPlaying},
        {kPlaying, Op::Stop, true, {}, kStopped},
        {kPlaying, Op::Flush, true, {kDecoderFlushed}, kPaused},
        {kPlaying, Op::Term, true, {}, kNone},
        {kPaused, Op::Play, false, {}, kPaused},
        {kPaused, Op::Pause, true, {}, kPaused},
        {kPaused, Op::Resume, true, {kDecoderPauseAck, kDecoderPlayAck}, kPlaying},
        {kPaused, Op::Stop, true, {}, kStopped},
        {kPaused, Op::Flush, true, {kDecoderFlushed}, kPaused},
        {kPaused, Op::Term, true, {}, kNone},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.from << ", operation " << int(c.op));
        std::unique_ptr<MMESDecoder> decoder = DecoderIn(c.from);
        bool answer = false;
        switch (c.op) {
            case Op::Play:
                answer = decoder->Play();
                break;
            case Op::Pause:
                answer = decoder->Pause();
                break;
            case Op::Resume:
                answer = decoder->Resume();
                break;
            case Op::Stop:
                answer = decoder->Stop();
                break;
            case Op::Flush:
                answer = decoder->Flush();
                break;
            case Op::Term:
                answer = decoder->Term();
                break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(m_events.Take(), c.events);
        EXPECT_EQ(decoder->State(), c.to);
    }
}

// 0 to 1 is -60 to +30 dB, in whole decibels truncated toward zero; the ends hold beyond.
TEST_F(MMESDecoderTest, MapsTheVolumeOntoTheOutputsDecibels) {
    const struct {
        double volume;
        int db;
    } cases[] = {
        {0.0, -60}, {0.5, -15}, {1.0, 30}, {0.105, -50}, {0.999, 29}, {-1.0, -60}, {7.0, 30},
    };
    std::unique_ptr<MMESDecoder> decoder = DecoderIn(DEC_STATE_STOPPED);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(decoder->SetVolume(c.volume));
        double volume = -1;
        ASSERT_TRUE(decoder->GetVolume(&volume));
        EXPECT_DOUBLE_EQ(volume, (c.db + 60) / 90.0);
    }
    EXPECT_FALSE(decoder->SetVolume(std::nan(""))) << "no number is no volume";
    EXPECT_FALSE(DecoderIn(DEC_STATE_NONE)->SetVolume(0.5)) << "before the decoder is set up";
}

}  // namespace
