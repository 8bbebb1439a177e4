// The editor model on a text without a window: a fake view answers the
// geometry from a fake font (8 px below U+0100, 16 px above; a TAB stop is
// 32 px) and counts what the model tells it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editctrl/core/edit_model.h"
#include "textengine/edit_data.h"
#include "textengine/text_metrics.h"

// Records every notification the model sends. Its pixel answers come from the data's widths and
// the fake font, so the tests can count positions in pixels.
struct FakeView : CEditModelView {
    // data and font must be set before the model asks anything; the Model constructor does that.
    CEditData* data = nullptr;
    CFakeTextMetrics* font = nullptr;
    // All counters start at zero in each fixture, so tests compare either their totals or how much
    // they rose during a call.
    int selectionChanged = 0, caretMoved = 0, edits = 0, deletes = 0, relayouts = 0, lineEdits = 0, measured = 0;
    // Each drop notice adds its first and last line, so the latest one is dropped.back().
    std::vector<std::pair<int, int>> dropped;

    int ColumnX(EditPos pos) override {
        return CalcTextWidth(data->GetLineText(pos.line), data->GetDispData().widths, font, pos.column);
    }
    // The caret's pixel x comes from ColumnX at the caret position.
    TabMetrics TabMetricsAtCaret() override { return {ColumnX(data->GetCaretPos()), 8, 32}; }
    void SelectionMoved(bool, EditPos, EditPos) override {}
    void SelectionLinesDropped(int first, int last) override { dropped.push_back({first, last}); }
    void SelectionChanged() override { ++selectionChanged; }
    void CaretMoved(bool, bool, bool) override { ++caretMoved; }
    void RepaintAll() override {}
    void TextEdited(const EditSnapshot&, int, bool) override { ++edits; }
    void RangeDeleted(const EditSnapshot&, int, int, bool, bool) override { ++deletes; }
    int ColumnAtX(int line, int x) override {
        return CalcCharIndexAtX(data->GetLineText(line), data->GetDispData().widths, font, x);
    }
    void LinesChanged(bool) override { ++relayouts; }
    void LineEdited(const EditSnapshot&) override { ++lineEdits; }
    // The edit runs at once, inside the call, after it is counted.
    void MeasuredInWindowFont(const std::function<void()>& edit) override {
        ++measured;
        edit();
    }
};

// Members are built in the order they are declared, so font, d and view all exist before model
// binds to view.
struct Model : ::testing::Test {
    CFakeTextMetrics font;
    CEditData d;
    FakeView view;
    CEditModel model{view};

    // The widths and metrics use the fake font before the model gets the data, so every
    // measurement follows the 8 px and 16 px rule.
    Model() {
        d.GetDispData().widths.Init(&font);
        d.GetDispData().metrics = &font;
        view.data = &d;
        view.font = &font;
        model.SetData(&d);
    }
    // Set adds to whatever text is there; a test that reuses the fixture calls d.Clear() first.
    // Resetting the history keeps the insertion out of undo, and SetCaretPos takes the line before
    // the column.
    void Set(const char16_t* text, EditPos caret = {0, 0}) {
        d.InsertText(text, 1);
        d.ResetUndo();
        d.SetCaretPos(caret.line, caret.column);
    }
    // Each UTF-16 unit goes through CombineTyped, and Type runs only when that returns true, so
    // the two halves of a surrogate pair are typed as one character.
    void TypeAll(const std::u16string& s) {
        for (char16_t c : s) {
            char32_t ch = c;
            if (model.CombineTyped(ch)) model.Type(ch);
        }
    }
    std::u16string Text() const { return d.GetText(); }
    EditPos Caret() const { return d.GetCaretPos(); }
    EditPos SelStart() const { return d.GetDispData().selStart; }
    EditPos SelEnd() const { return d.GetDispData().selEnd; }
};
