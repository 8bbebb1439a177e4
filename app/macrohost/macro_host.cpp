/*
 * Hosts the Scheme interpreter for the editor. Init creates the context, sends its output port
 * into an edit buffer and its error port into errorText, registers the procedure tables and loads
 * two start-up scripts. Each macro, whether a string, file, key binding, event or timer, goes
 * through Run, which brackets the body with an undo group, a reset of the shared report state
 * (errorFlag, errorText, output_), a status line and a final box. Runs nested inside an open box
 * are bounded by depth_, and the outer run's report is saved and put back afterwards.
 */
#include "app/macrohost/macro_host.h"

#include <algorithm>
#include <cstring>

#include "app/macrohost/macro_procs.h"
#include "scheme/ops.h"
#include "textengine/edit_data.h"

namespace {

// Kept in the order of the event indices: the constructor pairs row i with name i.
const char* const kEventNames[kMacroEventCount] = {
    "on-cursor-moved", "on-selection-changed", "on-activate-app", "on-tab-changed",
    "on-open-file",    "on-close-file",        "on-file-saved",
};

void OutputWrite(scheme_context* ctx, const char16_t* text) {
    CEditData& out = MacroHostOf(ctx).Output();
    // Every write first ends the undo record's coalescing and is then inserted into the output
    // buffer.
    if (CUndoData* undo = out.GetUndo()) undo->CloseCoalescing();
    out.InsertText(text, 1);
}

void ErrorWrite(scheme_context* ctx, const char16_t* text) {
    CMacroHost& host = MacroHostOf(ctx);
    // Any error write sets the flag, so ReportResult shows errorText instead of the output.
    host.errorFlag = 1;
    host.errorText += text;
}

// Compares a UTF-16 name with a byte name unit by unit and matches only when both end together, so
// u"on-open" does not match "on-open-file".
bool SameName(const char16_t* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (*a != static_cast<unsigned char>(*b)) return false;
    return *a == 0 && *b == 0;
}

}  // namespace

// Makes a path fit inside a Scheme string literal: C:\a becomes C:\\a.
std::u16string MacroDoubleBackslashes(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        out += c;
        if (c == u'\\') out += c;
    }
    return out;
}

// Drops at most one ')' at the end and one '(' at the start, each checked on its own: "(1 2)"
// gives "1 2", and "()" gives "".
std::u16string MacroBoxText(const std::u16string& displayForm) {
    std::u16string text = displayForm;
    if (!text.empty() && text.back() == u')') text.pop_back();
    if (!text.empty() && text.front() == u'(') text.erase(0, 1);
    return text;
}

CMacroHost::CMacroHost(CMacroHostUi& ui) : ui_(ui), output_(std::make_unique<CEditData>()) {
    for (int i = 0; i < kMacroEventCount; ++i) events[i] = {i, kEventNames[i], nullptr};
}

CMacroHost::~CMacroHost() { scheme_destroy(ctx_); }

bool CMacroHost::Init(const scheme_host& platform) {
    // Clearing ctx_ makes Run, RunKey, FireEvent and the other entry points return early after a
    // failed start.
    auto fail = [this] {
        ui_.ShowBox(u"マクロの初期化に失敗しました。", u"Error", MacroBoxIcon::Warning);
        scheme_destroy(ctx_);
        ctx_ = nullptr;
        return false;
    };
    ctx_ = scheme_create(&platform);
    if (!ctx_) return fail();
    ctx_->host_data = this;
    ResetOutput();

    const std::u16string dir = ui_.ToolDir();
    const std::u16string lib = MacroDoubleBackslashes(dir + u"scmlib");
    // With dir C:\t\, this evaluates (define *load-path* '("C:\\t\\scmlib")).
    const std::u16string define = u"(define *load-path* '(\"" + lib + u"\"))";
    scheme_eval_string(ctx_, define.c_str());

    scheme_port(ctx_->outport)->writer = OutputWrite;
    scheme_port(ctx_->errport)->writer = ErrorWrite;

    // Procedures are registered before the scripts run, so the scripts can call them. Any failing
    // registration or fatal load aborts Init.
    if (!RegisterProcedures()) return fail();
    if (!LoadStartupScript(dir + u"scmlib\\init.scm")) return fail();
    if (!LoadStartupScript(dir + u"scmlib\\wendrel.scm")) return fail();
    return true;
}

bool CMacroHost::LoadStartupScript(const std::u16string& path) {
    // With no exists hook, the script counts as absent, and an absent script is not a failure.
    if (!ctx_->host.file_exists || !ctx_->host.file_exists(ctx_->host.user, path.c_str())) return true;
    // A Scheme error stops the script (its text is in the error port) and
    // start-up goes on; a file that does not open or a fatal error ends it.
    if (scheme_load_file(ctx_, path.c_str()) != 0) return false;
    if (errorFlag) {
        ui_.ShowBox(errorText, u"scheme error", MacroBoxIcon::Warning);
        // Shown once: the next script's report holds only its own errors.
        errorFlag = 0;
        errorText.clear();
    }
    return true;
}

bool CMacroHost::RegisterProcedures() {
    const struct {
        const MacroProcRow* rows;
        int count;
    } tables[] = {{kMacroAppProcs, kMacroAppProcCount}, {kMacroEditorProcs, kMacroEditorProcCount}};
    // App procedures are registered before editor procedures, and the first refused registration
    // stops the rest.
    for (const auto& table : tables)
        for (int i = 0; i < table.count; ++i) {
            const MacroProcRow& row = table.rows[i];
            if (scheme_register_function(ctx_, row.name, row.fn, row.minArgs, row.maxArgs, row.letters) != 0)
                return false;
        }
    return true;
}

// --- the run wrapping ------------------------------------------------------------------

void CMacroHost::BeforeRun() { undoFiles_.push_back(ui_.BeginUndoGroup()); }

void CMacroHost::ResetOutput() {
    errorFlag = 0;
    errorText.clear();
    output_->Clear();
}

void CMacroHost::ShowRunning() {
    if (ui_.HasMainWindow()) ui_.SetStatusText(u"マクロ実行中...");
    messageShown = 0;
}

// Precedence: a cancel with a main window shows only the status text, then errors are shown, then
// output. Empty output, one line of length zero, shows no box.
void CMacroHost::ReportResult() {
    if (ctx_ && ctx_->cancel_flag && ui_.HasMainWindow()) {
        // Keeps ClearStatus from wiping the cancel notice.
        messageShown = 1;
        ui_.SetStatusText(u"キャンセルしました");
        return;
    }
    if (errorFlag) {
        ui_.ShowBox(errorText, u"scheme error", MacroBoxIcon::Warning);
        return;
    }
    if (output_->GetLineCount() == 1 && output_->GetLineLength(0) == 0) return;
    ui_.ShowBox(output_->GetText(), u"scheme output", MacroBoxIcon::Information);
}

void CMacroHost::ClearStatus() {
    // Only a status text set by ShowRunning is cleared. A notice set during the run stays for one
    // more run.
    if (!messageShown) ui_.SetStatusText(u"");
    messageShown = 0;
}

// BeforeRun pushes and AfterRun pops the last entry, so nested runs close their undo groups
// innermost first.
void CMacroHost::AfterRun() {
    if (undoFiles_.empty()) return;
    const int file = undoFiles_.back();
    undoFiles_.pop_back();
    ui_.EndUndoGroup(file);
}

template <class Body>
void CMacroHost::Run(Body body) {
    if (!ctx_) return;
    // Runs nest only through boxes a procedure opens; past the bound the
    // run is refused (told in the status bar: a box would nest once more).
    if (depth_ >= kMaxMacroRunDepth) {
        ui_.SetStatusText(u"マクロの実行の入れ子が深すぎるため、実行しませんでした");
        messageShown = 1;
        return;
    }
    // A run inside another (a timer or event during a macro's box) keeps
    // the outer run's report intact.
    struct Outer {
        int errorFlag;
        std::u16string errorText;
        std::u16string output;
    };
    std::unique_ptr<Outer> outer;
    if (depth_ > 0) {
        // The outer text is captured with LF line ends, and the guard restores the buffer's own
        // line-end type when this block ends.
        CLineEndTypeGuard lf(output_.get(), output_->GetLineEndType());
        output_->SetLineEndType(LineEndType::LF);
        outer.reset(new Outer{errorFlag, errorText, output_->GetText()});
    }
    // The order matters: output is reset after the outer text is saved, and AfterRun closes the
    // undo group only after the report.
    ++depth_;
    BeforeRun();
    ResetOutput();
    ShowRunning();
    body();
    ReportResult();
    ClearStatus();
    AfterRun();
    --depth_;
    // The inner run's report has been shown by now; the outer run continues with its own flag,
    // text and output.
    if (outer) {
        errorFlag = outer->errorFlag;
        errorText = outer->errorText;
        output_->Clear();
        output_->InsertText(outer->output.c_str(), 1);
    }
}

void CMacroHost::CallProcedure(scheme_cell* procedure) {
    Run([&] { scheme_call_procedure(ctx_, procedure); });
}

void CMacroHost::RunString(const std::u16string& source) {
    Run([&] { scheme_eval_string(ctx_, source.c_str()); });
}

void CMacroHost::RunFile(const std::u16string& path) {
    // C:\m\a.scm becomes ((lambda () (load "C:\\m\\a.scm"))).
    RunString(u"((lambda () (load \"" + MacroDoubleBackslashes(path) + u"\")))");
}

bool CMacroHost::RunKey(uint32_t binding) {
    auto found = keys.find(binding);
    // False for an unbound key or a missing context, so the caller can handle the key itself.
    if (!ctx_ || found == keys.end()) return false;
    CallProcedure(found->second.procedure);
    return true;
}

int CMacroHost::FindEvent(const char16_t* name) const {
    for (int i = 0; i < kMacroEventCount; ++i)
        if (SameName(name, events[i].name)) return i;
    return -1;
}

bool CMacroHost::HasEventHandler(const char* name) const {
    if (!ctx_) return false;
    // The first row with the name decides: a named event without a procedure gives false.
    for (const MacroEvent& event : events)
        if (std::strcmp(event.name, name) == 0) return event.procedure != nullptr;
    return false;
}

void CMacroHost::FireEvent(const char* name) {
    if (!ctx_) return;
    for (const MacroEvent& event : events)
        if (std::strcmp(event.name, name) == 0 && event.procedure) {
            // The row may change during the run; the procedure stays
            // protected while the run holds it.
            scheme_cell* procedure = event.procedure;
            scheme_root keep(ctx_, procedure);
            CallProcedure(procedure);
            return;
        }
}

void CMacroHost::OnTimer(int id) {
    // Only the low 16 bits name the timer: an id of 0x10005 looks up key 5.
    const uint16_t key = static_cast<uint16_t>(id);
    auto found = timers.find(key);
    if (!ctx_ || found == timers.end()) return;
    // A tick while any run is active (a box of a macro is open) is skipped:
    // ticks of many timers would otherwise nest run upon run.
    if (depth_ > 0) return;
    scheme_cell* procedure = found->second;
    scheme_root keep(ctx_, procedure);
    CallProcedure(procedure);
}

void CMacroHost::RaiseError(const std::u16string& message) {
    // Builds a one-element argument list holding the message and runs the interpreter's error
    // operation on it.
    ctx_->args = cons(ctx_, mk_string(ctx_, message.c_str()), ctx_->NIL);
    scheme_run(ctx_, OP_ERROR);
}

int32_t MacroCharAt(const CEditData& data, int row, int col) {
    // The position is clamped first. Past a line's end, this gives '\n', or -1 on the last line:
    // column 2 of "ab" gives '\n' unless "ab" is the last line.
    const EditPos pos = data.ClampPos({col, row});
    if (pos.column >= data.GetLineLength(pos.line)) return pos.line == data.GetLineCount() - 1 ? -1 : u'\n';
    return static_cast<int32_t>(data.GetCharAt(pos.line, pos.column));
}
