// The embedding interface as a C++ host uses it.
#include <gtest/gtest.h>

#include <string>

#include "tests/scheme/support/test_host.h"

using scheme_test::Interp;
using scheme_test::u16;
using scheme_test::u8;

namespace {

// Ignores its arguments and returns ctx->T, so a call prints "#t" only when the interpreter's
// argument check let it through; every refusal below comes from that check, not from this body.
scheme_cell* host_true(scheme_context* ctx, scheme_cell**, int) { return ctx->T; }

// Every argument letter a host procedure can declare: a value it accepts,
// one it refuses, and the word of the refusal.
TEST(Embedding, ArgumentLettersOfHostProcedures) {
    // One argument letter, a value it accepts (good), one it refuses (bad) and the type word of
    // the refusal; bad and word are null for "A", which refuses nothing.
    struct Row {
        const char16_t* letter;
        const char* good;
        const char* bad;
        const char* word;
    };
    const Row rows[] = {
        {u"+", "0", "-1", "positive number"},
        {u"C", "#\\a", "\"a\"", "character"},
        {u"H", "(make-hash-table)", "1", "hash-table"},
        {u"I", "(open-input-string \"\")", "(open-output-string)", "input port"},
        {u"L", "'(1 2)", "'(1 . 2)", "list"},
        {u"M", "#f", "#t", "regmatch"},
        {u"N", "-5", "'a", "number"},
        {u"O", "(open-output-string)", "(open-input-string \"\")", "output port"},
        {u"P", "'(1)", "'()", "pair"},
        {u"S", "\"s\"", "#\\s", "string"},
        {u"T", "(current-output-port)", "1", "port"},
        {u"V", "#(1)", "'(1)", "vector"},
        {u"Y", "'y", "\"y\"", "symbol"},
        {u"c", "(lambda () 1)", "car", "closure"},
        {u"o", "(open-output-string)", "(current-output-port)", "output string port"},
        {u"p", "car", "'car", "procedure"},
        {u"s", "\"x\"", "'x", "string or procedure"},
        {u"A", "'anything", nullptr, nullptr},
    };
    // A fresh interpreter per row, and f takes exactly one argument (min 1, max 1) typed by the
    // row's single letter.
    for (const Row& r : rows) {
        Interp in;
        ASSERT_EQ(scheme_register_function(in.ctx, u"f", host_true, 1, 1, r.letter), 0);
        EXPECT_EQ(in.run(std::string("(f ") + r.good + ")"), "#t") << u8(r.letter);
        if (!r.bad) continue;
        // The refused value is printed by evaluating it alone, so the expected text matches the
        // printer's own form: for "S" with bad #\s the message is "Error: f: string required: "
        // plus that printed character and " \n".
        std::string bad_form = in.run(std::string("(begin ") + r.bad + ")");
        EXPECT_EQ(in.run(std::string("(f ") + r.bad + ")"), "Error: f: " + std::string(r.word) + " required: " +
                                                                bad_form + " \n")
            << u8(r.letter);
    }
}

// Registered as "SD" with two arguments, so args[1] holds every argument after the string as one
// list and count is 2: (r "a" 1 2 3) returns (2 (1 2 3)).
scheme_cell* host_rest(scheme_context* ctx, scheme_cell** args, int count) {
    // "SD": a string, then the rest as one list
    scheme_list_builder out(ctx);
    out.add(mk_integer(ctx, count));
    out.add(args[1]);
    // The builder keeps items in the order added and closes the list with NIL as its tail.
    return out.finish(ctx->NIL);
}

TEST(Embedding, RestArgumentAndCounts) {
    Interp in;
    ASSERT_EQ(scheme_register_function(in.ctx, u"r", host_rest, 2, 2, u"SD"), 0);
    EXPECT_EQ(in.run("(r \"a\" 1 2 3)"), "(2 (1 2 3))");
    // The first argument is checked against S before host_rest runs, so 1 is refused by name.
    EXPECT_EQ(in.run("(r 1 2)"), "Error: r: string required: 1 \n");
    // a rest letter needs something to take: (r "a") has no rest list
    EXPECT_EQ(in.run("(r \"a\")"), "Error: wrong number of arguments: r requires 2, but got 1 \n");
}

TEST(Embedding, RegistrationRejectsWhatTheCallCannotHold) {
    Interp in;
    // 0 means registered and 1 refused: a maximum of 32 is taken, 33 or a negative one is not, nor
    // a minimum below 0 or above the maximum.
    EXPECT_EQ(scheme_register_function(in.ctx, u"a", host_true, 0, 32, u""), 0);
    EXPECT_EQ(scheme_register_function(in.ctx, u"b", host_true, 0, 33, u""), 1);
    EXPECT_EQ(scheme_register_function(in.ctx, u"c", host_true, 0, -1, u""), 1);
    EXPECT_EQ(scheme_register_function(in.ctx, u"d", host_true, 3, 2, u""), 1);
    EXPECT_EQ(scheme_register_function(in.ctx, u"e", host_true, -1, 2, u""), 1);
    std::u16string letters31(31, u'A'), letters32(32, u'A');
    // A letter string of 31 letters is taken and one of 32 refused.
    EXPECT_EQ(scheme_register_function(in.ctx, u"g", host_true, 0, 1, letters31.c_str()), 0);
    EXPECT_EQ(scheme_register_function(in.ctx, u"h", host_true, 0, 1, letters32.c_str()), 1);
    // A refused registration binds no symbol, so b and h stay unbound.
    EXPECT_EQ(in.run("(list (symbol-bound? 'a) (symbol-bound? 'b) (symbol-bound? 'g) (symbol-bound? 'h))"),
              "(#t #f #t #f)");
    // 40 arguments to a procedure of at most 32: the extra ones are not taken
    EXPECT_EQ(in.run("(a 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
                     "33 34 35 36 37 38 39 40)"),
              "#t");
    // The test host recorded no fatal box for the surplus arguments.
    EXPECT_TRUE(in.host.fatal_boxes.empty());
}

// Makes 300 strings in one call; with a collection at every allocation the strings already added
// must stay reachable through the builder while later ones are made.
scheme_cell* host_many_strings(scheme_context* ctx, scheme_cell**, int) {
    scheme_list_builder out(ctx);
    for (int i = 0; i < 300; ++i) out.add(mk_string(ctx, u"piece"));
    return out.finish(ctx->NIL);
}

TEST(Embedding, ListsBuiltByTheHostSurviveCollection) {
    Interp in;
    in.ctx->threshold = 0;  // a full collection at every allocation
    ASSERT_EQ(scheme_register_function(in.ctx, u"pieces", host_many_strings, 0, 0, u""), 0);
    // The extra (gc) checks that the list bound to l also survives after the host call; joining
    // the first and last elements checks both ends still hold "piece".
    EXPECT_EQ(in.run("(define l (pieces)) (gc) (list (length l) (string-append (car l) (car (reverse l))))"),
              "(300 \"piecepiece\")");
}

scheme_cell* host_exhaust(scheme_context* ctx, scheme_cell**, int) {
    // No collection: the makers run the cells out and fail.
    int32_t saved = ctx->no_gc;
    // With collection stopped, each scheme_mk_integer takes a new cell until one returns null,
    // which ends the loop.
    ctx->no_gc = 1;
    scheme_cell* last = ctx->NIL;
    while (scheme_cell* c = scheme_mk_integer(ctx, 1)) last = c;
    // no_gc is put back before returning so the program evaluates and collects as before.
    ctx->no_gc = saved;
    return last;
}

TEST(Embedding, AFailedValueMakerRaisesInTheRunningProgram) {
    Interp in;
    ASSERT_EQ(scheme_register_function(in.ctx, u"exhaust", host_exhaust, 0, 0, u""), 0);
    // The failed maker raises in the program that called exhaust: the define never completes and
    // the trailing 5 is not reached.
    EXPECT_EQ(in.run("(define r (list 1 (exhaust))) 5"), "Error: fatal error: no memory \n");
    // After the error r is unbound, the interpreter still evaluates, and maker_failed is back to
    // 0.
    EXPECT_EQ(in.run("(symbol-bound? 'r)"), "#f");
    EXPECT_EQ(in.run("(+ 1 2)"), "3");
    EXPECT_EQ(in.ctx->maker_failed, 0);
}

// Collects what the two port writers receive; writers are plain functions given only the context
// and the text, so the text goes into static strings.
struct Capture {
    static std::u16string out, err;
    static void to_out(scheme_context*, const char16_t* t) { out += t; }
    static void to_err(scheme_context*, const char16_t* t) { err += t; }
};
std::u16string Capture::out, Capture::err;

TEST(Embedding, OutputAndErrorsReachThePortWriters) {
    scheme_context* ctx = scheme_create(nullptr);
    ASSERT_NE(ctx, nullptr);
    scheme_port(ctx->outport)->writer = Capture::to_out;
    scheme_port(ctx->errport)->writer = Capture::to_err;
    // The statics outlive each test, so they are emptied before this one writes.
    Capture::out.clear();
    Capture::err.clear();
    // The result of several forms in one string is the value of the last one, here 5 + 1.
    scheme_cell* v = scheme_eval_string(ctx, u"(define x 5) (display \"\u3042\") (+ x 1)");
    ASSERT_TRUE(scheme_is(v, SCHEME_INTEGER));
    EXPECT_EQ(v->ival, 6);
    EXPECT_EQ(Capture::out, u"\u3042");
    // an error reaches the host only through the error port: the call
    // returns the value register as the error left it, not a failure value
    v = scheme_eval_string(ctx, u"(define y 7) (car 1) (define z 8)");
    EXPECT_EQ(Capture::err, u"Error: car: pair required: 1 \n");
    EXPECT_EQ(v, ctx->value);
    EXPECT_NE(v, ctx->F);
    // y was defined before the error and z after it, so evaluation of the string stopped at (car
    // 1): (7 . #f).
    EXPECT_EQ(u8(scheme_to_string(ctx, scheme_eval_string(ctx, u"(cons y (symbol-bound? 'z))"))), "(7 . #f)");
    // the standard ports stay open
    Capture::err.clear();
    scheme_eval_string(ctx, u"(close-output-port (current-output-port))");
    // Closing the standard output port is refused through the error port, and output written
    // afterwards still reaches Capture::out.
    EXPECT_EQ(Capture::err, u"Error: standard port cannot be closed #<oport (stdout)> \n");
    scheme_eval_string(ctx, u"(display 1)");
    EXPECT_EQ(Capture::out, u"\u30421");
    scheme_destroy(ctx);
    // Destroying a null context is expected to return without effect.
    scheme_destroy(nullptr);
}

TEST(Embedding, LoadFileFailsOnlyWhenTheFileDoesNotOpen) {
    Interp in;
    // The test host serves these contents for these names in place of disk files.
    in.host.files[u"ok.scm"] = "(define a 1)";
    in.host.files[u"bad.scm"] = "(define b 1) (car '()) (define c 1)";
    EXPECT_EQ(scheme_load_file(in.ctx, u"ok.scm"), 0);
    // the file was read: its error stops it and reaches only the error port
    EXPECT_EQ(scheme_load_file(in.ctx, u"bad.scm"), 0);
    EXPECT_EQ(u8(in.host.err), "Error: car: pair required: () \n");
    // a and b were defined, but c comes after the error in bad.scm and was never defined.
    EXPECT_EQ(in.run("(list a b (symbol-bound? 'c))"), "(1 1 #f)");
    // Only a file that does not open makes the load return 1, with the reason left in error_text.
    EXPECT_EQ(scheme_load_file(in.ctx, u"none.scm"), 1);
    EXPECT_EQ(u8(in.ctx->error_text), "fatal error: file cannot open none.scm");
    // Every handle opened was closed, bad.scm's included, though its load stopped on an error.
    EXPECT_EQ(in.host.open_handles, 0);
}

TEST(Embedding, ProtectedProceduresSurvive) {
    Interp in;
    // The closure captures n = 40 and returns 42 when called.
    scheme_cell* f = in.eval("(let ((n 40)) (lambda () (+ n 2)))");
    // Protecting keeps the closure alive through collections though no variable refers to it.
    ASSERT_EQ(scheme_protect(in.ctx, f), 0);
    // The vector becomes garbage once junk is set to 0, so the collection below has something to
    // reclaim.
    in.eval("(define junk (make-vector 1000 0)) (set! junk 0)");
    scheme_collect(in.ctx, in.ctx->NIL, in.ctx->NIL, true);
    scheme_cell* r = scheme_call_procedure(in.ctx, f);
    ASSERT_TRUE(scheme_is(r, SCHEME_INTEGER));
    EXPECT_EQ(r->ival, 42);
    // The protected list holds f at its head; unprotecting takes it off and leaves the list NIL.
    EXPECT_EQ(in.ctx->protected_list->car, f);
    EXPECT_EQ(scheme_unprotect(in.ctx, f), 0);
    EXPECT_EQ(in.ctx->protected_list, in.ctx->NIL);
    // value makers
    EXPECT_EQ(u8(scheme_to_string(in.ctx, scheme_mk_string(in.ctx, u"q\"x"))), "q\"x");
    EXPECT_EQ(scheme_mk_integer(in.ctx, -7)->ival, -7);
    // A char cell holds a code point above 0xFFFF, which no single UTF-16 unit can.
    EXPECT_EQ(scheme_mk_char(in.ctx, 0x1F600)->cval, 0x1F600u);
    EXPECT_TRUE(scheme_is(scheme_mk_eof(in.ctx), SCHEME_EOF));
}

}  // namespace
