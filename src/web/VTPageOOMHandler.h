#pragma once

class VTPage;

/// Parks a page while memory is short and lets it load again afterwards.
class VTPageOOMHandler {
public:
    virtual ~VTPageOOMHandler() = default;
    /// Once, when the page's mark is set. The page does not use the answer.
    virtual bool OnPageOOM(VTPage* page) = 0;
    /// Before a marked page loads again; the answer becomes the mark (false lets the load proceed).
    virtual bool OnPageOOMChangeURL(VTPage* page) = 0;
};
