/*
 * Keeps the editor's key bindings as a vector of ACCEL records. They come from the built-in
 * defaults or from the INI section ACCELERATOR, and can be written back there. Key texts are
 * converted both ways by KeyText and ParseKeyText. Each is given a callback that maps between
 * virtual keys and characters for the current keyboard layout. The dialog and the loader share
 * StringToKey, so default bindings and typed keys go through one parser. LoadProfile uses
 * AddDefaultsOfUnboundKeys to restore defaults for keys that a damaged section left unbound.
 */
#include "app/accel_table.h"

#include <cwchar>

#include "app/keycore/key_text.h"
#include "app/profile/ini_profile.h"
#include "framework/wide.h"

namespace {

struct DefaultBinding {
    const wchar_t* key;
    WORD command;
};

// The key texts are parsed at load time by StringToKey, and any that does not parse is dropped.
// One command can appear more than once; 57634, for example, has both Ctrl+C and Ctrl+INSERT.
const DefaultBinding kDefaults[] = {
    {L"Ctrl+A", 32771},          {L"Ctrl+B", 33004},           {L"Ctrl+F", 32783},          {L"Ctrl+G", 33000},
    {L"Ctrl+H", 32790},          {L"Ctrl+N", 57600},           {L"Ctrl+O", 57601},          {L"Ctrl+F4", 57602},
    {L"Ctrl+P", 57607},          {L"Ctrl+Shift+R", 32850},     {L"Ctrl+S", 57603},          {L"Ctrl+U", 32900},
    {L"Ctrl+Shift+U", 32901},    {L"Ctrl+Shift+SPACE", 32848}, {L"F5", 33459},              {L"Ctrl+C", 57634},
    {L"Ctrl+INSERT", 57634},     {L"Ctrl+X", 57635},           {L"Shift+DELETE", 57635},    {L"Ctrl+V", 57637},
    {L"Shift+INSERT", 57637},    {L"Ctrl+Z", 57643},           {L"Alt+BACK", 57643},        {L"Ctrl+Y", 57644},
    {L"F3", 32794},              {L"Alt+F3", 32970},           {L"Shift+F3", 32795},        {L"Ctrl+F3", 33494},
    {L"F2", 33011},              {L"Ctrl+F2", 33010},          {L"Shift+F2", 33012},        {L"Ctrl+Shift+F2", 33013},
    {L"INSERT", 33020},          {L"TAB", 32846},              {L"Shift+TAB", 32847},       {L"LEFT", 32906},
    {L"RIGHT", 32907},           {L"UP", 32909},               {L"DOWN", 32910},            {L"Ctrl+LEFT", 32911},
    {L"Ctrl+RIGHT", 32931},      {L"HOME", 33451},             {L"END", 33452},             {L"Ctrl+HOME", 32914},
    {L"Ctrl+END", 32918},        {L"PRIOR", 32944},            {L"NEXT", 32946},            {L"Shift+LEFT", 32920},
    {L"Shift+RIGHT", 32922},     {L"Shift+UP", 32924},         {L"Shift+DOWN", 32926},      {L"Ctrl+Shift+LEFT", 32928},
    {L"Ctrl+Shift+RIGHT", 32934}, {L"Shift+HOME", 33453},      {L"Shift+END", 33455},       {L"Ctrl+Shift+HOME", 32939},
    {L"Ctrl+Shift+END", 32941},  {L"Shift+PRIOR", 32947},      {L"Shift+NEXT", 32950},      {L"Ctrl+UP", 32961},
    {L"Ctrl+DOWN", 32960},       {L"Ctrl+PRIOR", 32963},       {L"Ctrl+NEXT", 32966},       {L"DELETE", 32930},
    {L"BACK", 32952},            {L"ESCAPE", 32954},           {L"Shift+ESCAPE", 32956},    {L"Ctrl+F6", 33025},
    {L"Ctrl+Shift+F6", 33026},   {L"Shift+F4", 33405},         {L"F4", 33404},              {L"Ctrl+L", 33416},
    {L"Ctrl+K", 33414},
};
static_assert(sizeof(kDefaults) / sizeof(kDefaults[0]) == 73);

const char16_t kSection[] = u"ACCELERATOR";

// The largest VIRT value accepted is 1|2|4|8|16 = 31, so 32 is rejected. A value such as 2 passes
// this check but lacks FVIRTKEY, and LoadProfile rejects it.
constexpr unsigned kAllAccelBits = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

// A value written as a plain decimal number no larger than max.
bool ReadNumber(const std::u16string* text, unsigned max, unsigned& value) {
    if (!text || text->empty() || text->size() > 10) return false;
    unsigned long long v = 0;
    for (char16_t c : *text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + static_cast<unsigned>(c - u'0');
    }
    if (v > max) return false;
    value = static_cast<unsigned>(v);
    return true;
}

// "%.4d" gives at least four digits: 7 becomes "CMD_0007" and 12345 becomes "CMD_12345".
std::u16string EntryKey(const char16_t* prefix, int i) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%.4d", i);
    return std::u16string(prefix) + ToU16(buf);
}


// The character is kept from the low word. The high bit, which marks a dead key, is dropped; 0
// means the key types no character.
char16_t CharOfKey(uint16_t key) { return static_cast<char16_t>(::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF); }

int KeyOfChar(char16_t ch) {
    const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(ch));
    // The low byte is the virtual key. The shift state in the high byte is dropped, so "+" maps to
    // the key that types it.
    return scan == -1 ? -1 : scan & 0xFF;
}

}  // namespace

std::wstring KeyToString(WORD key, bool alt, bool ctrl, bool shift) {
    return ToWide(KeyText(key, alt, ctrl, shift, &CharOfKey));
}

bool StringToKey(const std::wstring& text, BYTE& fVirt, WORD& key) {
    uint8_t v = 0;
    uint16_t k = 0;
    if (!ParseKeyText(AsU16(text.c_str()), v, k, &KeyOfChar)) return false;
    fVirt = v;
    key = k;
    return true;
}

// The table is cleared first, so the result is exactly the defaults that parse.
void CAcceleratorTable::LoadDefault() {
    entries_.clear();
    for (const DefaultBinding& d : kDefaults) {
        BYTE fVirt;
        WORD key;
        if (StringToKey(d.key, fVirt, key)) Add(key, d.command, fVirt);
    }
}

// Worked examples: a missing ACCEL_CNT gives the defaults and true. "0" gives an empty table and
// true. "abc" scans indices up to 4096, skipping gaps, and returns false. "5000" is clamped to
// 4096 and returns false.
bool CAcceleratorTable::LoadProfile(const CIniProfile& profile) {
    Clear();
    const std::u16string* countText = profile.Find(kSection, u"ACCEL_CNT");
    if (!countText || *countText == u"-1") {
        LoadDefault();
        return true;
    }
    unsigned count = 0;
    // A count that is no count: every entry the section holds is read, a
    // gap in the numbers included.
    const bool counted = ReadNumber(countText, 0x7FFFFFFF, count);
    bool damaged = !counted;
    // A count beyond what a table can hold comes from a damaged file.
    if (!counted || count > kMaxEntries) {
        count = kMaxEntries;
        damaged = true;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const std::u16string* cmdText = profile.Find(kSection, EntryKey(u"CMD_", i));
        const std::u16string* keyText = profile.Find(kSection, EntryKey(u"KEY_", i));
        const std::u16string* virtText = profile.Find(kSection, EntryKey(u"VIRT_", i));
        // Only when there is no usable count is an index with none of its three values a gap
        // rather than damage. An index with just some of the values fails to read below.
        if (!counted && !cmdText && !keyText && !virtText) continue;
        unsigned command = 0, key = 0, fVirt = 0;
        const bool read = ReadNumber(cmdText, 0xFFFF, command) && ReadNumber(keyText, 0xFF, key) &&
                          ReadNumber(virtText, kAllAccelBits, fVirt);
        // Every binding this program writes is a virtual key of a command.
        if (!read || command == 0 || key == 0 || !(fVirt & FVIRTKEY)) {
            damaged = true;
            continue;
        }
        Add(static_cast<WORD>(key), static_cast<WORD>(command), static_cast<BYTE>(fVirt));
    }
    // What the damage took may have been the cursor and editing keys: every
    // key no kept entry binds gets its default binding back.
    if (damaged) AddDefaultsOfUnboundKeys();
    return !damaged;
}

// Keys are compared by key code and Shift/Ctrl/Alt only, ignoring the FVIRTKEY and FNOINVERT bits.
// Worked example: a kept Ctrl+S bound to any command blocks the default Ctrl+S, while an unbound
// LEFT gets its default back.
void CAcceleratorTable::AddDefaultsOfUnboundKeys() {
    constexpr BYTE kModifiers = kAccelShift | kAccelCtrl | kAccelAlt;
    const std::vector<ACCEL> kept = entries_;
    const auto bound = [&kept](const ACCEL& d) {
        for (const ACCEL& a : kept)
            if (a.key == d.key && (a.fVirt & kModifiers) == (d.fVirt & kModifiers)) return true;
        return false;
    };
    CAcceleratorTable defaults;
    defaults.LoadDefault();
    for (const ACCEL& d : defaults.entries_)
        if (!bound(d)) Add(d.key, d.cmd, d.fVirt);
}

// Entries are written at indices 0 to count-1 with no gaps, so a table written here is read back
// on the counted path.
void CAcceleratorTable::StoreProfile(CIniProfile& profile) const {
    profile.WriteInt(kSection, u"ACCEL_CNT", GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const ACCEL& a = GetAt(i);
        profile.WriteInt(kSection, EntryKey(u"CMD_", i), a.cmd);
        profile.WriteInt(kSection, EntryKey(u"KEY_", i), a.key);
        profile.WriteInt(kSection, EntryKey(u"VIRT_", i), a.fVirt);
    }
}

bool CAcceleratorTable::SaveProfile(CIniProfile& profile) const {
    // The previous cursor is put back after the save, whether or not it succeeded.
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    StoreProfile(profile);
    const bool saved = profile.Save();
    ::SetCursor(previous);
    return saved;
}

// Capacity grows in steps of 100. On bad_alloc the function returns false and the table is left
// unchanged. Duplicates are not checked, so FindKey and Remove act on the first copy.
bool CAcceleratorTable::Add(WORD key, WORD command, BYTE fVirt) {
    try {
        if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + 100);
        entries_.push_back(ACCEL{fVirt, key, command});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The fVirt match is exact, base bits included.
void CAcceleratorTable::Remove(WORD key, BYTE fVirt) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key && it->fVirt == fVirt) {
            entries_.erase(it);
            return;
        }
}

// A negative start is treated as 0. Returning i + 1 lets a caller pass the result back as start to
// continue after the match.
int CAcceleratorTable::FindCommand(WORD command, int start, std::wstring& keyText) const {
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        const ACCEL& a = GetAt(i);
        if (a.cmd != command) continue;
        keyText = KeyToString(a.key, a.fVirt & kAccelAlt, a.fVirt & kAccelCtrl, a.fVirt & kAccelShift);
        return i + 1;
    }
    return -1;
}

// Worked example: with Ctrl+C and Ctrl+INSERT both bound, keys becomes "Ctrl+C, Ctrl+INSERT", in
// table order.
int CAcceleratorTable::GetCommandKeys(WORD command, std::wstring& keys) const {
    keys.clear();
    std::wstring one;
    for (int next = FindCommand(command, 0, one); next != -1; next = FindCommand(command, next, one)) {
        if (!keys.empty()) keys += L", ";
        keys += one;
    }
    return keys.empty() ? -1 : 0;
}

// A return of 0 also means "unbound". LoadProfile never keeps a binding to command 0, though Add
// itself does not check for it.
WORD CAcceleratorTable::FindKey(WORD key, BYTE fVirt) const {
    for (const ACCEL& a : entries_)
        if (a.key == key && a.fVirt == fVirt) return a.cmd;
    return 0;
}

HACCEL CAcceleratorTable::CreateHandle() const {
    if (entries_.empty()) return nullptr;
    // The caller owns the returned handle and releases it with DestroyAcceleratorTable.
    return ::CreateAcceleratorTableW(const_cast<ACCEL*>(entries_.data()), GetCount());
}
