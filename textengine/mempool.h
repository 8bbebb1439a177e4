// Fixed-size item pool (line records, undo records) with one free list.
// Callers take an item with Alloc and give it back with Free; memory returns
// to the system only through FreeAll. Guarded by the pools' lock (mpool.h).
// Items given back are taken again first; otherwise items are cut from the
// newest slab front to back, so loading a file's lines touches each fresh
// page once, with no pass that links a block's items first.
#pragma once

#include <cstddef>

#include "textengine/mpool.h"

class CMemPool {
public:
    constexpr CMemPool(std::size_t itemSize, std::size_t itemsPerBlock)
        : m_itemsPerBlock(itemsPerBlock), m_stride(StrideFor(itemSize)) {}
    CMemPool(const CMemPool&) = delete;
    CMemPool& operator=(const CMemPool&) = delete;

    // An uninitialised item, or null when memory is short.
    void* Alloc() {
        MPoolLock lock;
        return AllocLocked();
    }
    // The same for a caller that holds MPoolLock.
    void* AllocLocked() {
        if (FreeItem* item = m_free) {
            m_free = item->next;
            return item;
        }
        if (m_slabCursor == m_slabEnd && GrowLocked() != 0) return nullptr;
        void* item = m_slabCursor;
        m_slabCursor += m_stride;
        return item;
    }
    void Free(void* item) {
        if (!item) return;
        MPoolLock lock;
        auto* f = static_cast<FreeItem*>(item);
        f->next = m_free;
        m_free = f;
    }

    // Frees every block; every item handed out becomes invalid.
    void FreeAll();

    // The size of one item as laid out in a block.
    std::size_t ItemStride() const { return m_stride; }
    std::size_t ItemsPerBlock() const { return m_itemsPerBlock; }

private:
    // Takes a fresh slab: 0, or 1 when memory is short.
    int GrowLocked();
    // Items hold pointers (and the free link), so keep them pointer-aligned;
    // in the 32-bit build this is the size rounded up to 4.
    static constexpr std::size_t StrideFor(std::size_t itemSize) {
        constexpr std::size_t a = alignof(void*) > 4 ? alignof(void*) : 4;
        const std::size_t size = itemSize < sizeof(void*) ? sizeof(void*) : itemSize;
        return (size + a - 1) & ~(a - 1);
    }

    struct FreeItem { FreeItem* next; };
    struct BlockNode { BlockNode* next; };  // heads each slab, blocks follow

    std::size_t m_itemsPerBlock;
    std::size_t m_stride;
    BlockNode* m_blocks = nullptr;
    FreeItem* m_free = nullptr;
    // Slabs hold whole blocks of items and double up to a few megabytes, so
    // a big file's records come in few system allocations.
    char* m_slabCursor = nullptr;  // the next fresh item
    char* m_slabEnd = nullptr;
    std::size_t m_slabBlocks = 0;  // blocks in the last slab
};
