// A long search in the editing window ends when the user presses Esc, with
// real key input: the search looks for the key going down between lines.
// The press is made at the search's first look, so the search cannot end
// before it is seen on any machine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/seams.h"
#include "tests/editctrl/edit_ctrl_fixture.h"
#include "tests/support/wait_until.h"

using etest::EditFixture;

namespace {

void SendEscape(bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_ESCAPE;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof in);
}

bool EscapeDown() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

int g_keyChecks = 0;
bool g_pressArrived = false;

// The search's first look at the key finds it pressed, however fast the
// machine: the press is made there and waited for until the system shows it.
// The key messages are left in the queue, as during a real search, so this
// polls the key state instead of running messages as WaitUntil would.
void PressEscapeAtTheFirstCheck() {
    if (g_keyChecks++ != 0) return;
    SendEscape(true);
    const DWORD start = ::GetTickCount();
    while (!(g_pressArrived = EscapeDown()) && ::GetTickCount() - start < 10000) ::Sleep(1);
}

}  // namespace

TEST(SearchEscape, PressingEscDuringALongSearchStopsItWhereItWas) {
    // The key is looked at every few dozen lines; the target lies far behind the first look.
    std::u16string text;
    const std::u16string line(30, u'a');
    for (int i = 0; i < 20000; ++i) text += line + u'\n';
    text += u"target";
    EditFixture f(text, ECS_SEARCH_LOOP_MSG);
    std::vector<std::wstring> boxes;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    ::SetForegroundWindow(f.ctrl.m_hWnd);
    ::SetFocus(f.ctrl.m_hWnd);
    ASSERT_FALSE(EscapeDown()) << "Esc is held before the search";

    g_keyChecks = 0;
    g_pressArrived = false;
    const SearchKeyCheckHook before = SetSearchKeyCheckHook(&PressEscapeAtTheFirstCheck);
    const int result = f.ctrl.FindString(L"target", 1, TRUE, TRUE, FALSE);
    SetSearchKeyCheckHook(before);
    SendEscape(false);
    wtest::WaitUntil([] { return !EscapeDown(); });
    SetMessageBoxHandler(previous);

    ASSERT_TRUE(g_pressArrived) << "the Esc press never reached the key state";
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.empty()) << "a stopped search says nothing";
    EXPECT_EQ(f.data.GetCaretPos(), (EditPos{0, 0}));
    EXPECT_EQ(f.data.GetDispData().selStart, f.data.GetDispData().selEnd);

    // Without a press the same search finds the target.
    EXPECT_EQ(f.ctrl.FindString(L"target", 1, TRUE, TRUE, FALSE), 0);
    EXPECT_EQ(f.data.GetCaretPos(), (EditPos{6, 20000}));
}
