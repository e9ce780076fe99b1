// Waiting for the engine's render worker on the message thread: the status
// bar shows its progress (mode 3 bounce, 4 freeze, 5 merge) and the user's
// cancel there aborts it; the message loop keeps running meanwhile.
#pragma once

class CRenderWorker;

// False when the render did not start, failed or was cancelled (cancelled says which).
bool WaitForRenderWorker(CRenderWorker& worker, bool started, int progressMode, bool& cancelled);
