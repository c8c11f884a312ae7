#pragma once

#include "media/ESSink.h"
#include "media/ESSource.h"

/// Hears a pipeline's stalls, refills and errors, on the pipeline's thread.
class MMPipelineClient {
public:
    virtual ~MMPipelineClient() = default;
    virtual void OnSinkError(ESSink* sink) = 0;
    virtual void OnSinkFull(ESSink* sink) = 0;
    virtual void OnSinkEnough(ESSink* sink) = 0;
    virtual void OnSourceError(ESSource* source) = 0;
    virtual void OnSourceEmpty(ESSource* source) = 0;
    virtual void OnSourceBuffered(ESSource* source) = 0;
};
