// Key bindings: key texts both ways, the default table, the ACCELERATOR
// section with its damaged forms, and the lookups menus use.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "app/accel_table.h"
#include "app/profile/ini_profile.h"

namespace {

TEST(KeyText, NamesKeysWithTheirModifiers) {
    struct Case {
        WORD key;
        bool alt, ctrl, shift;
        const wchar_t* text;
    } cases[] = {
        {VK_F2, false, true, true, L"Ctrl+Shift+F2"},
        {VK_RETURN, false, false, false, L"ENTER"},
        {'A', true, true, true, L"Alt+Ctrl+Shift+A"},
        {'7', false, false, false, L"7"},
        {VK_NEXT, false, true, false, L"Ctrl+NEXT"},
        {VK_OEM_2, false, false, false, L"/"},  // no name: the character it types
    };
    for (const Case& c : cases) EXPECT_EQ(KeyToString(c.key, c.alt, c.ctrl, c.shift), c.text);
}

TEST(KeyText, ReadsBackEveryDefaultAndRefusesWhatIsNoKey) {
    CAcceleratorTable table;
    table.LoadDefault();
    ASSERT_EQ(table.GetCount(), 73);
    for (int i = 0; i < table.GetCount(); ++i) {
        const ACCEL& a = table.GetAt(i);
        std::wstring text = KeyToString(a.key, a.fVirt & FALT, a.fVirt & FCONTROL, a.fVirt & FSHIFT);
        BYTE fVirt = 0;
        WORD key = 0;
        ASSERT_TRUE(StringToKey(text, fVirt, key)) << text;
        EXPECT_EQ(fVirt, a.fVirt) << text;
        EXPECT_EQ(key, a.key) << text;
    }
    BYTE fVirt;
    WORD key;
    for (const wchar_t* bad : {L"", L"Ctrl+", L"Ctrl+NOSUCHKEY", L"F25"}) EXPECT_FALSE(StringToKey(bad, fVirt, key)) << bad;
    // Modifiers count wherever they stand; the key is after the last "+".
    ASSERT_TRUE(StringToKey(L"Shift+Ctrl+x", fVirt, key));
    EXPECT_EQ(fVirt, kAccelBase | kAccelCtrl | kAccelShift);
    EXPECT_EQ(key, static_cast<WORD>(::VkKeyScanW(L'x') & 0xFF));
}

TEST(AccelTable, DefaultsAndLookupsForMenus) {
    CAcceleratorTable table;
    table.LoadDefault();
    EXPECT_EQ(table.GetAt(0).key, 'A');
    EXPECT_EQ(table.GetAt(0).fVirt, kAccelBase | kAccelCtrl);
    EXPECT_EQ(table.GetAt(0).cmd, 32771);
    std::wstring keys;
    EXPECT_EQ(table.GetCommandKeys(57634, keys), 0);
    EXPECT_EQ(keys, L"Ctrl+C, Ctrl+INSERT");
    EXPECT_EQ(table.GetCommandKeys(12345, keys), -1);
    EXPECT_EQ(keys, L"");
    EXPECT_EQ(table.FindKey(VK_F5, kAccelBase), 33459);
    table.Remove('C', kAccelBase | kAccelCtrl);
    EXPECT_EQ(table.GetCommandKeys(57634, keys), 0);
    EXPECT_EQ(keys, L"Ctrl+INSERT");
    EXPECT_EQ(table.GetCount(), 72);
}

// A damaged section keeps what reads, followed by the default of every
// key those leave unbound: the three good entries bind Ctrl+S, Ctrl+A and
// F5, as the defaults do, so 70 defaults follow.
TEST(AccelTable, ProfileSectionWithItsDamagedForms) {
    struct Case {
        const char* name;
        const char16_t* count;  // null: ACCEL_CNT missing
        int expectedCount;
        bool damaged;
    } cases[] = {
        {"missing count: the defaults", nullptr, 73, false},
        {"count -1: the defaults", u"-1", 73, false},
        {"count 0: no bindings at all", u"0", 0, false},
        {"the good entries, then the defaults of the keys left", u"6", 73, true},
        {"negative count: the entries as far as they go", u"-5", 73, true},
        {"a count that is no number: the same", u"abc", 73, true},
        {"count beyond the entries: the same", u"40", 73, true},
        {"count past what a table holds: clamped, not looped for ever", u"2147483647", 73, true},
        {"count beyond 32 bits", u"99999999999", 73, true},
    };
    CAcceleratorTable defaults;
    defaults.LoadDefault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIniProfile profile;
        if (c.count) profile.SetValue(u"ACCELERATOR", u"ACCEL_CNT", c.count);
        // Entry 1 has no fVirt, entry 2 no command, entry 4 a fVirt beyond
        // the modifiers: all three are skipped.
        const char16_t* entries[][4] = {
            {u"0000", u"57603", u"83", u"11"}, {u"0001", u"57600", u"78", u"0"},   {u"0002", u"0", u"79", u"11"},
            {u"0003", u"32771", u"65", u"11"}, {u"0004", u"32772", u"66", u"256"}, {u"0005", u"33459", u"116", u"3"},
        };
        for (auto& e : entries) {
            profile.SetValue(u"ACCELERATOR", std::u16string(u"CMD_") + e[0], e[1]);
            profile.SetValue(u"ACCELERATOR", std::u16string(u"KEY_") + e[0], e[2]);
            profile.SetValue(u"ACCELERATOR", std::u16string(u"VIRT_") + e[0], e[3]);
        }
        CAcceleratorTable table;
        EXPECT_EQ(table.LoadProfile(profile), !c.damaged);
        ASSERT_EQ(table.GetCount(), c.expectedCount);
        if (!c.damaged) continue;
        EXPECT_EQ(table.GetAt(0).cmd, 57603);
        EXPECT_EQ(table.GetAt(1).cmd, 32771);
        EXPECT_EQ(table.GetAt(2).cmd, 33459);
        EXPECT_EQ(table.GetAt(2).fVirt, kAccelBase);
        // Ctrl+N of the entry without fVirt is back at its default.
        EXPECT_EQ(table.FindKey('N', kAccelBase | kAccelCtrl), 57600);
        EXPECT_EQ(table.GetAt(3).cmd, defaults.GetAt(1).cmd);  // Ctrl+B, the first default not bound above
    }
}

// An ACCELERATOR section of ACCEL_CNT and the entries 0000, 0001, ... as written.
struct EntryTexts {
    const char16_t *cmd, *key, *virt;
};
void WriteSection(CIniProfile& profile, const char16_t* count, std::initializer_list<EntryTexts> entries) {
    profile.SetValue(u"ACCELERATOR", u"ACCEL_CNT", count);
    int i = 0;
    for (const EntryTexts& e : entries) {
        const std::u16string n = u"000" + std::u16string(1, static_cast<char16_t>(u'0' + i++));
        profile.SetValue(u"ACCELERATOR", u"CMD_" + n, e.cmd);
        profile.SetValue(u"ACCELERATOR", u"KEY_" + n, e.key);
        profile.SetValue(u"ACCELERATOR", u"VIRT_" + n, e.virt);
    }
}

TEST(AccelTable, ASectionOfNothingButJunkGivesTheDefaults) {
    // Junk where numbers belong: nothing usable is left, so the cursor and
    // editing keys keep their defaults.
    CIniProfile profile;
    WriteSection(profile, u"3", {{u"end", u"35", u"11"}, {u"32918", u"Ctrl+END", u"11"}, {u"32952", u"8", u"x3"}});
    CAcceleratorTable table;
    EXPECT_FALSE(table.LoadProfile(profile));
    EXPECT_EQ(table.GetCount(), 73);
    EXPECT_EQ(table.FindKey(VK_END, kAccelBase | kAccelCtrl), 32918);
    EXPECT_EQ(table.FindKey(VK_BACK, kAccelBase), 32952);
    EXPECT_EQ(table.FindKey(VK_LEFT, kAccelBase), 32906);
}

TEST(AccelTable, ADamagedSectionKeepsItsGoodEntryAndEveryOtherKeyItsDefault) {
    // One good entry that moves Ctrl+S elsewhere, four entries of junk.
    CIniProfile profile;
    WriteSection(profile, u"5",
                 {{u"32771", u"83", u"11"}, {u"end", u"35", u"11"}, {u"32918", u"Ctrl+END", u"11"},
                  {u"32952", u"8", u"x3"}, {u"", u"", u""}});
    CAcceleratorTable table;
    EXPECT_FALSE(table.LoadProfile(profile));
    EXPECT_EQ(table.GetCount(), 73);
    EXPECT_EQ(table.FindKey('S', kAccelBase | kAccelCtrl), 32771);
    struct Key {
        WORD key;
        BYTE fVirt;
        WORD command;
    } keys[] = {{VK_HOME, kAccelBase, 33451}, {VK_END, kAccelBase, 33452},      {VK_LEFT, kAccelBase, 32906},
                {VK_RIGHT, kAccelBase, 32907}, {VK_UP, kAccelBase, 32909},      {VK_DOWN, kAccelBase, 32910},
                {VK_BACK, kAccelBase, 32952},  {VK_DELETE, kAccelBase, 32930}, {VK_END, kAccelBase | kAccelCtrl, 32918}};
    for (const Key& k : keys) EXPECT_EQ(table.FindKey(k.key, k.fVirt), k.command) << k.key;
    // Ctrl+S's default command keeps no key; nothing else is lost.
    std::wstring texts;
    EXPECT_EQ(table.GetCommandKeys(57603, texts), -1);

    // Written back, the section reads as it is, undamaged.
    table.StoreProfile(profile);
    CAcceleratorTable back;
    EXPECT_TRUE(back.LoadProfile(profile));
    ASSERT_EQ(back.GetCount(), table.GetCount());
    for (int i = 0; i < back.GetCount(); ++i) {
        EXPECT_EQ(back.GetAt(i).cmd, table.GetAt(i).cmd);
        EXPECT_EQ(back.GetAt(i).key, table.GetAt(i).key);
        EXPECT_EQ(back.GetAt(i).fVirt, table.GetAt(i).fVirt);
    }
}

TEST(AccelTable, ACountThatIsNoCountReadsEveryEntryPastAGap) {
    // Entry 0002 is missing: Ctrl+Q and F12 of the entries after it are the
    // user's own, and stay through a write and a read back.
    CIniProfile profile;
    WriteSection(profile, u"abc",
                 {{u"57603", u"83", u"11"}, {u"32771", u"65", u"11"}, {u"", u"", u""}, {u"57665", u"81", u"11"},
                  {u"33459", u"123", u"3"}});
    for (const char16_t* key : {u"CMD_0002", u"KEY_0002", u"VIRT_0002"}) profile.Erase(u"ACCELERATOR", key);
    CAcceleratorTable table;
    EXPECT_FALSE(table.LoadProfile(profile));
    EXPECT_EQ(table.FindKey('Q', kAccelBase | kAccelCtrl), 57665);
    EXPECT_EQ(table.FindKey(VK_F12, kAccelBase), 33459);
    EXPECT_EQ(table.FindKey('S', kAccelBase | kAccelCtrl), 57603);
    EXPECT_EQ(table.FindKey(VK_LEFT, kAccelBase), 32906);  // a key none binds: its default
    table.StoreProfile(profile);
    CAcceleratorTable back;
    EXPECT_TRUE(back.LoadProfile(profile));
    EXPECT_EQ(back.FindKey('Q', kAccelBase | kAccelCtrl), 57665);
    EXPECT_EQ(back.FindKey(VK_F12, kAccelBase), 33459);
    EXPECT_EQ(back.GetCount(), table.GetCount());
}

TEST(AccelTable, StoredTableReadsBackAndAShorterOneHidesTheRest) {
    CIniProfile profile;
    CAcceleratorTable table;
    table.LoadDefault();
    table.StoreProfile(profile);
    CAcceleratorTable back;
    back.LoadProfile(profile);
    ASSERT_EQ(back.GetCount(), 73);
    for (int i = 0; i < 73; ++i) {
        EXPECT_EQ(back.GetAt(i).cmd, table.GetAt(i).cmd);
        EXPECT_EQ(back.GetAt(i).key, table.GetAt(i).key);
        EXPECT_EQ(back.GetAt(i).fVirt, table.GetAt(i).fVirt);
    }
    EXPECT_EQ(profile.GetString(u"ACCELERATOR", u"KEY_0000", u""), u"65");
    CAcceleratorTable shorter;
    shorter.Add(VK_F1, 33000, kAccelBase);
    shorter.StoreProfile(profile);
    back.LoadProfile(profile);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0).cmd, 33000);
    HACCEL handle = back.CreateHandle();
    EXPECT_NE(handle, nullptr);
    ::DestroyAcceleratorTable(handle);
    EXPECT_EQ(CAcceleratorTable().CreateHandle(), nullptr);
}

}  // namespace
