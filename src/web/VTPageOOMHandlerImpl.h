#pragma once

/// What every application does with a page while memory is short: the page stops and the engine's
/// networking goes off until the page's next navigation, which starts again in a fresh engine view.
///
/// Main loop thread.

#include "web/VTPageOOMHandler.h"

class VTPageOOMHandlerImpl : public VTPageOOMHandler {
public:
    /// Stops the page's loading, keeps its engine view and collects the engine's garbage; answers true.
    bool OnPageOOM(VTPage* page) override;
    /// Ends the page's engine view and switches networking on again; answers false, which clears the mark.
    bool OnPageOOMChangeURL(VTPage* page) override;
};
