/*
 * Implements the editor's application object. InitInstance runs start-up as a sequence of logged
 * steps: OLE, the macro engine, the settings files, the edit-mode list, the settings, the fonts,
 * the document template, the command line and the main window. Later steps read state that earlier
 * ones set in the shared CAppContext. The template's factory lambdas hand that context to every
 * document, frame and view, and an adapter lets the document read and change edit modes without
 * seeing the application. ExitInstance saves settings only if start-up got as far as opening the
 * settings files.
 */
#include "program/pavin_app.h"

#include <imm.h>
#include <ole2.h>

#include "app/editor_fonts_win.h"
#include "app/macro_calls.h"
#include "app/macro_host_win.h"
#include "app/file_dialogs.h"
#include "app/key_macro.h"
#include "app/main_frame.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/profile/setting_ranges.h"
#include "app/resource.h"
#include "app/settings_env_win.h"
#include "app/text_platform.h"
#include "app/base/winutil.h"
#include "framework/resource_text.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "view/pavin_view.h"
#include "view/view_search.h"

namespace {

// Used during start-up, so the box has no owner window.
void StartupError(const wchar_t* text) { ShowMessageBox(nullptr, text, L"Error", MB_OK | MB_ICONWARNING); }

// The document's view of the edit modes: the list and the current index.
class EditModesForDocument : public CDocEditModes {
public:
    // Keeps references only, so the application and the table must outlive the adapter;
    // InitInstance stores it in documentModes_.
    EditModesForDocument(CPavinApp& app, CEditModeTable& table) : app_(app), table_(table) {}
    int Current() const override { return app_.Context().settings.editMode; }
    void Select(int index) override { app_.SetEditMode(index); }
    // One entry per table row in table order, so position i here is the same index that Select and
    // Current use.
    std::vector<std::u16string> Patterns() const override {
        std::vector<std::u16string> patterns;
        for (int i = 0; i < table_.Count(); ++i) patterns.push_back(table_.Entry(i).patterns);
        return patterns;
    }
    // A setting of "NONE" means new files get no mode (-1); any other name is looked up, and its
    // result is passed on as the table gives it.
    int ForNewFile() const override {
        const std::u16string& name = app_.Context().settings.defaultEditModeStr;
        if (name == u"NONE") return -1;
        return table_.FindEditMode(name);
    }
    int Find(std::u16string_view name) const override { return table_.FindEditMode(name); }

private:
    CPavinApp& app_;
    CEditModeTable& table_;
};

}  // namespace

// The profile is owned by the base class; the context only borrows its pointer.
CPavinApp::CPavinApp() { context_.profile = m_pIniProfile.get(); }

// context_ is declared before editModes_ and documentModes_, so it is destroyed after them;
// clearing its pointers first keeps it from pointing at destroyed members.
CPavinApp::~CPavinApp() {
    context_.editModes = nullptr;
    context_.editModeTable = nullptr;
}

BOOL CPavinApp::InitInstance() {
    // A directory set beforehand, as a test does, is kept.
    if (programDir.empty()) programDir = GetModuleDir();
    ConnectTextEngineToWindows();
    Step("ole");
    // Nothing else has been set up yet, so failing here needs no cleanup.
    if (FAILED(::OleInitialize(nullptr))) {
        StartupError(L"OLEの初期化に失敗しました。");
        return FALSE;
    }
    Step("macro");
    // InitMacro reports its own failure; start-up just stops.
    if (!InitMacro(programDir, context_)) return FALSE;
    context_.searchWriter = WriteMacroSearchCondition;
    Step("settings files");
    OpenSettingsFiles(programDir);
    // Only from here on may ExitInstance save settings, so a failed earlier step never writes over
    // the files.
    started_ = true;

    Step("edit modes");
    std::u16string message;
    const std::u16string dataDir = ToU16(programDir + L"data\\");
    // The result is kept because ChooseStartupEditMode needs to know whether the saved mode refers
    // to the real list.
    const bool modeListRead = editModes_.LoadEditModeList(dataDir, message);
    if (!modeListRead) {
        // A damaged list costs the user its modes, never the file to edit.
        StartupError(AsWide((message + u"\n組み込みの編集モードで起動します。").c_str()));
        // The built-in list replaces the damaged one, so the table is never left empty of modes.
        editModes_.ParseEditModeList(dataDir, BuiltinEditModeList(), u"", message);
    }
    // Created only after the table holds its final list, then published in the context for the
    // document.
    documentModes_ = std::make_unique<EditModesForDocument>(*this, editModes_);
    context_.editModes = documentModes_.get();
    context_.editModeTable = &editModes_;

    Step("settings");
    // The settings are read after the mode list because the environment is given the mode table.
    SettingsEnvironment environment = SystemSettingsEnvironment(&editModes_);
    environment.programDir = ToU16(programDir);
    ReadEditorSettings(*m_pIniProfile, environment, context_.settings);
    // Derived from the settings just read, so it must follow ReadEditorSettings.
    context_.openKanjiCode = FileOpenKanjiCodeOf(context_.settings);
    ReadStartupSettings(*m_pIniProfile, context_.settings);
    // The startup choice is kept so that ExitEditMode can compare against it at exit.
    startupEditMode_ = ChooseStartupEditMode(context_.settings.editMode, editModes_.Count(), modeListRead,
                                             CEditModeTable::kMaxModes);
    SetEditMode(startupEditMode_.mode);

    Step("fonts");
    ReadFontSettings(*m_pIniProfile, context_.settings);
    // A negative maxMru is clamped to 0 before the unsigned cast; -1 would otherwise become a huge
    // count.
    LoadStdProfileSettings(static_cast<UINT>(context_.settings.maxMru > 0 ? context_.settings.maxMru : 0));
    CreateEditorFont(context_);
    CreateTabFont(context_);

    Step("template");
    // Each factory captures this, so every document, frame and view shares the one context_.
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [this] { return new CPavinDoc(context_); }, [this] { return new CMainFrame(context_); },
        [this] { return new CPavinView(context_); }));
    EnableShellOpen();

    Step("command line");
    const std::wstring arguments = m_lpCmdLine ? m_lpCmdLine : L"";
    // Skipped in tests; a false result from CheckSingleInstance ends start-up, and the mutex it
    // fills is closed in ExitInstance.
    if (handOffToRunningEditor &&
        !CheckSingleInstance(context_.settings.disableDoubleBoot != 0, arguments, singleInstanceMutex_))
        return FALSE;
    if (GetProfileInt(L"WINDOW", L"ZOOMED", 0) != 0) m_nCmdShow = SW_SHOWMAXIMIZED;
    const std::wstring initialDir = AsWide(ResolveSettingsDir(context_.settings.initialDir, ToU16(programDir)).c_str());
    // The main window only exists once a document has been created or opened through the template,
    // so Stop must return before the frame is looked up.
    switch (ProcessCommandLine(arguments, *this, initialDir)) {
    case StartupFiles::Stop:
        return FALSE;
    case StartupFiles::NewFile:
        Step("new file");
        OnFileNew();
        break;
    case StartupFiles::Opened:
        break;
    }
    // If no frame was created, start-up fails.
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame) return FALSE;

    Step("main window");
    ::DragAcceptFiles(frame->m_hWnd, TRUE);
    frame->UpdateWindow();
    // Key bindings need the frame, so they load after it is shown.
    frame->LoadKeyBindings(*m_pIniProfile);
    if (context_.settings.bootOnIme) {
        // The IME context is released right after its status is set.
        HIMC imc = ::ImmGetContext(frame->m_hWnd);
        ::ImmSetOpenStatus(imc, TRUE);
        ::ImmReleaseContext(frame->m_hWnd, imc);
    }
    return TRUE;
}

int CPavinApp::ExitInstance() {
    // Closing the mutex first lets a new instance start while this one finishes its exit.
    if (singleInstanceMutex_) {
        ::CloseHandle(singleInstanceMutex_);
        singleInstanceMutex_ = nullptr;
    }
    // The store refuses to write over a file it could not read at start-up.
    if (started_) {
        CAppSettings atExit = context_.settings;
        // editModeAtClose of -1 or less means none was recorded, so the mode from the settings is
        // used instead.
        const int current = context_.editModeAtClose >= 0 ? context_.editModeAtClose : atExit.editMode;
        atExit.editMode = ExitEditMode(current, startupEditMode_);
        SaveExitSettings(atExit, *m_pIniProfile);
    }
    // The macro engine is shut down before key macros are freed and before OLE is uninitialized.
    ExitMacro(context_);
    context_.keyMacros.Free();
    ::OleUninitialize();
    return CTorkaWinApp::ExitInstance();
}

CDocument* CPavinApp::OpenDocumentFile(const wchar_t* path) {
    // The macro events fire only when a CPavinDoc results; a failed open returns null silently.
    CDocument* document = CTorkaWinApp::OpenDocumentFile(path);
    if (auto* doc = dynamic_cast<CPavinDoc*>(document)) {
        context_.macros.FireEvent("on-open-file");
        context_.macros.FireEvent("on-tab-changed");
        doc->UpdateTitle();
    }
    return document;
}

bool CPavinApp::OpenShellFile(const wchar_t* path) {
    // A null path becomes an empty string, which then goes through the same checks as any other
    // name.
    std::wstring full = path ? path : L"";
    MakeFullPath(full);
    if (const std::wstring problem = NamedFileProblem(full); !problem.empty()) {
        ShowMessageBox(MainWindow(), problem.c_str(), L"Error", MB_OK | MB_ICONWARNING);
        return false;
    }
    return OpenDocumentFile(full.c_str()) != nullptr;
}

bool CPavinApp::OpenDocumentFile(const std::wstring& path) { return OpenDocumentFile(path.c_str()) != nullptr; }

bool CPavinApp::OpenWasStopped() const {
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    // Looks at the active document of the main frame; there is none if the frame does not exist
    // yet.
    auto* doc = frame ? dynamic_cast<CPavinDoc*>(frame->GetActiveDocument()) : nullptr;
    return doc && doc->ReadWasStopped();
}

bool CPavinApp::NewDocumentWithPath(const std::wstring& path) {
    // A named file that does not exist opens as an empty file of that name.
    return OpenDocumentFile(path.c_str()) != nullptr;
}

CString CPavinApp::LoadPromptString(UINT id) { return GetCommandPrompt(id); }

CString CPavinApp::GetCommandPrompt(UINT id) {
    // For example, ID_EDIT_MODE_FIRST+2 gives index 2: the prompt is that mode's menu text, a
    // newline, then its name. An index past the list's end gets a numbered text instead.
    if (id >= ID_EDIT_MODE_FIRST && id <= ID_EDIT_MODE_LAST) {
        const int index = static_cast<int>(id - ID_EDIT_MODE_FIRST);
        CString text;
        if (index < editModes_.Count())
            text.Format(L"%ls\n%ls", AsWide(editModes_.MakeEditModeMenuText(index).c_str()),
                        AsWide(editModes_.Entry(index).name.c_str()));
        else
            text.Format(L"編集モードを変更する(%d)\n編集モード(%d)", index, index);
        return text;
    }
    // Every other command's prompt comes from the resources.
    return LoadResourceString(id);
}
