/*
 * Load reads the section's keys in order until one is missing. Add reloads the file, merges the
 * new text with what the file holds, and rewrites the whole section through Store. Store numbers
 * the written entries without gaps, so the next Load sees them all.
 */
#include "view/core/search_history.h"

#include "app/profile/ini_format.h"
#include "app/profile/ini_profile.h"

namespace {

std::u16string Key(int i) {
    std::string n = std::to_string(i);
    // Decimal digits are ASCII, so widening each byte to char16_t gives the same text.
    return std::u16string(n.begin(), n.end());
}

std::u16string StatusKey(int i) { return u"status_" + Key(i); }

}  // namespace

void CSearchHistory::Load(const CIniProfile& profile) {
    m_entries.clear();
    for (int i = 0; i < kLimit; ++i) {
        const std::u16string* text = profile.Find(m_section, Key(i));
        if (!text) break;
        const int bits = m_withBits ? profile.GetInt(m_section, StatusKey(i), 0) : 0;
        m_entries.push_back({*text, bits});
    }
}

void CSearchHistory::Reload(CIniProfile& profile) {
    profile.RefreshSection(m_section);
    Load(profile);
}

bool CSearchHistory::Add(CIniProfile& profile, std::u16string_view text, int bits) {
    if (text.empty()) return false;
    if (!m_withBits) bits = 0;
    // Entries the file can't hold are this run's own: they stay, below the new one.
    std::vector<SearchHistoryEntry> older;
    // These are collected before Reload, because Load replaces m_entries with the file's list,
    // which lacks them.
    for (const SearchHistoryEntry& old : m_entries)
        if (!IsStorable(old.text)) older.push_back(old);
    Reload(profile);
    if (!m_entries.empty() && m_entries.front().text == text && m_entries.front().bits == bits) return false;
    older.insert(older.end(), m_entries.begin(), m_entries.end());
    std::vector<SearchHistoryEntry> entries{{std::u16string(text), bits}};
    for (const SearchHistoryEntry& old : older) {
        // The new entry counts toward the limit: with 20 stored entries, only 19 older ones follow
        // it.
        if (static_cast<int>(entries.size()) >= kLimit) break;
        if (!old.text.empty() && old.text != text) entries.push_back(old);
    }
    m_entries = std::move(entries);
    Store(profile);
    profile.Save();
    return true;
}

bool CSearchHistory::IsStorable(std::u16string_view text) const {
    return IsStorableIniEntry(m_section, u"0", text);
}

void CSearchHistory::Store(CIniProfile& profile) const {
    int key = 0;
    for (const SearchHistoryEntry& entry : m_entries) {
        // A line break would split the entry in the file.
        if (!IsStorable(entry.text)) continue;
        profile.WriteString(m_section, Key(key), entry.text);
        if (m_withBits) profile.WriteInt(m_section, StatusKey(key), entry.bits);
        ++key;
    }
    // Keys past the last one written are erased, so a later Load stops there; their status keys
    // are zeroed instead of erased.
    for (; key < kLimit; ++key) {
        profile.Erase(m_section, Key(key));
        if (m_withBits) profile.WriteInt(m_section, StatusKey(key), 0);
    }
}
