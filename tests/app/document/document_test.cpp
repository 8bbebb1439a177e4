// The document against real files: open, save (bytes compared), reload in
// another encoding, close with its questions answered through the seams,
// titles and the modified mark.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/doc_copydata.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "editctrl/edit_disp_gdi.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/bytestream.h"
#include "textengine/file_replace.h"
#include "tests/support/test_files.h"
#include "util/pathutil.h"

namespace {

std::string ToUtf8(const std::wstring& s) { return Utf16ToUtf8(ToU16(s)); }

// Records its macro events and status texts.
class TestDoc : public CPavinDoc {
public:
    using CPavinDoc::CPavinDoc;
    std::vector<std::string> events;
    std::vector<std::wstring> status;

protected:
    void FireEvent(const char* name) override { events.push_back(name); }
    void ShowStatusMessage(const std::wstring& text) override { status.push_back(text); }
};

struct Box {
    std::wstring caption, text;
    UINT type;
};

class Document : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back({r.caption, r.text, r.type});
            if (answers.empty()) return IDCANCEL;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        SetFileDialogHandler([this](FileDialogRequest& r) {
            dialogs.push_back(r.path);
            if (saveAsPath.empty()) return false;
            r.path = saveAsPath;
            return true;
        });
        root = wtest::MakeTempFolder(L"doc test ");
        doc = new TestDoc(context);
        ASSERT_TRUE(doc->OnNewDocument());
    }
    void TearDown() override {
        delete doc;
        SetMessageBoxHandler(nullptr);
        SetFileDialogHandler(nullptr);
        wtest::RemoveFolder(root);
    }
    std::wstring Write(const std::wstring& name, const std::string& bytes) {
        return wtest::WriteFileIn(root, name, bytes);
    }
    std::u16string Text() {
        CEditData& d = doc->Current().data;
        std::u16string t;
        for (int i = 0; i < d.GetLineCount(); ++i) {
            if (i) t += u'|';
            t += d.GetLineText(i);
        }
        return t;
    }
    void Type(const char16_t* s) {
        doc->Current().data.InsertText(s, 1);
        doc->UpdateTitle();
    }
    // A file of 1.2 MB with a second name, open, with text typed at its
    // start: a save writes it in place (Wine makes no hard link in a folder
    // deeper than MAX_PATH: the paths here are short).
    struct LinkedFile {
        std::wstring path, other;
        std::string oldBytes, typedBytes;
    };
    LinkedFile OpenLinkedFileAndType() {
        LinkedFile f;
        std::u16string typed;
        for (int i = 0; i < 120000; ++i) f.oldBytes += "old line\r\n";
        for (int i = 0; i < 1000; ++i) f.typedBytes += "new line\r\n", typed += u"new line\r\n";
        // Not a whole number of old lines: the old text moved by it differs.
        f.typedBytes += "odd ", typed += u"odd ";
        f.path = wtest::WriteFileIn(root, L"linked.txt", f.oldBytes);
        f.other = root + L"\\other.txt";
        EXPECT_TRUE(CreateHardLinkW(f.other.c_str(), f.path.c_str(), nullptr));
        EXPECT_TRUE(doc->OnOpenDocument(f.path.c_str()));
        doc->Current().data.SetCaretPos(0, 0);
        Type(typed.c_str());
        return f;
    }
    std::vector<std::wstring> Paths() {
        std::vector<std::wstring> out;
        for (const auto& r : doc->Files().Records()) out.push_back(ToWide(r->path));
        return out;
    }

    CAppContext context;
    TestDoc* doc = nullptr;
    std::vector<Box> boxes;
    std::vector<int> answers;
    std::vector<std::wstring> dialogs;
    std::wstring saveAsPath;
    std::wstring root;
};

// "aあ", then "b", in every encoding and line end.
struct Encoded {
    KanjiCode code;
    const char* name;
    std::string sig, a, b;
};
const Encoded kEncodings[] = {
    {KanjiCode::SJIS, "sjis", "", std::string("a\x82\xa0"), "b"},
    {KanjiCode::EUC, "euc", "", std::string("a\xa4\xa2"), "b"},
    {KanjiCode::JIS, "jis", "", std::string("a\x1b$B$\"\x1b(J"), "b"},  // back to JIS-Roman
    {KanjiCode::Unicode, "utf16le-sig", "\xff\xfe", std::string("a\0\x42\x30", 4), std::string("b\0", 2)},
    {KanjiCode::UTF8, "utf8-sig", "\xef\xbb\xbf", "a\xe3\x81\x82", "b"},
    {KanjiCode::UnicodeNoSig, "utf16le", "", std::string("a\0\x42\x30", 4), std::string("b\0", 2)},
    {KanjiCode::UTF8NoSig, "utf8", "", "a\xe3\x81\x82", "b"},
    {KanjiCode::UTF16BE, "utf16be-sig", "\xfe\xff", std::string("\0a\x30\x42", 4), std::string("\0b", 2)},
    {KanjiCode::UTF16BENoSig, "utf16be", "", std::string("\0a\x30\x42", 4), std::string("\0b", 2)},
};

std::string LineEndBytes(const Encoded& e, int lineEnd) {
    const std::string ends[] = {"\r\n", "\n", "\r"};
    std::string out;
    for (char c : ends[lineEnd - 1]) {
        if (IsUnicodeCode(e.code) && !IsBigEndianCode(e.code)) out += std::string{c, '\0'};
        else if (IsBigEndianCode(e.code)) out += std::string{'\0', c};
        else out += c;
    }
    return out;
}

std::string FileBytes(const Encoded& e, int lineEnd) { return e.sig + e.a + LineEndBytes(e, lineEnd) + e.b; }

TEST_F(Document, OpensAndSavesEveryEncodingAndLineEndByteForByte) {
    for (const auto& e : kEncodings) {
        for (LineEndType lineEnd : kLineEndTypes) {
            const int number = LineEndTypeNumber(lineEnd);
            const std::string bytes = FileBytes(e, number);
            const std::wstring path = Write(L"in.txt", bytes);
            context.openKanjiCode = e.code;
            ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << e.name;
            EXPECT_EQ(Text(), u"aあ|b") << e.name << number;
            EXPECT_EQ(doc->Current().kanjiCode, e.code);
            EXPECT_EQ(doc->Current().lineEnd, lineEnd) << e.name;
            // Saved unchanged over what another program wrote meanwhile (the
            // question answered Yes): the same bytes; then in every other form.
            Write(L"in.txt", "x");
            answers = {IDYES};
            ASSERT_TRUE(doc->OnFileSave()) << e.name;
            EXPECT_EQ(wtest::ReadBytes(path), bytes) << e.name << number;
            for (const auto& to : kEncodings) {
                const int toEnd = 1 + (number + KanjiCodeNumber(to.code)) % 3;
                doc->Current().kanjiCode = to.code;
                doc->Current().lineEnd = *LineEndTypeFromNumber(toEnd);
                ASSERT_TRUE(doc->OnFileSave());
                EXPECT_EQ(wtest::ReadBytes(path), FileBytes(to, toEnd)) << e.name << " to " << to.name << toEnd;
            }
            ASSERT_TRUE(doc->CloseCurrentFile());
        }
    }
    for (const Box& box : boxes) EXPECT_NE(box.text.find(L"他のプログラムで変更されています"), std::wstring::npos);
    EXPECT_EQ(boxes.size(), std::size(kEncodings) * 3);
}

TEST_F(Document, DetectionOpensWithTheDefaultForPlainAscii) {
    context.settings.defaultKanjiCode = 2;
    context.openKanjiCode = KanjiCode::Detect;
    const std::wstring sjis = Write(L"sjis.txt", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42\r\n");
    ASSERT_TRUE(doc->OnOpenDocument(sjis.c_str()));
    EXPECT_EQ(Text(), u"日本語の文章です。|");
    EXPECT_EQ(doc->Current().kanjiCode, KanjiCode::SJIS);
    const std::wstring ascii = Write(L"ascii.txt", "plain\n");
    ASSERT_TRUE(doc->OnOpenDocument(ascii.c_str()));
    EXPECT_EQ(doc->Current().kanjiCode, KanjiCode::EUC);
    EXPECT_EQ(context.formatStatusText, L"EUC, LF(\\n)");

    // A document of another context reads with that context's settings and
    // shows its status there; this one's stays.
    CAppContext otherContext;
    otherContext.settings.defaultKanjiCode = 1;
    otherContext.settings.windowTitleIsPathName = 0;
    TestDoc other(otherContext);
    ASSERT_TRUE(other.OnNewDocument());
    ASSERT_TRUE(other.OnOpenDocument(ascii.c_str()));
    EXPECT_EQ(other.Current().kanjiCode, KanjiCode::SJIS);
    EXPECT_EQ(otherContext.formatStatusText, L"SJIS, LF(\\n)");
    EXPECT_EQ(std::wstring(other.GetTitle()), L"ascii.txt");
    EXPECT_EQ(context.formatStatusText, L"EUC, LF(\\n)");
    EXPECT_EQ(std::wstring(doc->GetTitle()), ascii);
}

TEST_F(Document, OpeningReplacesOnlyAnUntouchedUntitledFile) {
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"-", L"無題"}));
    EXPECT_TRUE(doc->Current().newFile);
    const std::wstring a = Write(L"a.txt", "A"), b = Write(L"b.txt", "B");
    ASSERT_TRUE(doc->OnOpenDocument(a.c_str()));
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"-", a}));
    ASSERT_TRUE(doc->OnOpenDocument(b.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(a.c_str()));  // already open: activated
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"-", a, b}));
    EXPECT_EQ(doc->GetCurrentPath(), a);

    // A typed-into untitled file stays.
    TestDoc* other = new TestDoc(context);
    ASSERT_TRUE(other->OnNewDocument());
    other->Current().data.InsertText(u"x", 1);
    ASSERT_TRUE(other->OnOpenDocument(a.c_str()));
    EXPECT_EQ(other->Files().Count(), 3);
    delete other;
}

// Each text keeps the attributes of a screenful of lines; the hidden head
// that stands in when no file is open takes no typing.
TEST_F(Document, EachFileCachesAScreenOfLineAttributesAndTheHiddenHeadIsReadOnly) {
    const std::wstring a = Write(L"a.txt", "A");
    ASSERT_TRUE(doc->OnOpenDocument(a.c_str()));
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_EQ(doc->Files().Count(), 3);
    for (const auto& record : doc->Files().Records()) {
        CDocFile& file = static_cast<CDocFile&>(*record);
        const bool head = record->id == 0;
        EXPECT_EQ(file.editor.Model().IsReadOnly(), head) << record->id;
        if (!head) {
            EXPECT_EQ(CEditDispGdi::Of(file.data).AttrCache().GetSlotCount(), 128) << record->id;
        }
    }
}

TEST_F(Document, AFileThatCannotBeReadSaysWhyAndLeavesNoRecord) {
    const std::wstring locked = Write(L"locked.txt", "secret");
    HANDLE h = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Larger than any text this build can hold; made by extending an empty
    // file, which costs no disk here.
    const std::wstring huge = root + L"\\huge.txt";
    HANDLE big = CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 9LL << 30;
    SetFilePointerEx(big, size, nullptr, FILE_BEGIN);
    SetEndOfFile(big);
    CloseHandle(big);
    const struct {
        const char* what;
        std::wstring path;
        const wchar_t* reason;
    } cases[] = {
        {"in use by another program", locked, L"アクセスが拒否されました。"},
        {"folder", root, L"フォルダです。"},
        {"device", L"Z:\\dev\\null", L"通常のファイルではありません。"},
        {"too large", huge, L"ファイルが大きすぎます。"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_FALSE(doc->OnOpenDocument(c.path.c_str())) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, L"ドキュメントを開くことに失敗しました。\n" + c.path + L"\n" + c.reason) << c.what;
        EXPECT_EQ(doc->Files().FindByPath(ToU16(c.path)), -1) << c.what;
    }
    CloseHandle(h);
    DeleteFileW(huge.c_str());
    EXPECT_EQ(doc->Files().Count(), 1);  // the untitled file gave way; only the head is left

    // Reading again a file removed meanwhile: not found, the text stays.
    const std::wstring gone = Write(L"gone.txt", "text");
    ASSERT_TRUE(doc->OnOpenDocument(gone.c_str()));
    DeleteFileW(gone.c_str());
    boxes.clear();
    EXPECT_FALSE(doc->ReloadWithCharset(std::nullopt));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"ドキュメントを開くことに失敗しました。\n" + gone + L"\nファイルまたはフォルダが見つかりません。");
    EXPECT_EQ(Text(), u"text");

    // A missing file opens as a new, empty file of that name.
    const std::wstring fresh = root + L"\\new.txt";
    ASSERT_TRUE(doc->OnOpenDocument(fresh.c_str()));
    EXPECT_EQ(doc->GetCurrentPath(), fresh);
    EXPECT_EQ(Text(), u"");
}

TEST_F(Document, ReloadReadsAgainInAnotherEncodingKeepingTheCaret) {
    context.openKanjiCode = KanjiCode::SJIS;
    const std::wstring path = Write(L"u8.txt", "l1\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\nl3\n");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_NE(Text(), u"l1|日本語|l3|");
    doc->Current().data.SetCaretPos(1, 4);
    doc->events.clear();
    ASSERT_TRUE(doc->ReloadWithCharset(KanjiCode::UTF8NoSig));
    EXPECT_EQ(Text(), u"l1|日本語|l3|");
    EXPECT_EQ(doc->Current().kanjiCode, KanjiCode::UTF8NoSig);
    EXPECT_EQ(doc->Current().data.GetCaretPos().line, 1);
    EXPECT_EQ(doc->Current().data.GetCaretPos().column, 3);  // clamped to the line
    EXPECT_EQ(doc->events, (std::vector<std::string>{"on-close-file", "on-open-file"}));

    // Unsaved changes: asked first; No keeps them.
    Type(u"z");
    answers = {IDNO};
    EXPECT_FALSE(doc->ReloadWithCharset(KanjiCode::SJIS));
    EXPECT_EQ(Text(), u"l1|日本語z|l3|");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"変更を破棄して読み直しますか？");
    EXPECT_EQ(boxes[0].caption, L"確認");

    // The file is gone: the text stays as it was.
    DeleteFileW(path.c_str());
    answers = {IDYES};
    EXPECT_FALSE(doc->ReloadWithCharset(KanjiCode::UTF8NoSig));
    EXPECT_EQ(Text(), u"l1|日本語z|l3|");

    // The untitled file has nothing to read.
    ASSERT_TRUE(doc->OnNewDocument());
    boxes.clear();
    EXPECT_FALSE(doc->ReloadWithCharset(KanjiCode::UTF8NoSig));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"ファイルが存在しません。");
}

TEST_F(Document, TitleCarriesTheModifiedMark) {
    const std::wstring path = Write(L"t.txt", "x");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(std::wstring(doc->GetTitle()), path);
    EXPECT_FALSE(doc->IsModified());
    Type(u"y");
    EXPECT_EQ(std::wstring(doc->GetTitle()), path + L" *");
    EXPECT_TRUE(doc->IsModified());
    doc->UpdateTitle();
    EXPECT_EQ(std::wstring(doc->GetTitle()), path + L" *");  // once
    ASSERT_TRUE(doc->OnFileSave());
    doc->UpdateTitle();
    EXPECT_EQ(std::wstring(doc->GetTitle()), path);
    context.settings.windowTitleIsPathName = 0;
    doc->BuildTitle();
    EXPECT_EQ(std::wstring(doc->GetTitle()), L"t.txt");
    EXPECT_EQ(wtest::ReadBytes(path), "yx");
}

TEST_F(Document, CloseAsksAndStopsWhenTheSaveDoesNotHappen) {
    const std::wstring path = Write(L"c.txt", "keep");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"new ");
    answers = {IDCANCEL};
    EXPECT_FALSE(doc->CloseCurrentFile());
    EXPECT_EQ(doc->GetCurrentPath(), path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, path + L" への変更を保存しますか?");
    EXPECT_EQ(boxes[0].type & 0xF, UINT(MB_YESNOCANCEL));

    // Yes on a read-only file offers Save As; cancelling it stops the close.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    answers = {IDYES, IDYES};
    EXPECT_FALSE(doc->CloseCurrentFile());
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(doc->GetCurrentPath(), path);
    // ... and a Save As that fails stops it as well.
    saveAsPath = root + L"\\no such folder\\c.txt";
    answers = {IDYES, IDYES, IDOK};
    EXPECT_FALSE(doc->CloseCurrentFile());
    EXPECT_EQ(doc->GetCurrentPath(), path);
    EXPECT_EQ(boxes.back().text.rfind(L"ドキュメントの保存に失敗しました。", 0), 0u);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(wtest::ReadBytes(path), "keep");

    // Yes saves and closes; No closes without saving.
    answers = {IDYES};
    EXPECT_TRUE(doc->CloseCurrentFile());
    EXPECT_EQ(wtest::ReadBytes(path), "new keep");
    EXPECT_EQ(doc->Files().Count(), 1);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"more ");
    answers = {IDNO};
    EXPECT_TRUE(doc->CloseCurrentFile());
    EXPECT_EQ(wtest::ReadBytes(path), "new keep");
}

TEST_F(Document, AReadOnlyFileIsNeverWrittenAndAnotherNameIsOffered) {
    const std::wstring path = Write(L"ro.txt", "mine");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"x");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    answers = {IDNO};
    EXPECT_FALSE(doc->OnFileSave());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"読み取り専用"), std::wstring::npos);
    EXPECT_TRUE(dialogs.empty());
    // Save As under the same name is refused as well.
    saveAsPath = path;
    answers = {IDYES, IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_NE(boxes.back().text.find(L"読み取り専用"), std::wstring::npos);
    EXPECT_EQ(wtest::ReadBytes(path), "mine");
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(doc->Current().data.IsModified());
    // Another name takes the text.
    saveAsPath = root + L"\\ro copy.txt";
    answers = {IDYES};
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(wtest::ReadBytes(saveAsPath), "xmine");
    EXPECT_EQ(doc->GetCurrentPath(), saveAsPath);
    EXPECT_EQ(wtest::ReadBytes(path), "mine");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Document, AFileChangedByAnotherProgramAsksBeforeItIsOverwrittenDefaultNo) {
    const std::wstring path = Write(L"shared.txt", "one");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"mine ");
    Write(L"shared.txt", "theirs, longer");
    answers = {IDNO};
    EXPECT_FALSE(doc->OnFileSave());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"他のプログラムで変更されています"), std::wstring::npos);
    EXPECT_EQ(boxes[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON2));
    EXPECT_EQ(wtest::ReadBytes(path), "theirs, longer");
    answers = {IDYES};
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(wtest::ReadBytes(path), "mine one");
    // Once saved, the next save asks nothing...
    boxes.clear();
    Type(u"more ");
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(boxes.empty());
    // ... until the file is written again: the same size, a later time.
    HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME written;
    GetFileTime(f, nullptr, nullptr, &written);
    ULARGE_INTEGER later{{written.dwLowDateTime, written.dwHighDateTime}};
    later.QuadPart += 20000000ULL;  // two seconds
    written = FILETIME{later.LowPart, later.HighPart};
    SetFileTime(f, nullptr, nullptr, &written);
    CloseHandle(f);
    Type(u"again ");
    answers = {IDNO};
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(wtest::ReadBytes(path), "mine more one");
}

// The names in a folder, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    std::vector<std::wstring> names;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Needs a small file system with little room, named by WENDREL_FULL_DISK
// (tests/outside/save-guards mounts one and runs this test on it).
TEST_F(Document, AFullDiskIsToldAsSuchAndLeavesTheFileAndNoTemporaryFile) {
    const wchar_t* disk = _wgetenv(L"WENDREL_FULL_DISK");
    if (!disk) GTEST_SKIP() << "no small file system given in WENDREL_FULL_DISK";
    const std::string original(20000, 'a');
    const std::wstring path = wtest::WriteFileIn(disk, L"doc.txt", original);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(std::u16string(200000, u'b').c_str());
    answers = {IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"ディスクの空き容量が不足しています。"), std::wstring::npos) << wtest::Utf8(boxes[0].text);
    EXPECT_EQ(wtest::ReadBytes(path), original);
    EXPECT_EQ(NamesIn(disk), std::vector<std::wstring>{L"doc.txt"});
    DeleteFileW(path.c_str());
}

// Run on the same small file system (after the test above).
TEST_F(Document, AFullDiskLeavesAFileSavedInPlaceAsItWasAndTheNextSaveAsksNothingElse) {
    const wchar_t* disk = _wgetenv(L"WENDREL_FULL_DISK");
    if (!disk) GTEST_SKIP() << "no small file system given in WENDREL_FULL_DISK";
    // Room for the file and the copy of its doubled text, not for the file
    // grown as well.
    ULARGE_INTEGER room{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(disk, &room, nullptr, nullptr));
    std::string original;
    std::u16string text;
    for (int i = 0; original.size() < room.QuadPart * 2 / 7; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        original += line;
        text += std::u16string(line.begin(), line.end());
    }
    const std::wstring path = wtest::WriteFileIn(disk, L"linked.txt", original);
    const std::wstring other = std::wstring(disk) + L"\\other.txt";
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), path.c_str(), nullptr));
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->Current().data.SetCaretPos(0, 0);
    Type(text.c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        boxes.clear();
        answers = {IDOK};
        EXPECT_FALSE(doc->OnFileSave());
        // Only the full disk is told: no question about another program,
        // nothing partly written.
        ASSERT_EQ(boxes.size(), 1u) << attempt;
        EXPECT_TRUE(EndsWith(boxes[0].text, L"\nディスクの空き容量が不足しています。")) << wtest::Utf8(boxes[0].text);
        EXPECT_EQ(wtest::ReadBytes(path), original);
        EXPECT_EQ(wtest::ReadBytes(other), original);
        EXPECT_EQ(NamesIn(disk), (std::vector<std::wstring>{L"linked.txt", L"other.txt"}));
    }
    DeleteFileW(path.c_str());
    DeleteFileW(other.c_str());
}

// A folder of a long name: its paths far wider than a message box, yet
// within MAX_PATH (Wine has been seen to crash later in the process once a
// deeper folder was current).
std::wstring MakeDeepFolder(const std::wstring& root) {
    const std::wstring folder = root + L"\\" + std::wstring(150, L'f');
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring Shown(const std::wstring& path) { return ToWide(PathForMessage(ToU16(path))); }
// A copy of a whole text as messages name it: its name whole.
std::wstring ShownCopy(const std::wstring& path) { return ToWide(PathForMessageWholeName(ToU16(path))); }

// Fails an in-place save once a megabyte has been written over its file,
// that is after the file's old text was changed.
bool StopAfterAMegabyte(long long written, long long) { return written < (1 << 20); }

const wchar_t kPartlyWritten[] = L"ファイルは途中まで書き込まれ、一部が古い内容のままになっています。\n"
                                 L"保存しようとした内容は、すべて次のファイルに残っています。\n";

std::wstring CutSaveNotice(const std::wstring& path, const std::wstring& copy) {
    return Shown(path) + L" の前回の保存は途中で中断されました。\n"
                         L"ファイルの一部が古い内容のままになっている可能性があります。\n"
                         L"保存しようとした内容は、すべて次のファイルに残っています。\n" +
           ShownCopy(copy);
}

TEST_F(Document, TheOpenAfterACutSaveInPlaceSaysOnceWhereTheWholeTextIs) {
    const std::wstring& deep = root;
    const LinkedFile f = OpenLinkedFileAndType();
    const std::wstring &path = f.path, &other = f.other;
    const std::string &oldBytes = f.oldBytes, &typedBytes = f.typedBytes;
    // The save is cut after its first megabyte has been written over the file.
    const InPlaceWriteProbe before = SetInPlaceWriteProbe(StopAfterAMegabyte);
    answers = {IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    SetInPlaceWriteProbe(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"ドキュメントの保存に失敗しました。", 0), 0u);
    EXPECT_TRUE(EndsWith(boxes[0].text, kPartlyWritten + ShownCopy(deep + L"\\~wdsave.linked.txt.tmp")))
        << wtest::Utf8(boxes[0].text);
    const std::string cut = wtest::ReadBytes(path);
    EXPECT_NE(cut, oldBytes);
    EXPECT_NE(cut, typedBytes + oldBytes);
    EXPECT_EQ(wtest::ReadBytes(other), cut);
    answers = {IDNO};
    ASSERT_TRUE(doc->CloseCurrentFile());

    // The next open says where the whole text is, kept under a name of its own.
    boxes.clear();
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    const std::wstring kept = deep + L"\\~wdsave.linked.txt.tmp.1";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CutSaveNotice(path, kept));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(wtest::ReadBytes(kept), typedBytes + oldBytes);
    EXPECT_EQ(GetFileAttributesW((deep + L"\\~wdsave.linked.txt.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    // Once told, not again.
    ASSERT_TRUE(doc->CloseCurrentFile());
    boxes.clear();
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_TRUE(boxes.empty());
    // A whole save in place leaves nothing beside the file but what was kept.
    Type(u"whole ");
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_EQ(wtest::ReadBytes(other).substr(0, 6 + cut.size()), "whole " + cut);
    EXPECT_EQ(GetFileAttributesW((deep + L"\\~wdsave.linked.txt.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(kept.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Document, AFailedSaveInPlaceSaysWhereTheWholeTextIsAndTheNextSaveAndReloadTellOfIt) {
    const LinkedFile f = OpenLinkedFileAndType();
    const InPlaceWriteProbe before = SetInPlaceWriteProbe(StopAfterAMegabyte);
    answers = {IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    SetInPlaceWriteProbe(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0].text, kPartlyWritten + ShownCopy(root + L"\\~wdsave.linked.txt.tmp")))
        << wtest::Utf8(boxes[0].text);

    // The next save asks nothing about another program: what changed the
    // file was this editor. It finds the copy, keeps it aside, says where.
    boxes.clear();
    answers = {IDOK};
    ASSERT_TRUE(doc->OnFileSave());
    const std::wstring kept = root + L"\\~wdsave.linked.txt.tmp.1";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Shown(f.path) + L" の以前の保存は途中で中断されていました。\n"
                                             L"そのとき保存しようとした内容は、次のファイルに移して残してあります。\n" +
                                 ShownCopy(kept));
    EXPECT_EQ(wtest::ReadBytes(kept), f.typedBytes + f.oldBytes);
    EXPECT_EQ(wtest::ReadBytes(f.other), f.typedBytes + f.oldBytes);

    // Failed again: a reload tells of it as an open does.
    doc->Current().data.SetCaretPos(0, 0);
    Type(u"more ");
    SetInPlaceWriteProbe(StopAfterAMegabyte);
    answers = {IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    SetInPlaceWriteProbe(before);
    boxes.clear();
    answers = {IDYES, IDOK};
    ASSERT_TRUE(doc->ReloadWithCharset(std::nullopt));
    const std::wstring keptAgain = root + L"\\~wdsave.linked.txt.tmp.2";
    ASSERT_EQ(boxes.size(), 2u);  // the question to discard the changes, the notice
    EXPECT_EQ(boxes[1].text, CutSaveNotice(f.path, keptAgain));
    EXPECT_EQ(wtest::ReadBytes(keptAgain), "more " + f.typedBytes + f.oldBytes);
}

TEST_F(Document, UntitledIsKnownByItsFlagNotItsName) {
    // A real file named like the untitled one is saved in place, not through Save As.
    const std::wstring path = Write(L"無題", "old");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"x");
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(wtest::ReadBytes(path), "xold");

    // The untitled file always asks for a name, offering the title.
    ASSERT_TRUE(doc->OnNewDocument());
    Type(u"text");
    saveAsPath = root + L"\\named.txt";
    ASSERT_TRUE(doc->OnFileSave());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], L"無題");
    EXPECT_FALSE(doc->Current().newFile);
    EXPECT_EQ(doc->GetCurrentPath(), saveAsPath);
    EXPECT_EQ(wtest::ReadBytes(saveAsPath), "text");
}

TEST_F(Document, AFailedSaveAsOverAnExistingFileLeavesItWhole) {
    const std::wstring mine = Write(L"mine.txt", "mine");
    const std::wstring theirs = Write(L"theirs.txt", "their precious data");
    ASSERT_TRUE(doc->OnOpenDocument(mine.c_str()));
    HANDLE h = CreateFileW(theirs.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    saveAsPath = theirs;
    answers = {IDOK};
    EXPECT_FALSE(doc->DoSave(nullptr, true));
    CloseHandle(h);
    EXPECT_EQ(wtest::ReadBytes(theirs), "their precious data");
    EXPECT_EQ(doc->GetCurrentPath(), mine);
}

TEST_F(Document, LossySavesAskFirstDefaultNo) {
    const std::wstring path = Write(L"l.txt", "abc");
    context.openKanjiCode = KanjiCode::SJIS;
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->Current().data.SetCaretPos(0, 1);
    Type(u"한");
    answers = {IDNO};
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_EQ(wtest::ReadBytes(path), "abc");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & 0xF00, UINT(MB_DEFBUTTON2));
    EXPECT_NE(boxes[0].text.find(L"1 行目の 2 文字目"), std::wstring::npos);
    answers = {IDYES};
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(wtest::ReadBytes(path), "a?bc");
    // In an encoding that holds it: no question.
    doc->Current().kanjiCode = KanjiCode::UTF8NoSig;
    Type(u"x");
    boxes.clear();
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(boxes.empty());
}

// Stray bytes, and overlong UTF-8 forms ("/" as C0 AF, a line end as E0 80
// 8A, NUL as C0 80), which read as '?' and not as the characters they mimic:
// told at the open, asked about before a save over the file, and written
// back as '?' only when the user says yes. Japanese UTF-8 with one stray
// byte opens as UTF-8 (one byte lost), not in the encoding nothing
// outscores (all its characters lost).
TEST_F(Document, UndecodableBytesAreToldAndSavingOverAsks) {
    const std::string prose = Utf16ToUtf8(u"今日は天気が良いので、散歩に出かけました。\n公園で本を読みました。\n");
    const struct {
        const wchar_t* name;
        KanjiCode code;
        std::string bytes;
        const wchar_t* count;
        std::string saved;  // after typing "x" at the start
    } cases[] = {
        {L"bad.txt", KanjiCode::UTF8NoSig, "ok\xff\xfe!", L"2 個", "xok?" "?!"},
        {L"overlong.txt", KanjiCode::Detect, "path=..\xC0\xAF..\xC0\xAF" "etc\nline c\xE0\x80\x8A" "d end\nnul[\xC0\x80]\n",
         L"9 個", "xpath=..?..?etc\nline c?d end\nnul[?]\n"},
        {L"stray.txt", KanjiCode::Detect, prose + prose + "\xE9" + prose, L" 1 個", "x" + prose + prose + "?" + prose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        context.openKanjiCode = c.code;
        const std::wstring path = Write(c.name, c.bytes);
        doc->status.clear();
        boxes.clear();
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
        ASSERT_EQ(doc->status.size(), 1u);
        EXPECT_NE(doc->status[0].find(c.count), std::wstring::npos) << ToUtf8(doc->status[0]);
        doc->Current().data.SetCaretPos(0, 0);
        Type(u"x");
        answers = {IDNO};
        EXPECT_FALSE(doc->OnFileSave());
        EXPECT_EQ(wtest::ReadBytes(path), c.bytes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type & 0xF00, UINT(MB_DEFBUTTON2));
        EXPECT_NE(boxes[0].text.find(c.count), std::wstring::npos) << ToUtf8(boxes[0].text);
        // Saved elsewhere the original stays; no question.
        boxes.clear();
        const std::wstring copy = root + L"\\copy of " + c.name;
        EXPECT_TRUE(doc->DoSave(copy.c_str(), false));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(wtest::ReadBytes(path), c.bytes);
        EXPECT_EQ(wtest::ReadBytes(copy), c.saved);
        // Over the file, with a yes.
        answers = {IDYES};
        EXPECT_TRUE(doc->DoSave(path.c_str(), false));
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(wtest::ReadBytes(path), c.saved);
    }
}

TEST_F(Document, CloseAllAnswersForEveryFile) {
    const std::wstring a = Write(L"a.txt", "a"), b = Write(L"b.txt", "b"), c = Write(L"c.txt", "c");
    for (const auto& p : {a, b, c}) ASSERT_TRUE(doc->OnOpenDocument(p.c_str()));
    Type(u"1");  // c modified
    answers = {IDCANCEL};
    EXPECT_FALSE(doc->QuerySaveFile());
    EXPECT_EQ(doc->Files().Count(), 4);
    // Yes to all saves the modified files; an unmodified one is not written
    // over what changed on disk meanwhile.
    ASSERT_TRUE(doc->ActivateFileByPath(b));
    Type(u"2");
    ASSERT_TRUE(doc->ActivateFileByPath(c));
    answers = {4};
    Write(L"a.txt", "changed on disk");
    EXPECT_TRUE(doc->QuerySaveFile());
    EXPECT_EQ(doc->Files().Count(), 1);
    EXPECT_EQ(wtest::ReadBytes(c), "1c");
    EXPECT_EQ(wtest::ReadBytes(b), "2b");
    EXPECT_EQ(wtest::ReadBytes(a), "changed on disk");
    EXPECT_EQ(boxes.size(), 2u);

    for (const auto& p : {a, b}) ASSERT_TRUE(doc->OnOpenDocument(p.c_str()));
    Type(u"2");
    // Yes on a read-only file whose Save As is cancelled: nothing closes.
    SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_READONLY);
    answers = {IDYES};
    EXPECT_FALSE(doc->QuerySaveFile());
    EXPECT_EQ(doc->Files().Count(), 3);
    SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_NORMAL);
    answers = {5};  // no to all
    EXPECT_TRUE(doc->QuerySaveFile());
    EXPECT_EQ(wtest::ReadBytes(b), "2b");
    EXPECT_EQ(doc->Files().Count(), 1);
}

TEST_F(Document, AnswersTheRecordsOfOtherEditors) {
    const std::wstring a = Write(L"a.txt", "1\n2\n3\n"), b = Write(L"b.txt", "b");
    ASSERT_TRUE(doc->OnOpenDocument(a.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(b.c_str()));
    CDocCopyDataTarget target(*doc, nullptr);
    const auto send = [&](DWORD code, const void* record, DWORD size) {
        COPYDATASTRUCT cds{code, size, const_cast<void*>(record)};
        bool handled = false;
        const LRESULT reply = DispatchCopyData(&cds, target, handled);
        EXPECT_TRUE(handled);
        return reply;
    };
    CopyDataPath path;
    MakePathRecord(ToU16(a), path);
    EXPECT_EQ(send(CD_QUERY_FILE_OPEN, &path, sizeof path), 1);
    EXPECT_EQ(doc->GetCurrentPath(), b);  // asking activates nothing
    EXPECT_EQ(send(CD_QUERY_FILE_OPEN, &path, 100), 0);
    CopyDataPath upper;
    std::wstring shouting = a;
    CharUpperW(shouting.data());
    MakePathRecord(ToU16(shouting), upper);
    EXPECT_EQ(send(CD_QUERY_FILE_OPEN, &upper, sizeof upper), 0);
    EXPECT_EQ(send(CD_ACTIVATE_FILE, &upper, sizeof upper), 0);

    CopyDataOpenAtLine at;
    MakeOpenAtLineRecord(ToU16(a), 2, u"", at);
    EXPECT_EQ(send(CD_OPEN_AT_LINE, &at, sizeof at), 1);
    EXPECT_EQ(doc->GetCurrentPath(), a);
    EXPECT_EQ(doc->Current().data.GetCaretPos().line, 2);
    MakeOpenAtLineRecord(ToU16(a), 99, u"", at);  // past the end: the caret stays
    EXPECT_EQ(send(CD_OPEN_AT_LINE, &at, sizeof at), 1);
    EXPECT_EQ(doc->Current().data.GetCaretPos().line, 2);

    MakePathRecord(ToU16(b), path);
    EXPECT_EQ(send(CD_ACTIVATE_FILE, &path, sizeof path), 1);
    EXPECT_EQ(doc->GetCurrentPath(), b);
}

TEST_F(Document, InsertsAFileAtTheCaretAndAppliesEditSettings) {
    const std::wstring part = Write(L"part.txt", "\xe6\x8c\xbf\xe5\x85\xa5\n");
    const std::wstring path = Write(L"main.txt", "ab");
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->Current().data.SetCaretPos(0, 1);
    EXPECT_FALSE(doc->OnInsertFile());  // the dialog was cancelled
    saveAsPath = part;
    context.openKanjiCode = KanjiCode::Detect;
    ASSERT_TRUE(doc->OnInsertFile());
    EXPECT_EQ(Text(), u"a挿入|b");
    EXPECT_EQ(std::wstring(doc->GetTitle()), path + L" *");

    context.settings.indentMode = 2;
    context.settings.tabAsSpace = 1;
    context.settings.enableConfinement = 0;
    CEditData& data = doc->Current().data;
    ApplyEditSettings(context.settings, data, false);
    EXPECT_EQ(data.GetIndentMode(), 1);
    EXPECT_TRUE(data.GetTabAsSpace());
    const char16_t* none = data.GetFirstConfinementStr();
    EXPECT_TRUE(!none || !*none);
    context.settings.enableConfinement = 1;
    ApplyEditSettings(context.settings, data, true);
    EXPECT_EQ(data.GetIndentMode(), 2);
    EXPECT_EQ(std::u16string(data.GetLastConfinementStr()), context.settings.lastConfinementStr);
}

// Two modes; the current one is a plain number.
class FakeModes : public CDocEditModes {
public:
    int Current() const override { return current; }
    void Select(int index) override { current = index; }
    std::vector<std::u16string> Patterns() const override { return {u"*.txt", u"*.c;*.cpp"}; }
    int ForNewFile() const override { return 1; }
    int current = 0;
};

TEST_F(Document, EachFileKeepsTheEditModeItsNameSelects) {
    FakeModes modes;
    context.editModes = &modes;
    const std::wstring c = Write(L"x.CPP", "int"), t = Write(L"y.txt", "y"), other = Write(L"z.dat", "z");
    ASSERT_TRUE(doc->OnOpenDocument(c.c_str()));
    EXPECT_EQ(modes.current, 1);
    ASSERT_TRUE(doc->OnOpenDocument(t.c_str()));
    EXPECT_EQ(modes.current, 0);
    ASSERT_TRUE(doc->OnOpenDocument(other.c_str()));  // no match: the mode stays
    EXPECT_EQ(modes.current, 0);
    ASSERT_TRUE(doc->ActivateFileByPath(c));
    EXPECT_EQ(modes.current, 1);
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(modes.current, 1);
    EXPECT_EQ(doc->Current().editMode, 1);
}

TEST_F(Document, ReloadKeepsTheScrollPositionOfTheEditingWindow) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    const std::wstring path = Write(L"long.txt", text);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    CDocFile& file = doc->Current();
    file.editor.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 400, 300), parent, 7);
    file.editor.SetEditData(&file.data);
    file.editor.Relayout(0);
    file.data.SetCaretPos(120, 2);
    file.editor.OnScrollBy(0, 100, FALSE);
    const int top = file.editor.GetScrollPos(SB_VERT);
    ASSERT_GT(top, 50);
    ASSERT_TRUE(doc->ReloadWithCharset(KanjiCode::UTF8NoSig));
    EXPECT_EQ(file.editor.GetScrollPos(SB_VERT), top);
    EXPECT_EQ(file.data.GetCaretPos().line, 120);
    EXPECT_EQ(file.data.GetCaretPos().column, 2);
    file.editor.DestroyWindow();
    DestroyWindow(parent);
}

TEST_F(Document, EveryMessageNamingAFileCutsALongPathInTheMiddle) {
    const std::wstring deep = MakeDeepFolder(root);
    const std::wstring path = wtest::WriteFileIn(deep, L"ro.txt", "mine");
    ASSERT_GT(path.size(), 180u);
    const std::wstring shown = Shown(path);
    // The start and the end stay: the drive, the last folder and the name.
    EXPECT_EQ(shown.substr(0, 3), path.substr(0, 3));
    EXPECT_EQ(shown.substr(shown.size() - 7), L"\\ro.txt");
    EXPECT_LT(shown.size(), 60u);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    Type(u"x");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // A save refused, and Save As onto the same name refused again.
    saveAsPath = path;
    answers = {IDYES, IDOK};
    EXPECT_FALSE(doc->OnFileSave());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, shown + L" は読み取り専用のため保存できません。\n別の名前で保存しますか？");
    EXPECT_EQ(boxes[1].text, shown + L" は読み取り専用のため保存できません。");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The close question.
    boxes.clear();
    answers = {IDCANCEL};
    EXPECT_FALSE(doc->CloseCurrentFile());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, shown + L" への変更を保存しますか?");

    // A failed save of a name far too long for a file (a million characters
    // upset Wine itself: the native test of the words takes those).
    saveAsPath = root + L"\\" + std::wstring(5000, L'n') + L".txt";
    boxes.clear();
    answers = {IDOK};
    EXPECT_FALSE(doc->DoSave(nullptr, true));
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring failed = boxes[0].text;
    EXPECT_LT(failed.size(), 200u);
    EXPECT_EQ(failed.rfind(L"ドキュメントの保存に失敗しました。\nファイルを保存できません。\n" + Shown(saveAsPath) + L"\n", 0), 0u)
        << wtest::Utf8(failed);
    EXPECT_NE(failed.find(L"nnnn.txt\n"), std::wstring::npos);

    // An open that fails: the deep folder itself.
    boxes.clear();
    EXPECT_FALSE(doc->OnOpenDocument(deep.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"ドキュメントを開くことに失敗しました。\n" + Shown(deep) + L"\nフォルダです。");
    EXPECT_LT(boxes[0].text.size(), 100u);
}

}  // namespace
