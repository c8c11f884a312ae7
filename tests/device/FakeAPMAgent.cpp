#include "support/device/FakeAPMAgent.h"

FakeAPMAgent& FakeAPMAgent::Get() {
    static FakeAPMAgent agent;
    return agent;
}

APMAgent& APMAgent::Instance() {
    return FakeAPMAgent::Get();
}
