#include "media/MMSample.h"

#include "base/ObjectTracer.h"

MMSample::MMSample() {
    ObjectTracer::Instance().TraceNew("MMSample");
}

MMSample::~MMSample() {
    ObjectTracer::Instance().TraceDelete("MMSample");
}
