#pragma once

namespace kiv::ui {

struct EngineStartAnswer;
struct Services;

// Takes the host's answer to an engine start: the engine client sends only
// to an engine that serves for this program, the report listener reads only
// its reports, and a start that failed is told once, with its cause. True
// when the engine serves.
bool takeEngineStart(Services& services, const EngineStartAnswer& answer);

// After a sign-out: no engine of ours serves until the next start.
void forgetEngine(Services& services);

}  // namespace kiv::ui
