#include "app/text_platform.h"

#include <windows.h>

#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/mpool.h"
#include "textengine/platform_hooks.h"

namespace {

void Beep(unsigned type) { ::MessageBeep(type); }

void TellShortage(TextEngineShortage) {
    ShowMessageBox(::GetActiveWindow(), L"メモリが確保できません", L"メッセージ", MB_ICONINFORMATION);
}

// Fresh pages faulted in one at a time as a big file's text is written
// cost several times more under Wine than all of them by one call: locking
// pages brings them in, and they stay once unlocked. Where the working set
// cannot hold them the lock fails, and they come as they are written.
void FaultIn(void* at, std::size_t size) {
    if (::VirtualLock(at, size)) ::VirtualUnlock(at, size);
}

}  // namespace

void ConnectTextEngineToWindows() {
    TextEnginePlatform hooks;
    hooks.message_beep = Beep;
    hooks.memory_short = TellShortage;
    te_set_platform(hooks);
    MPoolSystemAllocator system = mpool_system_allocator();
    system.prefault = FaultIn;
    mpool_set_system_allocator(system);
}
