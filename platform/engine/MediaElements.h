#pragma once

#include <cjson/cJSON.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <string>

class MediaElement;
class WebView;

/// The media elements of one view's documents, by the ids their documents know them by. Each lives until
/// its element is collected, its document goes away or the view ends, and holds a player only while its
/// document plays it. Main loop only.
class MediaElements {
public:
    explicit MediaElements(WebView& view);
    ~MediaElements();
    MediaElements(const MediaElements&) = delete;
    MediaElements& operator=(const MediaElements&) = delete;

    /// Answers a call of the media script. Outside input.
    std::string Handle(const cJSON* call);
    /// The document of `frame` is going away.
    void ForgetFrame(uint64_t frame);
    /// Every document is going away.
    void ForgetAll();

    /// Whether a document at `document` may play `url`: http and https always, file only from a file.
    static bool MayPlay(const std::string& url, const std::string& document);

private:
    MediaElement* Find(const cJSON* call);
    std::string Load(MediaElement& element, const cJSON* call);

    WebView& m_view;
    std::map<uint32_t, std::unique_ptr<MediaElement>> m_elements;
    uint32_t m_nextId = 1;
};
