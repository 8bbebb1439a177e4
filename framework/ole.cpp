/*
 * Connects the program to OLE drag and drop on both sides. COleDropTarget registers a Sink with a
 * window, and the Sink turns the system's drag calls into the owner's OnDragEnter, OnDragOver,
 * OnDragLeave and OnDrop, with points in that window's client coordinates. On the source side,
 * COleDataSource collects global memory blocks by clipboard format. It hands them out through a
 * DataObject that serves copies, and runs the drag loop with a DropSource under a ModalLoopScope.
 * CGlobalLock, GlobalFromBytes and CopyGlobal are the memory helpers that the data object and its
 * callers share.
 */
#include "framework/ole.h"

#include <shlobj.h>

#include <cstring>

#include "framework/modal_loop.h"

namespace {

// IUnknown of an object with one interface; the object starts with one
// reference and deletes itself at the last Release.
template <class Interface>
class ComObject : public Interface {
public:
    explicit ComObject(const IID& iid) : iid_(iid) {}
    // Answers IUnknown and the single iid given at construction, adding a reference for the
    // caller; any other id clears *out and returns E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is read into n before the delete, so the return value never touches the freed
        // object; the interlocked calls let references be dropped from any thread.
        const LONG n = ::InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

protected:
    // Protected, so objects die only through Release, never through delete or the end of a scope.
    virtual ~ComObject() = default;

private:
    const IID iid_;
    // The creator's reference, which it must release exactly once.
    LONG refs_ = 1;
};

}  // namespace

// The COM face of a COleDropTarget.
class COleDropTarget::Sink final : public ComObject<IDropTarget> {
public:
    explicit Sink(COleDropTarget* owner) : ComObject(IID_IDropTarget), owner_(owner) {}
    // After Detach, every callback answers DROPEFFECT_NONE and reaches no owner.
    void Detach() { owner_ = nullptr; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        // DragOver is given no data object, so the one from DragEnter is kept, with its own
        // reference, until DragLeave, Drop or destruction.
        Hold(data);
        *effect = owner_ ? owner_->OnDragEnter(data, keys, ToClient(pt)) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
        *effect = owner_ ? owner_->OnDragOver(data_, keys, ToClient(pt)) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        Hold(nullptr);
        if (owner_) owner_->OnDragLeave();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        // The held data is let go first; Drop works on the data pointer it was passed.
        Hold(nullptr);
        // The effect the target answered for this point, if it takes the data.
        const POINT at = ToClient(pt);
        // The owner's answer is masked by the effects the source allows, and only a nonzero result
        // reaches OnDrop. For example, copy|move answered against copy allowed gives copy; a
        // refused drop reports DROPEFFECT_NONE.
        const DWORD chosen = owner_ ? owner_->OnDragOver(data, keys, at) & *effect : DROPEFFECT_NONE;
        *effect = chosen && owner_->OnDrop(data, chosen, at) ? chosen : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    ~Sink() override { Hold(nullptr); }
    // The data of the drag in progress, for DragOver.
    void Hold(IDataObject* data) {
        // AddRef comes before Release, so holding the same object again never lets its count reach
        // zero in between.
        if (data) data->AddRef();
        if (data_) data_->Release();
        data_ = data;
    }
    IDataObject* data_ = nullptr;
    POINT ToClient(POINTL pt) const {
        POINT p{pt.x, pt.y};
        if (owner_) ::ScreenToClient(owner_->window_, &p);
        return p;
    }
    COleDropTarget* owner_;
};

COleDropTarget::~COleDropTarget() { Revoke(); }

bool COleDropTarget::Register(HWND window) {
    // Any earlier registration is revoked first. On failure the sink is detached and this object's
    // reference is released, so the target stays unregistered.
    Revoke();
    sink_ = new Sink(this);
    if (FAILED(::RegisterDragDrop(window, sink_))) {
        sink_->Detach();
        sink_->Release();
        sink_ = nullptr;
        return false;
    }
    // window_ is set only on success, and it tells Revoke which window to unregister.
    window_ = window;
    return true;
}

void COleDropTarget::Revoke() {
    // Does nothing when no sink is registered, so the destructor and Register can call it
    // unconditionally.
    if (!sink_) return;
    if (window_) ::RevokeDragDrop(window_);
    // OLE may still hold a reference in a running drag: it reaches nobody.
    sink_->Detach();
    sink_->Release();
    sink_ = nullptr;
    window_ = nullptr;
}

namespace {

class DataObject final : public ComObject<IDataObject> {
public:
    // Holds the handles, not copies of the blocks; every GetData copies from them.
    explicit DataObject(const std::vector<std::pair<UINT, HGLOBAL>>& blocks)
        : ComObject(IID_IDataObject), blocks_(blocks) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* medium) override {
        if (!fmt || !medium) return E_INVALIDARG;
        HGLOBAL block = Find(fmt);
        if (!block) return DV_E_FORMATETC;
        // Each request gets a block of its own; with pUnkForRelease null the receiver frees it,
        // and the source's blocks stay untouched.
        HGLOBAL copy = CopyGlobal(block);
        if (!copy) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override {
        return fmt && Find(fmt) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // Clears ptd so that the caller finds no target device to free.
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        // Only the get direction is enumerated: one HGLOBAL content entry for each cached block.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const auto& b : blocks_)
            formats.push_back({static_cast<CLIPFORMAT>(b.first), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~DataObject() override = default;
    HGLOBAL Find(const FORMATETC* fmt) const {
        // Only HGLOBAL content requests match; the first block cached for a format answers, so a
        // later duplicate is never served.
        if (!(fmt->tymed & TYMED_HGLOBAL) || fmt->dwAspect != DVASPECT_CONTENT) return nullptr;
        for (const auto& b : blocks_)
            if (b.first == fmt->cfFormat) return b.second;
        return nullptr;
    }
    // The source owns the blocks and outlives the drag loop.
    std::vector<std::pair<UINT, HGLOBAL>> blocks_;
};

class DropSource final : public ComObject<IDropSource> {
public:
    DropSource() : ComObject(IID_IDropSource) {}
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Escape cancels and releasing the left button drops; anything else keeps the drag going.
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~DropSource() override = default;
};

}  // namespace

COleDataSource::~COleDataSource() {
    // Frees each cached block; the DataObject made by DoDragDrop is released before that call
    // returns.
    for (auto& b : blocks_) ::GlobalFree(b.second);
}

void COleDataSource::CacheGlobalData(UINT format, HGLOBAL block) {
    // Takes ownership of the block; a null block is not stored, so Find never returns null for a
    // format it has.
    if (block) blocks_.push_back({format, block});
}

IDataObject* COleDataSource::GetDataObject() { return new DataObject(blocks_); }

DWORD COleDataSource::DoDragDrop(DWORD allowed) {
    IDataObject* data = GetDataObject();
    IDropSource* source = new DropSource;
    DWORD effect = DROPEFFECT_NONE;
    // The drop acts on what was dragged: no request from outside changes
    // the current file meanwhile.
    ModalLoopScope modal;
    // Each COM object starts with one reference, released once the loop ends. The result is the
    // target's effect only when the drag ended in a drop, so a cancel and an error both read
    // DROPEFFECT_NONE.
    const HRESULT hr = ::DoDragDrop(data, source, allowed, &effect);
    source->Release();
    data->Release();
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

CGlobalLock::CGlobalLock(HGLOBAL block) : block_(block) {
    if (!block_) return;
    data_ = ::GlobalLock(block_);
    // size_ is set only when the lock succeeds; a null data() means a null block or a failed lock.
    if (data_) size_ = ::GlobalSize(block_);
}

CGlobalLock::~CGlobalLock() {
    // Unlocks only what the constructor locked.
    if (data_) ::GlobalUnlock(block_);
}

HGLOBAL GlobalFromBytes(const void* bytes, std::size_t count) {
    // A zero count still gets one zeroed byte, so the block can be locked; at most count bytes are
    // copied in and the rest stays zero.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count ? count : 1);
    if (!block) return nullptr;
    void* p = ::GlobalLock(block);
    if (!p) {
        ::GlobalFree(block);
        return nullptr;
    }
    if (bytes && count) std::memcpy(p, bytes, count);
    ::GlobalUnlock(block);
    return block;
}

HGLOBAL CopyGlobal(HGLOBAL block) {
    const CGlobalLock lock(block);
    // Copies as many bytes as GlobalSize reports, which can exceed the size first asked for; a
    // null or unlockable block gives null.
    return lock.data() ? GlobalFromBytes(lock.data(), lock.size()) : nullptr;
}
