#include "framework/modal_loop.h"

namespace {

// Modal loops run on the thread that owns the windows; they nest.
int& Depth() {
    static int depth = 0;
    return depth;
}

}  // namespace

ModalLoopScope::ModalLoopScope() { ++Depth(); }

ModalLoopScope::~ModalLoopScope() { --Depth(); }

bool IsModalLoopRunning() { return Depth() > 0; }
