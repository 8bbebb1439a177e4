/*
 * Keeps the settings as an ordered map in memory and reconciles it with the shared settings file
 * under the file access's lock. Load adds the file's entries and records the file in m_onDisk.
 * Save and RefreshSection re-read the file, then use ApplyChanges to lay this run's additions,
 * changes and erasures (measured against m_onDisk) onto the fresh contents. The result becomes the
 * new baseline. m_loadFailed is set when an existing file could not be locked or read; it blocks
 * RefreshSection, and Save over an existing file, until a Save finds the file missing and writes
 * it.
 */
#include "app/profile/ini_profile.h"

namespace {

IniKey MakeKey(std::u16string_view section, std::u16string_view key) {
    return IniKey(std::u16string(section), std::u16string(key));
}

// Applies to target what mine changed or erased against seen (the file as
// it was read or written last).
void ApplyChanges(const IniMap& mine, const IniMap& seen, IniMap& target) {
    for (const auto& [key, value] : mine) {
        auto old = seen.find(key);
        // An entry counts as changed only when seen lacks it or holds another value. An unchanged
        // one leaves target's value, so another program's edit wins: seen A=1, mine A=1, file now
        // A=2 keeps A=2.
        if (old == seen.end() || old->second != value) target.insert_or_assign(key, value);
    }
    // Only entries that were in the file and were since erased here are removed; an entry another
    // program added, which neither map holds, survives.
    for (const auto& entry : seen) {
        if (!mine.count(entry.first)) target.erase(entry.first);
    }
}

IniMap::const_iterator SectionStart(const IniMap& map, std::u16string_view section) {
    // This relies on keys ordering by section, then by key. The empty key then sorts first, so
    // lower_bound lands on the section's first entry.
    return map.lower_bound(MakeKey(section, u""));
}

IniMap SectionOf(const IniMap& map, std::u16string_view section) {
    IniMap part;
    for (auto it = SectionStart(map, section); it != map.end() && it->first.first == section; ++it) part.insert(*it);
    return part;
}

void EraseSection(IniMap& map, std::u16string_view section) {
    // The end of the section's run is found first, so that a single erase removes the range.
    auto last = SectionStart(map, section);
    while (last != map.end() && last->first.first == section) ++last;
    map.erase(SectionStart(map, section), last);
}

// Holds the file lock for one pass.
class IniFileLock {
public:
    // The lock is tried once, here; Unlock runs only when it was taken, on every return path of
    // the pass.
    explicit IniFileLock(CIniFileAccess& file) : m_file(file), m_held(file.Lock()) {}
    ~IniFileLock() {
        if (m_held) m_file.Unlock();
    }
    IniFileLock(const IniFileLock&) = delete;
    IniFileLock& operator=(const IniFileLock&) = delete;
    bool Held() const { return m_held; }

private:
    CIniFileAccess& m_file;
    bool m_held;
};

}  // namespace

CIniProfile::CIniProfile() : m_file(std::make_unique<CPlainIniFile>()) {}

CIniProfile::CIniProfile(std::unique_ptr<CIniFileAccess> file) : m_file(std::move(file)) {
    // A null access falls back to plain file access, so m_file is never null and FileAccess may
    // dereference it.
    if (!m_file) m_file = std::make_unique<CPlainIniFile>();
}

CIniProfile::~CIniProfile() = default;

void CIniProfile::SetFileAccess(std::unique_ptr<CIniFileAccess> file) {
    m_file = file ? std::move(file) : std::make_unique<CPlainIniFile>();
}

const std::u16string* CIniProfile::Find(std::u16string_view section, std::u16string_view key) const {
    auto it = m_entries.find(MakeKey(section, key));
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CIniProfile::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    if (!IsStorableIniEntry(section, key, value)) return false;
    // emplace never replaces, so .second is false for a key already present.
    return m_entries.emplace(MakeKey(section, key), std::u16string(value)).second;
}

bool CIniProfile::Erase(std::u16string_view section, std::u16string_view key) {
    return m_entries.erase(MakeKey(section, key)) > 0;
}

bool CIniProfile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    if (!IsStorableIniEntry(section, key, value)) return false;
    m_entries.insert_or_assign(MakeKey(section, key), std::u16string(value));
    return true;
}

std::u16string CIniProfile::GetString(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view defaultValue) const {
    const std::u16string* value = Find(section, key);
    return value ? *value : std::u16string(defaultValue);
}

int CIniProfile::GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) const {
    const std::u16string* value = Find(section, key);
    return value ? ParseIniInt(*value) : defaultValue;
}

void CIniProfile::WriteInt(std::u16string_view section, std::u16string_view key, int value) {
    WriteString(section, key, FormatIniInt(value));
}

bool CIniProfile::Load() {
    IniFileLock lock(*m_file);
    if (!lock.Held()) {
        m_loadFailed = true;
        return false;
    }
    std::string bytes;
    switch (m_file->Read(m_path, bytes)) {
    // A missing file leaves m_loadFailed false, so Save may create the file.
    case IniReadResult::Missing:
        return false;
    case IniReadResult::Failed:
        m_loadFailed = true;
        return false;
    case IniReadResult::Ok:
        break;
    }
    IniMap fromFile;
    ParseIniBytes(bytes, fromFile);
    // insert keeps entries already in the map, so values set before Load win over the file's.
    for (const auto& entry : fromFile) m_entries.insert(entry);
    // The baseline is the whole file. A file value shadowed by an earlier entry therefore differs
    // from it and is written at Save.
    m_onDisk = std::move(fromFile);
    return true;
}

bool CIniProfile::RefreshSection(std::u16string_view section) {
    if (m_path.empty() || m_loadFailed) return false;
    IniFileLock lock(*m_file);
    if (!lock.Held()) return false;
    std::string bytes;
    if (m_file->Read(m_path, bytes) != IniReadResult::Ok) return false;
    IniMap fromFile;
    ParseIniBytes(bytes, fromFile);
    // The map's section becomes the current file section plus this run's changes. The baseline's
    // section becomes the file as read now, so those changes stay pending for Save.
    IniMap file = SectionOf(fromFile, section);
    IniMap merged = file;
    ApplyChanges(SectionOf(m_entries, section), SectionOf(m_onDisk, section), merged);
    EraseSection(m_entries, section);
    m_entries.insert(merged.begin(), merged.end());
    EraseSection(m_onDisk, section);
    m_onDisk.insert(file.begin(), file.end());
    return true;
}

bool CIniProfile::Save() {
    if (m_path.empty()) return false;
    IniFileLock lock(*m_file);
    if (!lock.Held()) return false;
    std::string bytes;
    IniMap merged;
    switch (m_file->Read(m_path, bytes)) {
    case IniReadResult::Failed:
        return false;
    case IniReadResult::Missing:
        // With no file to merge with, the whole map is written.
        merged = m_entries;
        break;
    case IniReadResult::Ok:
        if (m_loadFailed) return false;  // what it holds was never seen: keep it
        ParseIniBytes(bytes, merged);
        ApplyChanges(m_entries, m_onDisk, merged);
        break;
    }
    if (!m_file->Replace(m_path, FormatIniBytes(merged))) return false;
    // Map and baseline now both equal the file, so nothing is pending; clearing m_loadFailed lets
    // later saves merge.
    m_entries = merged;
    m_onDisk = std::move(merged);
    m_loadFailed = false;
    return true;
}
