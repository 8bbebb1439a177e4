/*
 * Keeps the settings record and the INI profile in step through one table of rows, each naming a
 * section and key, the record field it fills (through a member pointer to a number, colour or
 * text), the group that reads it and the save flags that write it. Reading a group walks the
 * table, takes each of its keys from the profile with the matching field of a defaults record as
 * the fallback, and then clamps the whole record. Storing walks the same table and writes every
 * row whose flags match, and the Save functions then write the profile out. Some defaults come
 * from the environment, and small helpers settle the start-up edit mode and the folder paths.
 */
#include "app/profile/app_settings.h"

#include "app/profile/ini_profile.h"
#include "app/profile/setting_ranges.h"

namespace {

// Who reads a value, and who writes it.
enum class ReadBy { Editor, Startup, Font };
// Bit flags, so one row can belong to several saves: KB_MACRO_DIR is written both when the editor
// options are saved and at exit.
enum WrittenBy : unsigned { kEditorSave = 1, kExitSave = 2, kFontSave = 4 };

// The Int, Colour and Text helpers each set exactly one of the three member pointers. The loops
// test number, then colour, and treat any other row as text.
struct SettingRow {
    const char16_t* section;
    const char16_t* key;
    ReadBy readBy;
    unsigned writtenBy;
    int CAppSettings::*number = nullptr;
    uint32_t CAppSettings::*colour = nullptr;
    std::u16string CAppSettings::*text = nullptr;
};

constexpr const char16_t* kEditor = u"TEXT_EDITOR";
constexpr const char16_t* kApp = u"APPLICATION";
constexpr const char16_t* kFileTab = u"FILETAB";

// Without the last two arguments, a row is read with the editor options and written when they are
// saved.
SettingRow Int(const char16_t* section, const char16_t* key, int CAppSettings::*field, ReadBy r = ReadBy::Editor,
               unsigned w = kEditorSave) {
    return SettingRow{section, key, r, w, field, nullptr, nullptr};
}
SettingRow Colour(const char16_t* section, const char16_t* key, uint32_t CAppSettings::*field) {
    return SettingRow{section, key, ReadBy::Editor, kEditorSave, nullptr, field, nullptr};
}
SettingRow Text(const char16_t* section, const char16_t* key, std::u16string CAppSettings::*field,
                ReadBy r = ReadBy::Editor, unsigned w = kEditorSave) {
    return SettingRow{section, key, r, w, nullptr, nullptr, field};
}

using S = CAppSettings;

// In the order the editor reads them at start-up; the tab font comes after
// the editor font, whose values are its defaults.
const SettingRow kRows[] = {
    Int(kEditor, u"TABSTOP", &S::tabStop),
    Int(kEditor, u"ROW_SPACE", &S::rowSpace),
    Int(kEditor, u"CHAR_SPACE", &S::charSpace),
    Int(kEditor, u"TOP_SPACE", &S::topSpace),
    Int(kEditor, u"LEFT_SPACE", &S::leftSpace),
    Int(kEditor, u"SHOW_LINE_FEED", &S::showLineFeed),
    Int(kEditor, u"SHOW_LINE_END", &S::showLineEnd),
    Int(kEditor, u"SHOW_TAB", &S::showTab),
    Int(kEditor, u"SHOW_ROW_NUM", &S::showRowNum),
    Int(kEditor, u"SHOW_COL_NUM", &S::showColNum),
    Int(kEditor, u"SHOW_SPACE", &S::showSpace),
    Int(kEditor, u"SHOW_2BYTE_SPACE", &S::show2ByteSpace),
    Int(kEditor, u"SHOW_ROW_LINE", &S::showRowLine),
    Int(kEditor, u"SHOW_RULED_LINE", &S::showRuledLine),
    Int(kEditor, u"SHOW_EDIT_ROW", &S::showEditRow),
    Int(kEditor, u"SHOW_BRACKETS_BOLD", &S::showBracketsBold),
    Int(kEditor, u"BRACKETS_BLINK_TIME", &S::bracketsBlinkTime),
    Int(kEditor, u"LINE_LEN", &S::lineLen),
    Colour(kEditor, u"TEXT_COLOR", &S::textColor),
    Colour(kEditor, u"KEYWORD_COLOR", &S::keywordColor),
    Colour(kEditor, u"COMMENT_COLOR", &S::commentColor),
    Colour(kEditor, u"BG_COLOR", &S::bgColor),
    Colour(kEditor, u"PEN_COLOR", &S::penColor),
    Colour(kEditor, u"QUOTE_COLOR", &S::quoteColor),
    Colour(kEditor, u"SRARCH_COLOR", &S::searchColor),  // spelled so in existing files
    Colour(kEditor, u"SELECTED_COLOR", &S::selectedColor),
    Colour(kEditor, u"RULER_COLOR", &S::rulerColor),
    Colour(kEditor, u"OPERATOR_COLOR", &S::operatorColor),
    Colour(kEditor, u"KEYWORD2_COLOR", &S::keyword2Color),
    Colour(kEditor, u"IME_CARET_COLOR", &S::imeCaretColor),
    Colour(kEditor, u"RULED_LINE_COLOR", &S::ruledLineColor),
    Int(kEditor, u"INDENT_MODE", &S::indentMode),
    Int(kEditor, u"TAB_AS_SPACE", &S::tabAsSpace),
    Int(kEditor, u"CLICKABLE_URL", &S::clickableUrl),
    Int(kEditor, u"DRAG_DROP_EDIT", &S::dragDropEdit),
    Int(kEditor, u"TEXT_DROP_EDIT", &S::textDropEdit),
    Int(kEditor, u"MOUSE_SELECT_COPY", &S::mouseSelectCopy),
    Int(kEditor, u"ROW_COPY_AT_NO_SEL", &S::rowCopyAtNoSel),
    Int(kEditor, u"CLEAR_AFTER_COPY", &S::clearAfterCopy),
    Int(kEditor, u"WHEEL_SCROLL_ROW", &S::wheelScrollRow),
    Int(kEditor, u"USE_KEYWORD_WINDOW", &S::useKeywordWindow),
    Int(kEditor, u"ENABLE_WORD_WRAP", &S::enableWordWrap),
    Int(kEditor, u"ENABLE_CONFINEMENT", &S::enableConfinement),
    Text(kEditor, u"FIRST_CONFINEMENT_STR", &S::firstConfinementStr),
    Text(kEditor, u"LAST_CONFINEMENT_STR", &S::lastConfinementStr),
    Int(kApp, u"BOOT_ON_IME", &S::bootOnIme),
    Int(kApp, u"SAVE_MODIFIED", &S::saveModified),
    Text(kApp, u"INITIAL_DIR", &S::initialDir),
    Text(kApp, u"KB_MACRO_DIR", &S::kbMacroDir, ReadBy::Editor, kEditorSave | kExitSave),
    Int(kApp, u"WINDOW_TITLE_IS_PATH_NAME", &S::windowTitleIsPathName),
    Int(kApp, u"SEARCH_LOOP_MSG", &S::searchLoopMsg),
    Int(kApp, u"SEARCH_DLG_CLOSE_AT_FOUND", &S::searchDlgCloseAtFound),
    Int(kApp, u"ENABLE_TAG_JUMP", &S::enableTagJump),
    Int(kApp, u"MAX_MRU", &S::maxMru),
    Text(kApp, u"BROWSER_FIREFOX", &S::browserFirefox),
    Text(kApp, u"BROWSER_NS", &S::browserNs),
    Text(kApp, u"BROWSER_IE", &S::browserIe),
    Int(kApp, u"DEFAULT_KANJI_CODE", &S::defaultKanjiCode),
    Int(kApp, u"DEFAULT_LINE_TYPE", &S::defaultLineType),
    Text(kApp, u"DEFAULT_EDIT_MODE_STR", &S::defaultEditModeStr),
    Int(kApp, u"FILE_OPEN_KANJI_CODE", &S::fileOpenKanjiCode),
    Int(kApp, u"TAB_TITLE_IS_PATH_NAME", &S::tabTitleIsPathName),
    Int(kApp, u"TAB_CLOSE_AT_MCLICK", &S::tabCloseAtMClick),
    Int(kApp, u"TAB_DRAG_MOVE", &S::tabDragMove),
    Int(kApp, u"TAB_CREATE_AT_DBLCLICK", &S::tabCreateAtDblClick),
    Int(kApp, u"CLOSE_BTN_ON_TAB", &S::closeBtnOnTab),
    Int(kApp, u"SHOW_TAB_TOOLTIP", &S::showTabTooltip),
    Text(kApp, u"FILE_LIST_FILTER", &S::fileListFilter),
    Int(kApp, u"DISABLE_DOUBLE_BOOT", &S::disableDoubleBoot),
    Int(kApp, u"HIDE_TAB_BAR_AT_ONE", &S::hideTabBarAtOne),
    Int(kApp, u"TAB_MULTI_ROW", &S::tabMultiRow),
    Colour(kFileTab, u"TEXT_COLOR", &S::fileTabTextColor),
    Colour(kFileTab, u"ACTIVE_BK_COLOR", &S::fileTabActiveBkColor),
    Colour(kFileTab, u"NO_ACTIVE_BK_COLOR", &S::fileTabNoActiveBkColor),
    Colour(kFileTab, u"BTN_COLOR", &S::fileTabBtnColor),
    Int(u"SULKI", u"SEARCH_DIR_AS_CURRENT_DIR", &S::searchDirAsCurrentDir),
    Int(kEditor, u"LINE_MODE", &S::lineMode, ReadBy::Startup, kExitSave),
    Int(kApp, u"EDIT_MODE", &S::editMode, ReadBy::Startup, kExitSave),
    Text(u"FONT", u"FACENAME", &S::fontFaceName, ReadBy::Font, kFontSave),
    Int(u"FONT", u"POINT", &S::fontPoint, ReadBy::Font, kFontSave),
    Int(u"FONT", u"WEIGHT", &S::fontWeight, ReadBy::Font, kFontSave),
    Int(u"FONT", u"ITALIC", &S::fontItalic, ReadBy::Font, kFontSave),
    Text(u"TAB_FONT", u"FACENAME", &S::tabFontFaceName, ReadBy::Font, kFontSave),
    Int(u"TAB_FONT", u"POINT", &S::tabFontPoint, ReadBy::Font, kFontSave),
};

// Only rows of the given group are touched. A key missing from the profile gives that field's
// value in defaults, not the value already in settings. Each row reads on its own, so the order
// within a group does not change the result.
void ReadRows(const CIniProfile& profile, ReadBy group, const CAppSettings& defaults, CAppSettings& settings) {
    for (const SettingRow& row : kRows) {
        if (row.readBy != group) continue;
        if (row.number) {
            settings.*row.number = profile.GetInt(row.section, row.key, defaults.*row.number);
        } else if (row.colour) {
            // The profile holds colours as int. The two casts carry the 32 bits through the int
            // and back.
            settings.*row.colour =
                static_cast<uint32_t>(profile.GetInt(row.section, row.key, static_cast<int>(defaults.*row.colour)));
        } else {
            settings.*row.text = profile.GetString(row.section, row.key, defaults.*row.text);
        }
    }
}

// A row is written when its writtenBy shares any bit with writer, whatever group reads it.
void StoreRows(const CAppSettings& settings, unsigned writer, CIniProfile& profile) {
    for (const SettingRow& row : kRows) {
        if (!(row.writtenBy & writer)) continue;
        if (row.number) {
            profile.WriteInt(row.section, row.key, settings.*row.number);
        } else if (row.colour) {
            profile.WriteInt(row.section, row.key, static_cast<int>(settings.*row.colour));
        } else {
            profile.WriteString(row.section, row.key, settings.*row.text);
        }
    }
}

// Scales each of the three low bytes by percent/100 with truncation, and leaves the top byte zero.
// Example: 0x00F0F0F0 at 85 gives 240*85/100 = 204 = 0xCC per channel, so 0x00CCCCCC.
uint32_t ScaleChannels(uint32_t colour, unsigned percent) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * percent / 100) << shift;
    return out;
}

}  // namespace

// Starts from the record's own defaults and replaces only the values that depend on the system:
// caret blink time, window text colour and button face. The inactive tab background is the button
// face darkened to 85%.
CAppSettings DefaultSettings(const SettingsEnvironment& env) {
    CAppSettings s;
    s.bracketsBlinkTime = env.caretBlinkTime;
    s.fileTabTextColor = env.windowTextColor;
    s.fileTabActiveBkColor = env.buttonFaceColor;
    s.fileTabNoActiveBkColor = ScaleChannels(env.buttonFaceColor, 85);
    s.fileTabBtnColor = env.buttonFaceColor;
    return s;
}

// After clamping, a default edit mode name that the environment's check rejects becomes "NONE".
// With no check supplied, the name is kept as read.
void ReadEditorSettings(const CIniProfile& profile, const SettingsEnvironment& env, CAppSettings& settings) {
    ReadRows(profile, ReadBy::Editor, DefaultSettings(env), settings);
    ClampSettings(settings);
    if (env.isEditModeName && !env.isEditModeName(settings.defaultEditModeStr)) settings.defaultEditModeStr = u"NONE";
    // The options show the folder these stand for, not a blank field.
    for (std::u16string* dir : {&settings.initialDir, &settings.kbMacroDir})
        if (dir->empty()) *dir = WithTrailingBackslash(env.programDir);
}

// Reads only the line mode and the edit mode. Their fallbacks are the record's built-in defaults,
// not the environment's.
void ReadStartupSettings(const CIniProfile& profile, CAppSettings& settings) {
    ReadRows(profile, ReadBy::Startup, CAppSettings(), settings);
    ClampSettings(settings);
}

// A stored index that fits the current mode list becomes the start mode. When the list was not
// read and the index still fits within maxModes, it goes to kept instead, so it is not lost.
// Example: stored 5, modeCount 3, listRead false, maxModes 10 leaves mode as constructed and sets
// kept to 5. An index fitting neither leaves start as constructed.
StartupEditMode ChooseStartupEditMode(int stored, int modeCount, bool listRead, int maxModes) {
    StartupEditMode start;
    if (stored >= 0 && stored < modeCount) start.mode = stored;
    else if (!listRead && stored >= 0 && stored < maxModes) start.kept = stored;
    return start;
}

// While a kept index exists and the user is still on the mode chosen at start-up, exit writes the
// kept index back. Example: kept 5, current equal to start.mode, gives 5. Any other current mode
// is written as is.
int ExitEditMode(int current, const StartupEditMode& start) {
    return start.kept >= 0 && current == start.mode ? start.kept : current;
}

// The tab font falls back to the editor font. FONT's face and point are read first and copied into
// the tab defaults, so a profile without a TAB_FONT section gives the tabs the editor's face and
// point.
void ReadFontSettings(const CIniProfile& profile, CAppSettings& settings) {
    CAppSettings defaults;
    defaults.fontFaceName = profile.GetString(u"FONT", u"FACENAME", defaults.fontFaceName);
    defaults.fontPoint = profile.GetInt(u"FONT", u"POINT", defaults.fontPoint);
    defaults.tabFontFaceName = defaults.fontFaceName;
    defaults.tabFontPoint = defaults.fontPoint;
    ReadRows(profile, ReadBy::Font, defaults, settings);
    ClampSettings(settings);
}

void StoreEditorSettings(const CAppSettings& settings, CIniProfile& profile) {
    StoreRows(settings, kEditorSave, profile);
}

void StoreFontSettings(const CAppSettings& settings, CIniProfile& profile) { StoreRows(settings, kFontSave, profile); }

void StoreExitSettings(const CAppSettings& settings, CIniProfile& profile) { StoreRows(settings, kExitSave, profile); }

// The store itself cannot fail; the result is that of writing the profile out.
bool SaveEditorSettings(const CAppSettings& settings, CIniProfile& profile) {
    StoreEditorSettings(settings, profile);
    return profile.Save();
}

bool SaveFontSettings(const CAppSettings& settings, CIniProfile& profile) {
    StoreFontSettings(settings, profile);
    return profile.Save();
}

bool SaveExitSettings(const CAppSettings& settings, CIniProfile& profile) {
    StoreExitSettings(settings, profile);
    return profile.Save();
}

// An empty settings folder stands for the program's folder.
std::u16string ResolveSettingsDir(const std::u16string& dir, const std::u16string& programDir) {
    return dir.empty() ? programDir : dir;
}

// Appends a backslash unless the path is empty or already ends in either separator. Example:
// "C:\\app" becomes "C:\\app\\", and "" stays "".
std::u16string WithTrailingBackslash(std::u16string dir) {
    if (!dir.empty() && dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
    return dir;
}
