/*
 * Tests reading and storing the application settings between CAppSettings and an in-memory
 * CIniProfile. ReadAll and StoreAll bundle the read and store functions, and TestEnvironment fixes
 * the system values that some defaults come from. kDefaults is the whole file an empty profile is
 * stored as, and also the key list the round-trip test walks. Other tests cover clamping of bad
 * numbers, folder defaults, the tab font fallback, which keys each store writes, and the edit mode
 * chosen at start and written at exit.
 */
#include "app/profile/app_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "app/profile/ini_profile.h"
#include "app/profile/setting_ranges.h"

namespace {

// Cuts each UTF-16 unit to one char, which is good only for ASCII key names in failure messages.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Defaults come from these values. Blink time 500 is stored as BRACKETS_BLINK_TIME. RGB(1,2,3) is
// 3*65536+2*256+1 = 197121, the FILETAB text color. RGB(200,100,20) is 20*65536+100*256+200 =
// 1336520, used for ACTIVE_BK_COLOR and BTN_COLOR.
SettingsEnvironment TestEnvironment() {
    SettingsEnvironment env;
    env.caretBlinkTime = 500;
    env.windowTextColor = SettingsRgb(1, 2, 3);
    env.buttonFaceColor = SettingsRgb(200, 100, 20);
    // Only NONE and C++ count as edit mode names, so any other stored mode name is replaced on
    // read.
    env.isEditModeName = [](std::u16string_view name) { return name == u"NONE" || name == u"C++"; };
    return env;
}

// Editor, then startup, then font; the startup read is the one that takes LINE_MODE.
void ReadAll(const CIniProfile& profile, CAppSettings& s) {
    ReadEditorSettings(profile, TestEnvironment(), s);
    ReadStartupSettings(profile, s);
    ReadFontSettings(profile, s);
}

// Editor, exit and font stores between them write every key of kDefaults, with KB_MACRO_DIR
// written by two of them.
void StoreAll(const CAppSettings& s, CIniProfile& profile) {
    StoreEditorSettings(s, profile);
    StoreExitSettings(s, profile);
    StoreFontSettings(s, profile);
}

// Every key of the settings file with the text its default is stored as,
// with the system values of TestEnvironment.
const IniMap kDefaults = {
    {{u"TEXT_EDITOR", u"TABSTOP"}, u"4"},
    {{u"TEXT_EDITOR", u"ROW_SPACE"}, u"0"},
    {{u"TEXT_EDITOR", u"CHAR_SPACE"}, u"0"},
    {{u"TEXT_EDITOR", u"TOP_SPACE"}, u"5"},
    {{u"TEXT_EDITOR", u"LEFT_SPACE"}, u"5"},
    {{u"TEXT_EDITOR", u"SHOW_LINE_FEED"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_LINE_END"}, u"0"},
    {{u"TEXT_EDITOR", u"SHOW_TAB"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_ROW_NUM"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_COL_NUM"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_SPACE"}, u"0"},
    {{u"TEXT_EDITOR", u"SHOW_2BYTE_SPACE"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_ROW_LINE"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_RULED_LINE"}, u"0"},
    {{u"TEXT_EDITOR", u"SHOW_EDIT_ROW"}, u"1"},
    {{u"TEXT_EDITOR", u"SHOW_BRACKETS_BOLD"}, u"1"},
    {{u"TEXT_EDITOR", u"BRACKETS_BLINK_TIME"}, u"500"},
    {{u"TEXT_EDITOR", u"LINE_MODE"}, u"0"},
    {{u"TEXT_EDITOR", u"LINE_LEN"}, u"80"},
    {{u"TEXT_EDITOR", u"TEXT_COLOR"}, u"0"},
    {{u"TEXT_EDITOR", u"KEYWORD_COLOR"}, u"13434880"},
    {{u"TEXT_EDITOR", u"COMMENT_COLOR"}, u"30720"},
    {{u"TEXT_EDITOR", u"BG_COLOR"}, u"16777215"},
    {{u"TEXT_EDITOR", u"PEN_COLOR"}, u"9868800"},
    {{u"TEXT_EDITOR", u"QUOTE_COLOR"}, u"220"},
    {{u"TEXT_EDITOR", u"SRARCH_COLOR"}, u"13158600"},
    {{u"TEXT_EDITOR", u"SELECTED_COLOR"}, u"3276800"},
    {{u"TEXT_EDITOR", u"RULER_COLOR"}, u"25600"},
    {{u"TEXT_EDITOR", u"OPERATOR_COLOR"}, u"128"},
    {{u"TEXT_EDITOR", u"KEYWORD2_COLOR"}, u"12615680"},
    {{u"TEXT_EDITOR", u"IME_CARET_COLOR"}, u"40960"},
    {{u"TEXT_EDITOR", u"RULED_LINE_COLOR"}, u"11842740"},
    {{u"TEXT_EDITOR", u"INDENT_MODE"}, u"0"},
    {{u"TEXT_EDITOR", u"TAB_AS_SPACE"}, u"0"},
    {{u"TEXT_EDITOR", u"CLICKABLE_URL"}, u"1"},
    {{u"TEXT_EDITOR", u"DRAG_DROP_EDIT"}, u"0"},
    {{u"TEXT_EDITOR", u"TEXT_DROP_EDIT"}, u"0"},
    {{u"TEXT_EDITOR", u"MOUSE_SELECT_COPY"}, u"0"},
    {{u"TEXT_EDITOR", u"ROW_COPY_AT_NO_SEL"}, u"1"},
    {{u"TEXT_EDITOR", u"CLEAR_AFTER_COPY"}, u"0"},
    {{u"TEXT_EDITOR", u"WHEEL_SCROLL_ROW"}, u"3"},
    {{u"TEXT_EDITOR", u"USE_KEYWORD_WINDOW"}, u"1"},
    {{u"TEXT_EDITOR", u"ENABLE_WORD_WRAP"}, u"0"},
    {{u"TEXT_EDITOR", u"ENABLE_CONFINEMENT"}, u"0"},
    {{u"FILETAB", u"TEXT_COLOR"}, u"197121"},
    {{u"FILETAB", u"ACTIVE_BK_COLOR"}, u"1336520"},
    {{u"FILETAB", u"NO_ACTIVE_BK_COLOR"}, u"1136042"},  // RGB(170, 85, 17)
    {{u"FILETAB", u"BTN_COLOR"}, u"1336520"},
    {{u"TEXT_EDITOR", u"FIRST_CONFINEMENT_STR"}, u"、。，．・？！ー々）］｝」』"},
    {{u"TEXT_EDITOR", u"LAST_CONFINEMENT_STR"}, u"（［｛「『"},
    {{u"APPLICATION", u"BOOT_ON_IME"}, u"0"},
    {{u"APPLICATION", u"SAVE_MODIFIED"}, u"1"},
    {{u"APPLICATION", u"INITIAL_DIR"}, u""},
    {{u"APPLICATION", u"KB_MACRO_DIR"}, u""},
    {{u"APPLICATION", u"EDIT_MODE"}, u"0"},
    {{u"APPLICATION", u"WINDOW_TITLE_IS_PATH_NAME"}, u"1"},
    {{u"APPLICATION", u"TAB_TITLE_IS_PATH_NAME"}, u"0"},
    {{u"APPLICATION", u"TAB_MULTI_ROW"}, u"0"},
    {{u"APPLICATION", u"TAB_CLOSE_AT_MCLICK"}, u"0"},
    {{u"APPLICATION", u"TAB_DRAG_MOVE"}, u"1"},
    {{u"APPLICATION", u"TAB_CREATE_AT_DBLCLICK"}, u"0"},
    {{u"APPLICATION", u"CLOSE_BTN_ON_TAB"}, u"1"},
    {{u"APPLICATION", u"SHOW_TAB_TOOLTIP"}, u"1"},
    {{u"APPLICATION", u"DISABLE_DOUBLE_BOOT"}, u"0"},
    {{u"APPLICATION", u"HIDE_TAB_BAR_AT_ONE"}, u"0"},
    {{u"APPLICATION", u"SEARCH_LOOP_MSG"}, u"0"},
    {{u"APPLICATION", u"SEARCH_DLG_CLOSE_AT_FOUND"}, u"0"},
    {{u"APPLICATION", u"ENABLE_TAG_JUMP"}, u"0"},
    {{u"APPLICATION", u"MAX_MRU"}, u"4"},
    {{u"APPLICATION", u"FILE_LIST_FILTER"}, u"*.txt;*.htm;*.html;*.c;*.cpp;*.h;*.java;*.pl;*.cgi;*.sql;*.ora;*.log"},
    {{u"APPLICATION", u"BROWSER_FIREFOX"}, u"C:\\Program Files\\Mozilla Firefox\\firefox.exe"},
    {{u"APPLICATION", u"BROWSER_NS"}, u"C:\\Program Files\\Netscape\\Communicator\\Program\\netscape.exe"},
    {{u"APPLICATION", u"BROWSER_IE"}, u"C:\\Program Files\\Internet Explorer\\Iexplore.exe"},
    {{u"APPLICATION", u"DEFAULT_KANJI_CODE"}, u"1"},
    {{u"APPLICATION", u"DEFAULT_LINE_TYPE"}, u"1"},
    {{u"APPLICATION", u"DEFAULT_EDIT_MODE_STR"}, u"NONE"},
    {{u"APPLICATION", u"FILE_OPEN_KANJI_CODE"}, u"9"},
    {{u"FONT", u"FACENAME"}, u"Terminal"},
    {{u"FONT", u"POINT"}, u"140"},
    {{u"FONT", u"WEIGHT"}, u"400"},
    {{u"FONT", u"ITALIC"}, u"0"},
    {{u"TAB_FONT", u"FACENAME"}, u"Terminal"},
    {{u"TAB_FONT", u"POINT"}, u"140"},
    {{u"SULKI", u"SEARCH_DIR_AS_CURRENT_DIR"}, u"0"},
};

TEST(AppSettings, AnEmptyFileGivesEveryDefaultUnderItsKey) {
    CIniProfile empty, stored;
    CAppSettings s;
    s.tabStop = 99;  // every value is read, none is left as it was
    ReadAll(empty, s);
    EXPECT_EQ(s.bracketsBlinkTime, 500);
    // env.programDir is left unset here, so the empty folder setting stays empty.
    EXPECT_TRUE(s.initialDir.empty()) << "no program folder given";
    // An empty setting resolves to the program folder, and any other setting is kept as written.
    EXPECT_EQ(ResolveSettingsDir(s.initialDir, u"C:\\wendrel\\"), u"C:\\wendrel\\");
    EXPECT_EQ(ResolveSettingsDir(u"D:\\work", u"C:\\wendrel\\"), u"D:\\work");
    StoreAll(s, stored);
    // The whole map is compared, so a missing key, an extra key or a wrong default text all fail.
    EXPECT_EQ(stored.Entries(), kDefaults);
}

TEST(AppSettings, AnEmptyFolderSettingIsReadAsTheProgramFolderWithItsBackslash) {
    struct Case {
        const char* name;
        const char16_t* stored;  // null: the key is missing
        const char16_t* programDir;
        const char16_t* read;
    } cases[] = {
        {"missing", nullptr, u"C:\\wendrel\\", u"C:\\wendrel\\"},
        {"empty", u"", u"C:\\wendrel\\", u"C:\\wendrel\\"},
        {"program folder without its backslash", u"", u"C:\\ウェンドレル", u"C:\\ウェンドレル\\"},
        {"a folder of the user's", u"D:\\work", u"C:\\wendrel\\", u"D:\\work"},
    };
    // Both folder keys get the same stored text and must read back the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIniProfile profile;
        if (c.stored) {
            profile.WriteString(u"APPLICATION", u"INITIAL_DIR", c.stored);
            profile.WriteString(u"APPLICATION", u"KB_MACRO_DIR", c.stored);
        }
        SettingsEnvironment env = TestEnvironment();
        // The third case checks that a program folder without its backslash gets one added when it
        // stands in for the setting.
        env.programDir = c.programDir;
        CAppSettings s;
        ReadEditorSettings(profile, env, s);
        EXPECT_TRUE(s.initialDir == c.read);
        EXPECT_TRUE(s.kbMacroDir == c.read);
    }
}

// A value that varies with n and survives the clamping on read.
int ValueInRange(const std::pair<std::u16string, std::u16string>& key, int n) {
    // These two keys are answered before the range table with fixed codes that the mending cases
    // show read back unchanged.
    if (key.second == u"DEFAULT_KANJI_CODE") return 6;
    if (key.second == u"FILE_OPEN_KANJI_CODE") return 10;
    for (const SettingRange* r = SettingRangesBegin(); r != SettingRangesEnd(); ++r)
        if (key.second == r->key) return r->min + n % (r->max - r->min + 1);
    return n;
}

TEST(AppSettings, EveryKeyRoundTripsThroughStoreAndLoad) {
    // A distinct value for every key: a key read into the wrong value, or two
    // keys sharing one, shows up as a difference.
    CIniProfile source;
    // n grows by one per key, so no two keys get the same value.
    int n = 1;
    for (const auto& [key, value] : kDefaults) {
        // A default that does not start with a digit, such as "Terminal", marks a text key. The
        // folder keys have empty defaults, so they are named apart.
        const bool isText = !value.empty() && (value[0] < u'0' || value[0] > u'9');
        const bool isDir = key.second == u"INITIAL_DIR" || key.second == u"KB_MACRO_DIR";
        if (key.second == u"DEFAULT_EDIT_MODE_STR") {
            // Only names isEditModeName accepts survive reading, and C++ is the accepted one that
            // differs from the default NONE.
            source.WriteString(key.first, key.second, u"C++");
        } else if (isText || isDir) {
            // The letter follows n, e.g. n = 3 gives "値D", so each text key is distinct.
            source.WriteString(key.first, key.second, u"値" + std::u16string(1, char16_t(u'A' + n)));
        } else {
            source.WriteInt(key.first, key.second, ValueInRange(key, 1000 + n));
        }
        ++n;
    }
    CAppSettings s;
    ReadAll(source, s);
    CIniProfile target;
    StoreAll(s, target);
    // Equal files mean each key was read into its own field and stored back unchanged.
    EXPECT_EQ(target.Entries(), source.Entries());
    CAppSettings again;
    ReadAll(target, again);
    // A second read of the stored file gives equal settings, so storing loses nothing.
    EXPECT_EQ(again, s);
}

TEST(AppSettings, ValuesTheProgramCannotUseAreMended) {
    // Each number is clamped to what the option pages allow: the text stays
    // visible and nothing divides by zero.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        std::u16string stored;
        std::u16string read;
    } cases[] = {
        {u"TEXT_EDITOR", u"TABSTOP", u"0", u"1"},
        {u"TEXT_EDITOR", u"TABSTOP", u"100000", u"200"},
        {u"TEXT_EDITOR", u"ROW_SPACE", u"-100", u"0"},
        {u"TEXT_EDITOR", u"CHAR_SPACE", u"21", u"20"},
        {u"TEXT_EDITOR", u"TOP_SPACE", u"-2147483648", u"0"},
        {u"TEXT_EDITOR", u"LEFT_SPACE", u"99999999", u"20"},
        {u"TEXT_EDITOR", u"LEFT_SPACE", u"20", u"20"},
        {u"TEXT_EDITOR", u"LINE_LEN", u"3", u"20"},
        {u"TEXT_EDITOR", u"LINE_LEN", u"201", u"200"},
        {u"TEXT_EDITOR", u"BRACKETS_BLINK_TIME", u"-5", u"0"},
        {u"TEXT_EDITOR", u"BRACKETS_BLINK_TIME", u"2147483647", u"5000"},
        {u"TEXT_EDITOR", u"WHEEL_SCROLL_ROW", u"0", u"3"},
        {u"TEXT_EDITOR", u"WHEEL_SCROLL_ROW", u"-2", u"3"},
        {u"TEXT_EDITOR", u"WHEEL_SCROLL_ROW", u"5", u"5"},
        {u"TEXT_EDITOR", u"WHEEL_SCROLL_ROW", u"500", u"120"},
        {u"TEXT_EDITOR", u"INDENT_MODE", u"7", u"2"},
        {u"TEXT_EDITOR", u"BG_COLOR", u"-1", u"16777215"},
        {u"APPLICATION", u"MAX_MRU", u"20", u"16"},
        {u"APPLICATION", u"MAX_MRU", u"-1", u"16"},
        {u"APPLICATION", u"MAX_MRU", u"0", u"0"},
        {u"APPLICATION", u"DEFAULT_KANJI_CODE", u"9", u"1"},
        {u"APPLICATION", u"DEFAULT_KANJI_CODE", u"11", u"11"},
        {u"APPLICATION", u"FILE_OPEN_KANJI_CODE", u"4", u"9"},
        {u"APPLICATION", u"DEFAULT_LINE_TYPE", u"0", u"1"},
        {u"APPLICATION", u"DEFAULT_EDIT_MODE_STR", u"NoSuchMode", u"NONE"},
        {u"APPLICATION", u"DEFAULT_EDIT_MODE_STR", u"C++", u"C++"},
        {u"TEXT_EDITOR", u"LINE_MODE", u"-1", u"0"},
        {u"FONT", u"POINT", u"1", u"60"},
        {u"FONT", u"POINT", u"100000", u"720"},
        {u"FONT", u"WEIGHT", u"-400", u"0"},
        {u"TAB_FONT", u"POINT", u"-90", u"60"},
    };
    // Each case is the only key in its profile. It is read, stored back into the same profile, and
    // the text found there is compared. Some bad values fall back to the default rather than the
    // nearest bound: WHEEL_SCROLL_ROW 0 gives 3, MAX_MRU -1 gives 16 while 0 is kept, and BG_COLOR
    // -1 gives 16777215.
    for (const Case& c : cases) {
        CIniProfile profile;
        profile.WriteString(c.section, c.key, c.stored);
        CAppSettings s;
        ReadAll(profile, s);
        StoreAll(s, profile);
        // Find is dereferenced directly; every key here is one StoreAll writes.
        EXPECT_EQ(*profile.Find(c.section, c.key), c.read) << Narrow(c.key) << "=" << Narrow(c.stored);
    }
}

TEST(AppSettings, TheTabFontFollowsTheEditorFontUnlessItHasItsOwn) {
    CIniProfile profile;
    profile.WriteString(u"FONT", u"FACENAME", u"ＭＳ ゴシック");
    profile.WriteInt(u"FONT", u"POINT", 100);
    CAppSettings s;
    // With no TAB_FONT keys the tab font copies the editor font's face and point.
    ReadFontSettings(profile, s);
    EXPECT_EQ(s.tabFontFaceName, u"ＭＳ ゴシック");
    EXPECT_EQ(s.tabFontPoint, 100);
    profile.WriteString(u"TAB_FONT", u"FACENAME", u"Arial");
    profile.WriteInt(u"TAB_FONT", u"POINT", 90);
    // The same settings object is read again; TAB_FONT keys now present win over FONT for the tab
    // font only.
    ReadFontSettings(profile, s);
    EXPECT_EQ(s.tabFontFaceName, u"Arial");
    EXPECT_EQ(s.tabFontPoint, 90);
    EXPECT_EQ(s.fontFaceName, u"ＭＳ ゴシック");
}

TEST(AppSettings, EachSaveWritesOnlyItsOwnKeys) {
    CAppSettings s;
    CIniProfile exitOnly, fontsOnly, editorOnly;
    StoreExitSettings(s, exitOnly);
    // The exit store writes just these three keys, the state a session ends in.
    EXPECT_EQ(exitOnly.Entries(), (IniMap{{{u"APPLICATION", u"EDIT_MODE"}, u"0"},
                                          {{u"APPLICATION", u"KB_MACRO_DIR"}, u""},
                                          {{u"TEXT_EDITOR", u"LINE_MODE"}, u"0"}}));
    StoreFontSettings(s, fontsOnly);
    for (const auto& entry : fontsOnly.Entries())
        EXPECT_TRUE(entry.first.first == u"FONT" || entry.first.first == u"TAB_FONT") << Narrow(entry.first.second);
    // Six keys: four under FONT and two under TAB_FONT, as in kDefaults.
    EXPECT_EQ(fontsOnly.Entries().size(), 6u);
    StoreEditorSettings(s, editorOnly);
    EXPECT_EQ(editorOnly.Find(u"TEXT_EDITOR", u"LINE_MODE"), nullptr);
    EXPECT_EQ(editorOnly.Find(u"APPLICATION", u"EDIT_MODE"), nullptr);
    EXPECT_EQ(editorOnly.Find(u"FONT", u"POINT"), nullptr);
    // KB_MACRO_DIR is written by both the editor store and the exit store.
    EXPECT_NE(editorOnly.Find(u"APPLICATION", u"KB_MACRO_DIR"), nullptr);
}

TEST(AppSettings, TheWrapModeIsReadByStartUpNotWithTheEditorSettings) {
    CIniProfile profile;
    profile.WriteInt(u"APPLICATION", u"FILE_OPEN_KANJI_CODE", 6);
    profile.WriteInt(u"TEXT_EDITOR", u"LINE_MODE", 2);
    CAppSettings settings;
    ReadEditorSettings(profile, TestEnvironment(), settings);
    EXPECT_EQ(settings.fileOpenKanjiCode, 6);
    // The editor read takes FILE_OPEN_KANJI_CODE but leaves lineMode at 0, although the file holds
    // 2.
    EXPECT_EQ(settings.lineMode, 0);
    ReadStartupSettings(profile, settings);
    EXPECT_EQ(settings.lineMode, 2);
}

TEST(AppSettings, TheEditModeAStartTakesUpAndTheOneExitWrites) {
    // Six built-in modes stand in for a list that could not be read; a list
    // holds 15 modes at most.
    struct Case {
        const char* name;
        int stored, count;
        bool listRead;
        int start, atExit, written;
    } cases[] = {
        {"a mode of the list", 3, 9, true, 3, 3, 3},
        {"changed during the run", 3, 9, true, 3, 5, 5},
        {"beyond a list that was read: the first", 7, 6, true, 0, 0, 0},
        {"beyond the built-in modes of an unread list: kept", 7, 6, false, 0, 0, 7},
        {"kept until another mode is current", 7, 6, false, 0, 2, 2},
        {"in the built-in modes of an unread list", 3, 6, false, 3, 3, 3},
        {"beyond every list: the first", 15, 6, false, 0, 0, 0},
        {"negative: the first", -1, 6, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 15 is the most modes a list holds, so a stored 15 is already out of range. When a list
        // was not read, the start falls back to mode 0, but ExitEditMode writes the stored mode
        // back unless another became current. E.g. stored 7 with six built-in modes starts at 0
        // and writes 7, or writes 2 if mode 2 was chosen during the run.
        const StartupEditMode start = ChooseStartupEditMode(c.stored, c.count, c.listRead, 15);
        EXPECT_EQ(start.mode, c.start);
        EXPECT_EQ(ExitEditMode(c.atExit, start), c.written);
    }
}

}  // namespace
