#include "textengine/mempool.h"

#include <cstdlib>

#include "textengine/mpool.h"

namespace {

constexpr std::size_t kSlabHead = (sizeof(void*) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
constexpr std::size_t kMaxSlab = std::size_t(8) << 20;  // as the line text pool's largest chunk

}  // namespace

int CMemPool::GrowLocked() {
    const std::size_t count = m_itemsPerBlock ? m_itemsPerBlock : 1;
    const std::size_t blockBytes = m_stride * count;
    // The next slab holds twice the blocks of the last one; once that passes
    // half of kMaxSlab, slabs are exactly kMaxSlab bytes (whole huge pages
    // where the system has them). The old slab's tail of fewer than one
    // item is left unused.
    std::size_t blocks = m_slabBlocks ? m_slabBlocks * 2 : 1;
    std::size_t bytes = kSlabHead + blocks * blockBytes;
    if (bytes > kMaxSlab / 2 && kSlabHead + blockBytes <= kMaxSlab) {
        blocks = (kMaxSlab - kSlabHead) / blockBytes;
        bytes = kMaxSlab;
    }
    auto* node = static_cast<BlockNode*>(mpool_system_alloc(bytes));
    if (!node) return 1;
    node->next = m_blocks;
    m_blocks = node;
    m_slabBlocks = blocks;
    m_slabCursor = reinterpret_cast<char*>(node) + kSlabHead;
    m_slabEnd = m_slabCursor + blocks * blockBytes;
    return 0;
}

void CMemPool::FreeAll() {
    MPoolLock lock;
    while (m_blocks) {
        BlockNode* next = m_blocks->next;
        mpool_system_free(m_blocks);
        m_blocks = next;
    }
    m_free = nullptr;
    m_slabCursor = m_slabEnd = nullptr;
    m_slabBlocks = 0;
}
