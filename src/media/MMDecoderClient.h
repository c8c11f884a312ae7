#pragma once

/// What a decoder reports. Codes 2, 3 flushed; 5, 7 the decoder acknowledged play or pause; 9, 10 a
/// decode error; 12 a stream's display reached its end; 13 the audio state changed; 14 the picture that
/// `ShowNextPicture` asked for is on the panel.
enum MMDecoderEvent : int {
    kDecoderFlushed = 2,
    kDecoderFlushedAll = 3,
    kDecoderPlayAck = 5,
    kDecoderPauseAck = 7,
    kDecoderError = 9,
    kDecoderFatal = 10,
    kDecoderFinished = 12,
    kDecoderAudioState = 13,
    kDecoderPictureShown = 14,
};

/// `OnEvent` comes on any of the decoder's threads, maybe under the decoder's lock: it only records or posts.
class MMDecoderClient {
public:
    virtual ~MMDecoderClient() = default;
    virtual void OnEvent(int code) = 0;
};
