/*
 * Tests the interpreter's class and object procedures, the built-in <sys-tm> and <sys-stat>
 * classes, and the procedures that start programs and read the clipboard. Each runs against a host
 * whose system services are lambdas. SystemInterp registers itself in a static map keyed by its
 * host's address, so the callbacks can find their instance from the user pointer they receive:
 * they record started command lines and serve a set clipboard text. Most cases go through
 * run_table, which compares printed results or error text. The rest drive one interpreter by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>

#include "tests/scheme/support/case_table.h"

using scheme_test::Interp;
using scheme_test::run_table;
using scheme_test::u8;

namespace {

// A host with the system services: files to stat, a program starter that
// records its command lines, a clipboard.
struct SystemInterp : Interp {
    // Every command line exec accepts, in order; an empty line is refused and not recorded.
    std::vector<std::u16string> started;
    std::u16string clipboard;
    // Until set, clipboard_text reports no clipboard: a null buffer and zero units.
    bool has_clipboard = false;

    // the host's user pointer stays the test host's; this finds the rest
    static std::map<void*, SystemInterp*>& owners() {
        // One map for all instances, built on first use.
        static std::map<void*, SystemInterp*> m;
        return m;
    }
    static SystemInterp* of(void* user) { return owners()[user]; }

    // Erased on destruction, so a later interpreter built at the same address never reaches a
    // destroyed instance.
    ~SystemInterp() { owners().erase(&host); }
    SystemInterp() {
        owners()[&host] = this;
        // Only "a.txt" exists. Its ctime of 5000000000 exceeds INT32_MAX, and the tests expect it
        // read back as 2147483647.
        ctx->host.file_stat = [](void*, const char16_t* path, int64_t* size, int64_t* at, int64_t* mt,
                                 int64_t* ct) {
            if (std::u16string(path) != u"a.txt") return false;
            *size = 10;
            *at = 100;
            *mt = 200;
            *ct = 5000000000LL;  // beyond 32 bits: clamps
            return true;
        };
        ctx->host.exec = [](void* u, const char16_t* line) {
            SystemInterp* self = of(u);
            if (!line[0]) return false;
            self->started.push_back(line);
            return true;
        };
        ctx->host.clipboard_text = [](void* u, std::size_t* units) -> char16_t* {
            SystemInterp* self = of(u);
            *units = 0;
            if (!self->has_clipboard) return nullptr;
            auto* copy = static_cast<char16_t*>(std::malloc((self->clipboard.size() + 1) * sizeof(char16_t)));
            std::memcpy(copy, self->clipboard.c_str(), (self->clipboard.size() + 1) * sizeof(char16_t));
            *units = self->clipboard.size();
            return copy;
        };
    }
};

TEST(Classes, DefinedClassesAndObjects) {
    // A new object's slots read as #<undef>, any value may be stored, and a class gets only the
    // slots it names itself.
    run_table<SystemInterp>({
        {"(_define-class \"point\" '() '(x y))", "#<class point>"},
        {"(define c (_define-class \"point\" '() '(x y))) (define p (make c)) (slot-set! p 'x 1) "
         "(list (slot-ref p 'x) (slot-ref p 'y))",
         "(1 #<undef>)"},
        {"(define p (make (_define-class \"point\" '() '(x)))) (slot-set! p 'x \"any value\")", "#<undef>"},
        {"(define p (make (_define-class \"point\" '() '(x)))) (slot-ref p 'z)",
         "Error: slot-ref: object doesn't have such slot: z \n"},
        {"(define p (make (_define-class \"point\" '() '(x)))) (slot-set! p 'z 5)",
         "Error: slot-ref: object doesn't have such slot: 5 \n"},
        {"(make 1)", "Error: make: class required: 1 \n"},
        {"(slot-ref 1 'x)", "Error: slot-ref: object required: 1 \n"},
        {"(_define-class \"p\" '() '(x 1))", "Error: _define-class: symbol required: 1 \n"},
        {"(_define-class \"p\" 5 '(x))", "Error: _define-class: list required: 5 \n"},
        {"(_define-class \"p\" '())", "Error: wrong number of arguments: _define-class requires 3, but got 2 \n"},
        // slots are not inherited from the supers
        {"(define a (_define-class \"a\" '() '(x))) (define b (_define-class \"b\" (list a) '(y))) "
         "(slot-ref (make b) 'x)",
         "Error: slot-ref: object doesn't have such slot: x \n"},
    });
}

TEST(Classes, BuiltInClasses) {
    // As in C's struct tm, year counts from 1900: 100 prints as 2000, and time 100000000 gives 73,
    // that is 1973. mon 12 and hour -1 lie outside tm's ranges and are refused.
    run_table<SystemInterp>({
        {"<sys-tm>", "#<class <sys-tm>>"},
        {"(define t (make <sys-tm>)) (slot-set! t 'year \"x\")", "Error: exact integer required, but got \"x\" \n"},
        {"(define t (make <sys-tm>)) (slot-set! t 'year 99) (slot-ref t 'year)", "99"},
        {"(sys-strftime \"%H:%M:%S\" (make <sys-tm>))", "\"00:00:00\""},
        {"(define t (make <sys-tm>)) (slot-set! t 'year 100) (slot-set! t 'mday 2) (sys-strftime \"%Y-%d\" t)",
         "\"2000-02\""},
        {"(define t (make <sys-tm>)) (slot-set! t 'mon 12) (sys-strftime \"%m\" t)",
         "Error: sys-strftime: field out of range: mon \n"},
        {"(define t (make <sys-tm>)) (slot-set! t 'hour -1) (sys-strftime \"%H\" t)",
         "Error: sys-strftime: field out of range: hour \n"},
        {"(sys-strftime \"\" (make <sys-tm>))", "\"\""},
        {"(slot-ref (sys-localtime 100000000) 'year)", "73"},
        {"(sys-strftime \"%Y\" (sys-localtime 100000000))", "\"1973\""},
        // rebinding the global names changes nothing for the system procedures
        {"(define <sys-tm> (_define-class \"<sys-tm>\" '() '())) (sys-strftime \"%Y\" (sys-localtime 100000000))",
         "\"1973\""},
        {"(define t (sys-localtime 0)) (set! <sys-stat> 1) (define s (sys-stat \"a.txt\")) (slot-ref s 'size)", "10"},
        {"(define s (sys-stat \"a.txt\")) (list (slot-ref s 'atime) (slot-ref s 'mtime) (slot-ref s 'ctime))",
         "(100 200 2147483647)"},
        {"(sys-stat \"none\")", "Error: sys-stat: stat error: \"none\" \n"},
        {"(number? (sys-time))", "#t"},
        {"(sys-localtime 'a)", "Error: sys-localtime: number required: a \n"},
    });
    SystemInterp in;
    // An object prints as its class and its cell's address, that once, in
    // hex digits of the pointer's width after a single "0x", on every build.
    in.run("(define o (make (_define-class \"c\" '() '())))");
    // scheme_lookup gives the slot of the global binding, so *o is the object's cell.
    scheme_cell** o = scheme_lookup(in.ctx, intern(in.ctx, u"o"));
    ASSERT_TRUE(o && *o);
    std::ostringstream printedForm;
    // The width is two hex digits per pointer byte: 16 on a 64-bit build, 8 on a 32-bit one.
    printedForm << "#<c 0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(2 * sizeof(void*))
                << reinterpret_cast<std::uintptr_t>(*o) << ">";
    const std::string printed = printedForm.str();
    EXPECT_EQ(in.run("o"), printed);
    EXPECT_EQ(in.run("(sys-strftime \"%Y\" o)"), "Error: sys-strftime: <sys-tm> required: " + printed + " \n");
    // A 1100-character format is refused. Only the error's prefix is compared, since the text
    // after it is not fixed here.
    std::string r = in.run("(sys-strftime (make-string 1100 #\\a) (make <sys-tm>))");
    EXPECT_EQ(r.substr(0, 35), "Error: sys-strftime: cannot format:") << r;
}

TEST(Classes, StartingProgramsAndTheClipboard) {
    SystemInterp in;
    EXPECT_EQ(in.run("(win-exec \"notepad\" \"a.txt\")"), "0");
    ASSERT_EQ(in.started.size(), 1u);
    // Each part is followed by a blank, so the line ends with one.
    EXPECT_EQ(in.started[0], u"notepad a.txt ");
    // 1021 units and a blank fill the 1022 the line allows
    EXPECT_EQ(in.run("(win-exec (make-string 1021 #\\a))"), "0");
    // 1022 units and the blank make 1023, one past the limit.
    EXPECT_EQ(in.run("(win-exec (make-string 1022 #\\a))"), "Error: command is too long \n");
    // 600 and 500 units with their blanks also pass 1022.
    EXPECT_EQ(in.run("(win-exec (make-string 600 #\\a) (make-string 500 #\\a))"), "Error: command is too long \n");
    // With no arguments the line is empty, which the recording exec refuses.
    EXPECT_EQ(in.run("(win-exec)"), "Error: win-exec: can not execute \"\" \n");
    EXPECT_EQ(in.run("(win-exec \"a\" 1)"), "Error: win-exec: string required: 1 \n");
    EXPECT_EQ(in.run("(win-get-clipboard-text)"), "\"\"");
    in.has_clipboard = true;
    in.clipboard = u"clip\u3042";
    // U+3042 comes back as its three UTF-8 bytes.
    EXPECT_EQ(in.run("(win-get-clipboard-text)"), "\"clip\xE3\x81\x82\"");
    // without the host's services
    Interp bare;
    // Without a clipboard service the result is the empty string, not an error.
    EXPECT_EQ(bare.run("(win-get-clipboard-text)"), "\"\"");
    // The error quotes the built line, its trailing blank included.
    EXPECT_EQ(bare.run("(win-exec \"x\")"), "Error: win-exec: can not execute \"x \" \n");
}

}  // namespace
