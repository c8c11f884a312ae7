#pragma once

#include <stdint.h>

#include <string>

/// The engine's binding of a script object to its element: which page, frame and document it lives in,
/// and where the element lies. Written on the main loop; `pageId` (WebKit's id of the page in the web
/// process that holds the document) and `id` never change.
class VJSContext {
public:
    uint64_t pageId = 0;
    uint64_t frame = 0;
    uint32_t id = 0;
    std::string base;      // the document's base URL, as its script gives it
    std::string document;  // the document's URL, as the web process's own side tells it
    int x = 0, y = 0, width = 0, height = 0;
};
