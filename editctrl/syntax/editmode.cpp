/*
 * Loads the edit-mode list and the per-mode language settings that set up a CStrToken.
 * LoadEditModeList tries languages.txt, then languages_default.txt, then the built-in list.
 * ParseEditModeList splits each line into name, short name, language and patterns, and resolves a
 * language that is not a <tag> against the settings folder. LoadLanguageSettings applies a
 * built-in tag's character sets directly, or reads a key:value file through ApplyLanguageSettings,
 * and loads a keyword file. Failures return false with a message. A failed list load leaves the
 * table empty.
 */
#include "editctrl/syntax/editmode.h"

#include "util/pathutil.h"
#include "util/strutil.h"
#include "editctrl/syntax/syntax_files.h"

#include <string>

namespace {

std::u16string Number(int n) {
    // The decimal digits, and a leading minus, are widened one char at a time.
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::u16string_view TrimLineEnd(std::u16string_view line) {
    // Only trailing CR, LF and spaces go; tabs and leading spaces stay.
    while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n' || line.back() == u' '))
        line.remove_suffix(1);
    return line;
}

// Blank lines and lines starting with // are skipped but still counted for line numbers.
bool IsSkipped(std::u16string_view trimmed) { return trimmed.empty() || StartsWith(trimmed, u"//"); }

bool IsTrue(std::u16string_view value) { return value == u"TRUE"; }

}  // namespace

// ---- edit-mode list ----

const std::vector<EditModeListLine>& BuiltinEditModeList() {
    // These numbers stand as line numbers in messages when no list file exists.
    static const std::vector<EditModeListLine> lines = {
        {1, u"Text,Txt,<text>,*.txt"},
        {2, u"Html,Html,<html>,*.htm;*.html;*.shtml"},
        {3, u"C++,C++,<cpp>,*.cpp;*.c;*.h"},
        {4, u"Java,Java,<java>,*.java"},
        {5, u"Perl,Perl,<perl>,*.cgi;*.pl"},
        {6, u"SQL,SQL,<sql>,*.sql"},
    };
    return lines;
}

bool CEditModeTable::LoadEditModeList(std::u16string_view settingsDir, std::u16string& message) {
    m_entries.clear();
    m_settingsDir.assign(settingsDir);
    std::u16string listPath = JoinPath(settingsDir, u"languages.txt");
    if (!IsExistingFile(listPath)) listPath = JoinPath(settingsDir, u"languages_default.txt");
    // Built-in lines are parsed with an empty name, so their messages leave out the file name.
    if (!IsExistingFile(listPath)) return ParseEditModeList(settingsDir, BuiltinEditModeList(), u"", message);

    TextLines raw;
    if (!ReadTextFileLines(listPath, raw)) {
        message = u"言語設定ファイルが開けません(" + PathForMessage(listPath) + u")";
        return false;
    }
    std::vector<EditModeListLine> lines;
    for (std::size_t i = 0; i < raw.Count(); ++i) {
        std::u16string_view text = TrimLineEnd(raw[i]);
        if (!IsSkipped(text)) lines.push_back({int(i + 1), std::u16string(text)});
    }
    return ParseEditModeList(settingsDir, lines, listPath, message);
}

bool CEditModeTable::ParseEditModeList(std::u16string_view settingsDir, const std::vector<EditModeListLine>& lines,
                                       std::u16string_view listName, std::u16string& message) {
    m_entries.clear();
    m_settingsDir.assign(settingsDir);
    // Only kept lines count toward kMaxModes.
    if (lines.size() > std::size_t(kMaxModes)) {
        message = u"設定可能な編集モードの最大数を超えています";
        if (!listName.empty()) message += u"(" + PathForMessage(listName) + u")";
        return false;
    }
    for (const auto& line : lines) {
        std::u16string_view rest = line.text;
        CEditModeEntry entry;
        // The four fields are read in order at commas, and an empty one makes the line bad. Text
        // after the fourth is not checked.
        std::u16string* fields[] = {&entry.name, &entry.shortName, &entry.language, &entry.patterns};
        bool bad = false;
        for (std::u16string* field : fields) {
            GetCsvField(rest, *field, u',');
            if (field->empty()) bad = true;
        }
        if (bad) {
            m_entries.clear();
            // The line of which file: the user mends languages.txt or its default.
            if (listName.empty())
                message = u"言語設定ファイルの書式が不正です(行：" + Number(line.number) + u")";
            else
                message = u"言語設定ファイルの書式が不正です\n(ファイル名：" + PathForMessage(listName) + u", 行：" +
                          Number(line.number) + u")";
            return false;
        }
        // The field is non-empty here, so [0] exists. A value not starting with '<' is a file path
        // under settingsDir.
        if (entry.language[0] != u'<') entry.language = JoinPath(settingsDir, entry.language);
        entry.settingsDir.assign(settingsDir);
        m_entries.push_back(std::move(entry));
    }
    // This is reached only when no lines were kept, such as a file of comments alone.
    if (m_entries.empty()) {
        message = u"言語設定ファイルに設定がありません(" + PathForMessage(listName) + u")";
        return false;
    }
    return true;
}

int CEditModeTable::FindEditMode(std::u16string_view name) const {
    // txt and cpp are aliases for text and c++, and all names compare case-insensitively.
    if (EqualsNoCase(name, u"txt")) name = u"text";
    else if (EqualsNoCase(name, u"cpp")) name = u"c++";
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (EqualsNoCase(m_entries[i].name, name)) return int(i);
    return -1;
}

std::u16string CEditModeTable::MakeEditModeMenuText(int index) const {
    if (m_entries.empty()) return {};
    // An index out of range falls back to the first mode.
    if (index < 0 || index >= Count()) index = 0;
    return u"編集モードを" + m_entries[std::size_t(index)].name + u"にする";
}

int CEditModeTable::MakeEditModeFileFilter(std::u16string& filter) const {
    // Each pair is a description then patterns, each followed by a NUL.
    auto pair = [&filter](std::u16string_view description, std::u16string_view patterns) {
        filter.append(description);
        filter += u'\0';
        filter.append(patterns);
        filter += u'\0';
    };
    pair(u"すべてのファイル (*.*)", u"*.*");
    for (const auto& e : m_entries) pair(e.name + u"ファイル(" + e.patterns + u")", e.patterns);
    // This counts the all-files pair plus one pair per mode.
    return 1 + Count();
}

// ---- languages ----

void LoadBuiltinLanguage(std::u16string_view tag, std::u16string_view settingsDir, CStrToken& token) {
    static constexpr char16_t kCodeBreaks[] = u" ,.:;(){}[]'\"=><-|&*+-/%!^";
    static constexpr char16_t kCodeOperators[] = u"=!&|^~*/+-%<>;:.,(){}[]";
    const char16_t* keywordFile = nullptr;
    // An unknown tag sets nothing and loads no keyword file.
    if (tag == u"<text>") {
        token.SetKeywordNocase(true);
        token.SetBreakChars(kCodeBreaks);
        token.SetBracketChars(u"]>)}");
        keywordFile = u"text.txt";
    } else if (tag == u"<cpp>" || tag == u"<java>") {
        token.SetKeywordNocase(false);
        token.SetBreakChars(kCodeBreaks);
        token.SetOperatorChars(kCodeOperators);
        token.SetOpenComment(u"/*");
        token.SetCloseComment(u"*/");
        token.AddRowComment(u"//");
        token.SetQuoteChars(u"\"'");
        token.SetEscapeChar(u'\\');
        if (tag == u"<cpp>") {
            token.SetBracketChars(u")}]");
            keywordFile = u"cpp.txt";
        } else {
            token.SetBracketChars(u")}");
            keywordFile = u"java.txt";
        }
    } else if (tag == u"<sql>") {
        token.SetKeywordNocase(true);
        token.SetBreakChars(u" ,;'\".%()=><");
        token.SetOperatorChars(u"=!*/+-%;.,(){}:");
        token.SetOpenComment(u"/*");
        token.SetCloseComment(u"*/");
        token.AddRowComment(u"--");
        token.SetQuoteChars(u"'");
        token.SetBracketChars(u")");
        keywordFile = u"sql.txt";
    } else if (tag == u"<perl>") {
        token.SetKeywordNocase(false);
        token.SetBreakChars(u" ,.:;(){}[]'\"=><-&|*+-/%");
        token.SetOperatorChars(kCodeOperators);
        token.AddRowComment(u"#");
        token.SetQuoteChars(u"\"'");
        token.SetBracketChars(u")}");
        token.SetEscapeChar(u'\\');
        token.SetLanguageKeywordChars(u"$%@");
        keywordFile = u"perl.txt";
    } else if (tag == u"<html>") {
        token.SetKeywordNocase(true);
        token.SetBreakChars(u" ,.:;(){}[]\"=></");
        token.SetOperatorChars(u"=/<>");
        token.SetOpenComment(u"<!--");
        token.SetCloseComment(u"-->");
        token.SetQuoteChars(u"\"");
        token.SetBracketChars(u">)}");
        token.SetTagLanguageMode(true);
        keywordFile = u"html.txt";
    }
    if (keywordFile) {
        std::u16string ignored;  // a built-in language works without its keywords
        token.initDefaultKeyword(JoinPath(settingsDir, keywordFile), ignored);
    }
}

bool LoadLanguageSettings(CEditModeEntry& entry, CStrToken& token, std::u16string& message) {
    token.Reset();
    // A tag begins with '<'; anything else is read as a settings file.
    if (StartsWith(entry.language, u"<")) {
        LoadBuiltinLanguage(entry.language, entry.settingsDir, token);
        return true;
    }
    TextLines lines;
    if (!ReadTextFileLines(entry.language, lines)) {
        message = u"言語設定ファイルが開けません(" + PathForMessage(entry.language) + u")";
        return false;
    }
    return ApplyLanguageSettings(entry, token, lines, entry.language, message);
}

bool ApplyLanguageSettings(CEditModeEntry& entry, CStrToken& token, const TextLines& lines,
                           std::u16string_view fileName, std::u16string& message) {
    token.Reset();
    std::u16string keywordFile;
    std::u16string key;
    for (std::size_t n = 0; n < lines.Count(); ++n) {
        std::u16string_view line = TrimLineEnd(lines[n]);
        if (IsSkipped(line)) continue;
        std::u16string_view value = line;
        // value keeps the text after the first ':'. A line without one gets an empty key and fails
        // as unknown.
        if (!GetCsvField(value, key, u':')) key.clear();  // no ':' is as bad as an unknown key
        if (key == u"KeywordNocase") {
            token.SetKeywordNocase(IsTrue(value));
        } else if (key == u"KeywordFile") {
            // An empty value drops the keyword file, and a later KeywordFile line overrides an
            // earlier one.
            keywordFile = value.empty() ? std::u16string() : JoinPath(entry.settingsDir, value);
        } else if (key == u"OpenComment") {
            if (!value.empty()) token.SetOpenComment(value);
        } else if (key == u"CloseComment") {
            if (!value.empty()) token.SetCloseComment(value);
        } else if (key == u"RowComment") {
            // Each RowComment line adds one more marker, passed even when empty.
            token.AddRowComment(value);
        } else if (key == u"BreakChars") {
            token.SetBreakChars(value);
        } else if (key == u"OperatorChars") {
            token.SetOperatorChars(value);
        } else if (key == u"BracketChars") {
            token.SetBracketChars(value);
        } else if (key == u"QuoteChars") {
            token.SetQuoteChars(value);
        } else if (key == u"EscapeChar") {
            if (!value.empty()) token.SetEscapeChar(value[0]);
        } else if (key == u"LanguageKeywordChars") {
            token.SetLanguageKeywordChars(value);
        } else if (key == u"CStyleIndent") {
            // This is stored on the entry, not on the token.
            entry.cStyleIndent = IsTrue(value) ? 1 : 0;
        } else if (key == u"TagLanguageMode") {
            token.SetTagLanguageMode(IsTrue(value));
        } else {
            // An unknown key stops the load at its 1-based line, and later lines are not applied.
            message = u"言語設定ファイルの書式が不正です\n(ファイル名：" + PathForMessage(fileName) + u", 行：" +
                      Number(int(n + 1)) + u")";
            return false;
        }
    }
    std::u16string ignored;
    // Keywords are loaded after every line has been applied, and a non-zero return is a failure.
    if (token.initDefaultKeyword(keywordFile, ignored) != 0) {
        message = u"キーワード設定ファイルが開けません(ファイル名：" + PathForMessage(keywordFile) + u")";
        return false;
    }
    return true;
}
