// The FFmpeg demuxer over generated clips: what it hands out, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "downloader/RemoteFileManager.h"
#include "media/FFCURLDemuxer.h"
#include "media/FFDemuxer.h"
#include "media/FFSample.h"
#include "support/HttpServer.h"

namespace {

std::string Clip(const std::string& name) {
    return std::string(MEDIA_CLIPS) + "/" + name;
}

class PlayAll : public MMDemuxerClient {
public:
    bool CanPlayType(const char* codec) override { return refused != codec; }
    std::string refused;
};

// Reads until the end; answers the samples that are not to be dropped.
std::vector<std::unique_ptr<MMSample>> ReadAll(FFDemuxer& demuxer, int* last) {
    std::vector<std::unique_ptr<MMSample>> samples;
    for (;;) {
        MMSample* sample = nullptr;
        *last = demuxer.Read(&sample);
        if (sample != nullptr && !sample->IsCorrupt()) {
            samples.emplace_back(sample);
        } else {
            delete sample;
        }
        if (*last != kDemuxOk) {
            return samples;
        }
    }
}

TEST(FFDemuxer, ReadsNothingWhileClosed) {
    FFDemuxer demuxer(nullptr);
    MMSample* sample = nullptr;
    EXPECT_EQ(demuxer.Read(&sample), kDemuxCancelled);
    EXPECT_EQ(sample, nullptr);
    EXPECT_EQ(demuxer.Open(Clip("missing.mp4").c_str()), kDemuxFailed);
    FFDemuxer random(nullptr);
    EXPECT_NE(random.Open(Clip("random.mp4").c_str()), kDemuxOk);
    FFDemuxer opened(nullptr);
    ASSERT_EQ(opened.Open(Clip("clip.ts").c_str()), kDemuxOk);
    opened.Close();
    EXPECT_EQ(opened.Read(&sample), kDemuxCancelled);
}

struct ClipCase {
    const char* name;
    const char* video;  // codec name, "" for none
    const char* audio;
};

class FFDemuxerClips : public testing::TestWithParam<ClipCase> {};

// Times count from the container's start (an MPEG-TS made by ffmpeg starts at 1.4 s), every stream's first
// video sample is its key frame, and the end comes as the end marker.
TEST_P(FFDemuxerClips, HandsOutEverySampleFromTheStartToTheEnd) {
    const ClipCase clip = GetParam();
    PlayAll client;
    FFDemuxer demuxer(&client);
    ASSERT_EQ(demuxer.Open(Clip(clip.name).c_str()), kDemuxOk);
    int32_t width = 0, height = 0;
    double duration = 0;
    bool hasVideo = false, hasAudio = false, seekable = false;
    ASSERT_EQ(demuxer.GetMeta(&width, &height, &duration, &hasVideo, &hasAudio, &seekable), kDemuxOk);
    EXPECT_EQ(hasVideo, *clip.video != '\0');
    EXPECT_EQ(hasAudio, *clip.audio != '\0');
    EXPECT_NEAR(duration, 2.0, 0.1);
    EXPECT_TRUE(seekable);
    MMAudioCodec audio;
    MMVideoCodec video;
    ASSERT_EQ(demuxer.GetCodec(&audio, &video), kDemuxOk);
    EXPECT_EQ(video.codecName, clip.video);
    EXPECT_EQ(audio.codecName, clip.audio);

    int last = kDemuxOk;
    const auto samples = ReadAll(demuxer, &last);
    ASSERT_EQ(last, kDemuxEnd);
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(samples.back()->IsEOS());
    bool firstVideo = true;
    double latest = 0;
    for (const auto& sample : samples) {
        EXPECT_GE(sample->GetDTS(), -0.2) << sample->GetDTS();
        EXPECT_LE(sample->GetPTS(), 2.1);
        latest = std::max(latest, sample->GetPTS());
        if (sample->GetStreamType() == StreamType::Video && firstVideo) {
            firstVideo = false;
            EXPECT_TRUE(sample->IsKeyFrame());
            EXPECT_NEAR(sample->GetPTS(), 0.0, 0.1);
            // Annex B for the hardware decoder: a start code first.
            ASSERT_GE(sample->GetSize(), 4);
            EXPECT_EQ(sample->GetData()[0] | sample->GetData()[1], 0);
        }
    }
    EXPECT_GT(latest, 1.8);
    EXPECT_EQ(firstVideo, *clip.video == '\0');
}

INSTANTIATE_TEST_SUITE_P(Clips, FFDemuxerClips,
                         testing::Values(ClipCase{"index-last.mp4", "h264", "aac"},
                                         ClipCase{"clip.mkv", "h264", "vorbis"},
                                         ClipCase{"clip.ts", "h264", "aac"},
                                         ClipCase{"silent.mp4", "h264", ""}, ClipCase{"tone.mp3", "", "mp3"}),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Near the clip's last key frame (at 1 s): a transport stream has no index, and its search by time stamps
// lands past that key frame; the video must still start with a key frame by the target (a frame's
// rounding aside), not be lost to the end, and the sound not long before it.
TEST(FFDemuxer, ASeekStartsTheVideoWithAKeyFrameByTheTarget) {
    for (const char* name : {"clip.ts", "index-first.mp4", "clip.mkv"}) {
        for (const double target : {0.998, 1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << name << " at " << target);
            PlayAll client;
            FFDemuxer demuxer(&client);
            ASSERT_EQ(demuxer.Open(Clip(name).c_str()), kDemuxOk);
            ASSERT_EQ(demuxer.Seek(target * 1e6), kDemuxOk);
            int last = kDemuxOk;
            const auto samples = ReadAll(demuxer, &last);
            ASSERT_EQ(last, kDemuxEnd);
            const auto video = std::find_if(samples.begin(), samples.end(), [](const auto& sample) {
                return sample->GetStreamType() == StreamType::Video;
            });
            ASSERT_NE(video, samples.end());
            EXPECT_TRUE((*video)->IsKeyFrame());
            EXPECT_LE((*video)->GetPTS(), target + 0.04);
            // Nor does the sound start well before the picture (Vorbis's configuration, with no time, aside).
            const auto sound = std::find_if(samples.begin(), samples.end(), [](const auto& sample) {
                return sample->GetStreamType() == StreamType::Audio && sample->GetPTS() > 0;
            });
            ASSERT_NE(sound, samples.end());
            EXPECT_GE((*sound)->GetPTS(), (*video)->GetPTS() - 0.1);
        }
    }
}

// A page may seek to any number: one before the start plays from the start, one past the end from where a
// seek just past the end lands, however far past it is.
TEST(FFDemuxer, SeeksToAnyNumberWithinTheContent) {
    const auto firstAfterSeek = [](double target) {
        FFDemuxer demuxer(nullptr);
        EXPECT_EQ(demuxer.Open(Clip("index-first.mp4").c_str()), kDemuxOk);
        EXPECT_EQ(demuxer.Seek(target), kDemuxOk) << target;
        int last = kDemuxOk;
        const auto samples = ReadAll(demuxer, &last);
        return samples.empty() || samples.front()->IsEOS() ? -1.0 : samples.front()->GetPTS();
    };
    const double pastTheEnd = firstAfterSeek(3.0e6);
    EXPECT_GT(pastTheEnd, 0.8);
    for (const double target : {1.0e300, 1.0e19, HUGE_VAL}) {
        EXPECT_EQ(firstAfterSeek(target), pastTheEnd) << target;
    }
    for (const double target : {-1.0, -1.0e300, -HUGE_VAL, std::nan("")}) {
        EXPECT_NEAR(firstAfterSeek(target), 0.0, 0.05) << target;
    }
}

TEST(FFDemuxer, GivesVorbisItsConfigurationFirst) {
    PlayAll client;
    FFDemuxer demuxer(&client);
    ASSERT_EQ(demuxer.Open(Clip("tone.ogg").c_str()), kDemuxOk);
    MMAudioCodec audio;
    MMVideoCodec video;
    ASSERT_EQ(demuxer.GetCodec(&audio, &video), kDemuxOk);
    MMSample* first = nullptr;
    ASSERT_EQ(demuxer.Read(&first), kDemuxOk);
    const std::unique_ptr<MMSample> owned(first);
    ASSERT_EQ(first->GetSize(), audio.codecpar->extradata_size);
    EXPECT_EQ(memcmp(first->GetData(), audio.codecpar->extradata, size_t(first->GetSize())), 0);
    EXPECT_EQ(first->GetPTS(), 0.0);  // it has no time, and reads as none, not as an overflow
    EXPECT_EQ(first->GetDTS(), 0.0);
}

TEST(FFDemuxer, PlaysWhatTheClientCanDecode) {
    PlayAll client;
    client.refused = "h264";
    FFDemuxer demuxer(&client);
    ASSERT_EQ(demuxer.Open(Clip("clip.ts").c_str()), kDemuxOk);
    EXPECT_LT(demuxer.selection().video, 0);
    EXPECT_GE(demuxer.selection().audio, 0);
    client.refused = "mp3";
    FFDemuxer nothing(&client);
    EXPECT_EQ(nothing.Open(Clip("tone.mp3").c_str()), kDemuxUnsupported);
}

// FFmpeg adds the streams that the content names later to the context as they come: none of them reaches
// the decoders, which were set up for the two chosen at the open.
TEST(FFDemuxer, HandsOutOnlyTheChosenStreamsWhenTheContentAddsMore) {
    PlayAll client;
    FFDemuxer demuxer(&client);
    ASSERT_EQ(demuxer.Open(Clip("grown.ts").c_str()), kDemuxOk);
    const int32_t video = demuxer.selection().video;
    const int32_t audio = demuxer.selection().audio;
    int last = kDemuxOk;
    const auto samples = ReadAll(demuxer, &last);
    ASSERT_EQ(last, kDemuxEnd);
    int others = 0;
    for (const auto& sample : samples) {
        others += !sample->IsEOS() && sample->GetStreamIndex() != video && sample->GetStreamIndex() != audio;
    }
    EXPECT_EQ(others, 0);
}

TEST(FFDemuxer, ChoosesTheHlsVariantWithinTheLimits) {
    PlayAll client;
    FFDemuxer demuxer(&client);
    ASSERT_EQ(demuxer.Open(Clip("master.m3u8").c_str()), kDemuxOk);
    EXPECT_EQ(demuxer.selection().width, 320);
    EXPECT_EQ(demuxer.selection().height, 180);
    EXPECT_GE(demuxer.selection().audio, 0);
    // Seeking counts from the start too, as positions do.
    ASSERT_EQ(demuxer.Seek(1.0e6), kDemuxOk);
    MMSample* sample = nullptr;
    int result;
    while ((result = demuxer.Read(&sample)) == kDemuxOk && sample->IsCorrupt()) {
        delete sample;
        sample = nullptr;
    }
    ASSERT_EQ(result, kDemuxOk);
    EXPECT_NEAR(sample->GetPTS(), 1.0, 0.3);
    delete sample;
}

// Bytes that no format recognises are corrupt content under a type of media, and a format that isn't
// supported under a type of anything else: over FFmpeg's own I/O and over the download engine alike.
TEST(FFDemuxer, TellsAnUnsupportedFormatFromCorruptContentByTheServedType) {
    test::HttpServer server;
    const struct {
        const char* type;
        int expected;
    } cases[] = {
        {"video/foobar", kDemuxUnsupported},
        {"text/plain; charset=utf-8", kDemuxUnsupported},
        {"Video/MP4", kDemuxCorrupt},
        {"audio/mpeg", kDemuxCorrupt},
        {"application/octet-stream", kDemuxCorrupt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        server.Page("/" + std::to_string(i), std::string(4096, 't'), cases[i].type);
    }
    RemoteFileManager manager;
    PlayAll client;
    for (bool overDownloader : {false, true}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].type) + (overDownloader ? " over the download engine" : ""));
            std::unique_ptr<FFDemuxer> demuxer = overDownloader ? std::make_unique<FFCURLDemuxer>(&client)
                                                                : std::make_unique<FFDemuxer>(&client);
            EXPECT_EQ(demuxer->Open(server.Url("/" + std::to_string(i)).c_str()), cases[i].expected);
        }
    }
}

}  // namespace
