// The sentences the programs show for failed file operations.
#include <gtest/gtest.h>

#include <cerrno>

#include "textengine/file_replace.h"
#include "util/file_error_text.h"
#include "util/pathutil.h"

// Each row pairs an error value with the exact sentence FileErrorMessage must return. Error 0
// gives an empty string, and EACCES and EROFS share one sentence. The error value is streamed into
// a failure, so the failing row is named.
TEST(FileErrorText, EachReasonHasItsSentence) {
    const struct {
        int error;
        const char16_t* text;
    } cases[] = {
        {0, u""},
        {ENOENT, u"ファイルまたはフォルダが見つかりません。"},
        {EACCES, u"アクセスが拒否されました。"},
        {EROFS, u"アクセスが拒否されました。"},
        {ENOSPC, u"ディスクの空き容量が不足しています。"},
        {ENOMEM, u"メモリが確保できません"},
        {EISDIR, u"フォルダです。"},
        {kNotRegularFile, u"通常のファイルではありません。"},
        {kUnknownEncoding, u"文字コードが正しくありません。"},
        {EIO, u"ファイルの読み書きに失敗しました。"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileErrorMessage(c.error), c.text) << c.error;
}

// The expected message is three lines joined by LF: the fixed heading, the path exactly as given,
// then the reason sentence for ENOSPC.
TEST(FileErrorText, ASaveFailureNamesTheFileAndTheReason) {
    EXPECT_EQ(SaveFailureMessage(u"C:\\a.txt", ENOSPC),
              u"ファイルを保存できません。\nC:\\a.txt\nディスクの空き容量が不足しています。");
}

TEST(FileErrorText, ASaveFailureCutsALongPathInTheMiddle) {
    // A name far longer than any box: the box would be wider and taller than a screen.
    const std::u16string deep = u"C:\\" + std::u16string(1200, u'd') + u"\\last\\report.txt";
    // The 1200-character folder gives way to one ellipsis element, while the drive root and the
    // last two elements stay. The save message then embeds exactly this shortened form.
    const std::u16string shown = PathForMessage(deep);
    EXPECT_EQ(shown, u"C:\\…\\last\\report.txt");
    EXPECT_EQ(SaveFailureMessage(deep.c_str(), EACCES),
              u"ファイルを保存できません。\n" + shown + u"\nアクセスが拒否されました。");
    // A million-character file name: the whole message stays under 120 code units. It still shows
    // an ellipsis followed by the name's kept part, and the name's real end just before the reason
    // line.
    const std::u16string huge = u"C:\\d\\" + std::u16string(1000000, u'n') + u".txt";
    const std::u16string message = SaveFailureMessage(huge.c_str(), ENOENT);
    EXPECT_LT(message.size(), 120u);
    EXPECT_NE(message.find(u"…nnn"), std::u16string::npos);
    EXPECT_NE(message.find(u"n.txt\n"), std::u16string::npos);
}
