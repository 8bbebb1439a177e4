// Classes with named slots and their objects, the built-in classes
// <sys-tm> and <sys-stat>, and the system procedures (time, files, starting
// programs, the clipboard; the platform's part comes through the host).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "scheme/library.h"

namespace {

using slot_getter = scheme_cell* (*)(scheme_context* ctx, scheme_cell* object, int index);
// Returns the index, or -1 after writing a message into the error text.
using slot_setter = int (*)(scheme_context* ctx, scheme_cell* object, scheme_cell* value, int index);

// Per-slot hooks: a null getter or setter falls back to reading or writing the object's values
// array directly. builtin_class gives every slot a null getter and integer_setter.
struct SlotAccessors {
    slot_getter get;
    slot_setter set;
};

// Allocated with the name stored inline, sized as offsetof(name) plus (length + 1) UTF-16 units.
// gc_link comes first so that the payload begins with the container header that the collector
// threads through.
struct ClassPayload {
    scheme_cell* gc_link;  // container header
    scheme_cell* supers;
    scheme_cell* slots;    // slot-name symbols in declaration order
    SlotAccessors* accessors;  // built-in classes only
    // Copied from scheme_list_length of the slot list, with a negative length stored as 0. It
    // sizes every object of the class and caps the indexes that slot_index returns.
    int32_t slot_count;
    char16_t name[1];
};

// Allocated with slot_count entries in values, or one entry when the class has no slots, so the
// array is never zero-sized.
struct ObjectPayload {
    scheme_cell* gc_link;  // container header
    scheme_cell* klass;
    scheme_cell* values[1];
};

// Neither cast checks the cell type. Callers must already know the cell is a class (or an object,
// for object_of).
ClassPayload* class_of(scheme_cell* c) { return static_cast<ClassPayload*>(c->payload); }
ObjectPayload* object_of(scheme_cell* c) { return static_cast<ObjectPayload*>(c->payload); }

// Only supers and slots hold cells. The name and the accessor table are plain memory, so the
// marker does not visit them.
void mark_class(scheme_context* ctx, scheme_cell* c) {
    scheme_mark(ctx, class_of(c)->supers);
    scheme_mark(ctx, class_of(c)->slots);
}

// Frees the accessor table and then the payload. Clearing c->payload makes a repeated call do
// nothing.
void finalize_class(scheme_context* ctx, scheme_cell* c) {
    if (ClassPayload* k = class_of(c)) {
        scheme_payload_free(ctx, k->accessors);
        scheme_payload_free(ctx, k);
        c->payload = nullptr;
    }
}

// The class is marked first, and the count is read from it. Marking stops at slot_count, so the
// spare entry of a slotless object is never read.
void mark_object(scheme_context* ctx, scheme_cell* c) {
    ObjectPayload* o = object_of(c);
    scheme_mark(ctx, o->klass);
    int32_t n = class_of(o->klass)->slot_count;
    for (int32_t i = 0; i < n; ++i) scheme_mark(ctx, o->values[i]);
}

// supers and slots are rooted because get_cell and scheme_payload_alloc can both collect before
// the class cell holds them.
scheme_cell* make_class(scheme_context* ctx, const char16_t* name, std::size_t name_len, scheme_cell* supers,
                        scheme_cell* slots) {
    scheme_root r1(ctx, supers), r2(ctx, slots);
    int32_t count = scheme_list_length(ctx, slots);
    scheme_cell* c = get_cell(ctx, ctx->NIL, ctx->NIL);
    auto* k = static_cast<ClassPayload*>(
        scheme_payload_alloc(ctx, offsetof(ClassPayload, name) + (name_len + 1) * sizeof(char16_t)));
    k->gc_link = nullptr;
    k->supers = supers;
    k->slots = slots;
    k->accessors = nullptr;
    k->slot_count = count < 0 ? 0 : count;
    std::memcpy(k->name, name, name_len * sizeof(char16_t));
    k->name[name_len] = 0;
    // The payload shares the union with car, so it replaces the NIL passed to get_cell.
    // SCHEME_ATOM makes the marker use the class's mark row instead of car and cdr.
    c->payload = k;
    c->cdr = ctx->NIL;
    c->flags = SCHEME_ATOM | SCHEME_CLASS;
    return c;
}

scheme_cell* make_object(scheme_context* ctx, scheme_cell* klass) {
    scheme_root r(ctx, klass);
    int32_t n = class_of(klass)->slot_count;
    // klass in car is overwritten by the payload below; it stays reachable through the root r
    // until then.
    scheme_cell* c = get_cell(ctx, klass, ctx->NIL);
    auto* o = static_cast<ObjectPayload*>(scheme_payload_alloc(
        ctx, offsetof(ObjectPayload, values) + static_cast<std::size_t>(n ? n : 1) * sizeof(scheme_cell*)));
    o->gc_link = nullptr;
    o->klass = klass;
    // Every slot starts as UNDEF. strftime reads a non-integer slot as 0.
    for (int32_t i = 0; i < n; ++i) o->values[i] = ctx->UNDEF;
    c->payload = o;
    c->cdr = ctx->NIL;
    c->flags = SCHEME_ATOM | SCHEME_OBJECT;
    return c;
}

// Names are compared by pointer, which works because slot names are interned symbols. For slots (a
// b c), name b gives 1; a name that is not present gives -1.
int slot_index(scheme_cell* klass, scheme_cell* name) {
    int i = 0;
    for (scheme_cell* p = class_of(klass)->slots; scheme_is(p, SCHEME_PAIR); p = p->cdr, ++i)
        if (p->car == name) return i < class_of(klass)->slot_count ? i : -1;
    return -1;
}

// Stores through the slot's setter when it has one; -1 with the error text set.
int store_slot(scheme_context* ctx, scheme_cell* object, int index, scheme_cell* value) {
    ClassPayload* k = class_of(object_of(object)->klass);
    if (k->accessors && k->accessors[index].set) return k->accessors[index].set(ctx, object, value, index);
    object_of(object)->values[index] = value;
    return index;
}

// Accepts only integer atoms. On rejection it writes the message and leaves raising to the caller,
// which adds the offending value.
int integer_setter(scheme_context* ctx, scheme_cell* object, scheme_cell* value, int index) {
    if (!scheme_is_atom_of(value, SCHEME_INTEGER)) {
        scheme_ascii_to_u16("exact integer required, but got", ctx->error_text, SCHEME_ERROR_TEXT);
        return -1;
    }
    object_of(object)->values[index] = value;
    return index;
}

// --- class builtins ------------------------------------------------------------------------

bool op_define_class(scheme_context* ctx) {
    // Every element of the slot list must be a symbol. Otherwise a type error names the first
    // element that is not.
    SCHEME_CHECK(3, 3, "SLL");
    auto* s = scheme_string(a[0]);
    // The loop stops at the first non-pair, so an improper tail is not checked here.
    for (scheme_cell* p = a[2]; scheme_is(p, SCHEME_PAIR); p = p->cdr)
        if (!scheme_is_atom_of(p->car, SCHEME_SYMBOL)) return scheme_raise_type(ctx, "Y", p->car);
    return scheme_return(ctx, make_class(ctx, s->text, static_cast<std::size_t>(s->length), a[1], a[2]));
}

bool op_make(scheme_context* ctx) {
    SCHEME_CHECK(1, 1, "k");
    return scheme_return(ctx, make_object(ctx, a[0]));
}

// slot-ref uses a getter when the class has one; otherwise it returns the stored value, which is
// UNDEF if the slot was never set.
bool op_slot_ref(scheme_context* ctx) {
    SCHEME_CHECK(2, 2, "bY");
    scheme_cell* klass = object_of(a[0])->klass;
    int i = slot_index(klass, a[1]);
    if (i < 0) return scheme_raise(ctx, u"slot-ref: object doesn't have such slot:", a[1]);
    ClassPayload* k = class_of(klass);
    if (k->accessors && k->accessors[i].get) return scheme_return(ctx, k->accessors[i].get(ctx, a[0], i));
    return scheme_return(ctx, object_of(a[0])->values[i]);
}

bool op_slot_set(scheme_context* ctx) {
    SCHEME_CHECK(3, 3, "bYA");
    int i = slot_index(object_of(a[0])->klass, a[1]);
    if (i < 0) return scheme_raise(ctx, u"slot-ref: object doesn't have such slot:", a[2]);
    // Failure from a setter has already filled error_text, which is then raised together with the
    // rejected value.
    if (store_slot(ctx, a[0], i, a[2]) < 0) return scheme_raise_error_text(ctx, a[2]);
    return scheme_return(ctx, ctx->UNDEF);
}

// --- built-in classes ------------------------------------------------------------------------

const char16_t* const kTmSlots[] = {u"sec", u"min", u"hour", u"mday", u"mon", u"year", u"wday", u"yday", u"isdst"};
const char16_t* const kStatSlots[] = {u"size", u"atime", u"mtime", u"ctime"};

// Interns the slot names in order, builds a class with no supers, and gives every slot
// integer_setter, so slot-set! on these objects accepts only integers. The class is also bound to
// its own name globally.
scheme_cell* builtin_class(scheme_context* ctx, const char16_t* name, const char16_t* const* slots, int count) {
    scheme_list_builder names(ctx);
    for (int i = 0; i < count; ++i) names.add(intern(ctx, slots[i]));
    scheme_cell* slot_list = names.finish(ctx->NIL);
    scheme_cell* klass = make_class(ctx, name, scheme_u16len(name), ctx->NIL, slot_list);
    auto* acc = static_cast<SlotAccessors*>(
        scheme_payload_alloc(ctx, static_cast<std::size_t>(count) * sizeof(SlotAccessors)));
    for (int i = 0; i < count; ++i) acc[i] = {nullptr, integer_setter};
    class_of(klass)->accessors = acc;
    scheme_define(ctx, intern(ctx, name), klass);
    return klass;
}

// An object of a built-in class with its slots filled in order.
scheme_cell* filled_object(scheme_context* ctx, scheme_cell* klass, const int64_t* values, int count) {
    scheme_cell* obj = make_object(ctx, klass);
    // Rooted because each mk_integer can collect while the new object is not yet returned.
    scheme_root r(ctx, obj);
    for (int i = 0; i < count; ++i) {
        int64_t v = values[i];
        // times and sizes beyond 32 bits clamp (integers are 32-bit)
        int32_t clamped = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
        store_slot(ctx, obj, i, mk_integer(ctx, clamped));
    }
    return obj;
}

// --- system procedures -----------------------------------------------------------------------

bool op_sys_time(scheme_context* ctx) {
    // The time_t is narrowed to 32 bits, matching the interpreter's integers.
    std::time_t now = std::time(nullptr);
    return scheme_return(ctx, mk_integer(ctx, static_cast<int32_t>(now)));
}

bool op_sys_localtime(scheme_context* ctx) {
    SCHEME_CHECK(1, 1, "N");
    std::time_t t = static_cast<std::time_t>(a[0]->ival);
    // the result is copied at once: the C library's record is shared
    const std::tm* lt = std::localtime(&t);
    if (!lt) return scheme_raise(ctx, u"sys-localtime: time out of range:", a[0]);
    // The order matches kTmSlots. Following the C standard, tm_mon counts from 0 and tm_year
    // counts from 1900.
    const int64_t fields[] = {lt->tm_sec, lt->tm_min, lt->tm_hour, lt->tm_mday, lt->tm_mon,
                              lt->tm_year, lt->tm_wday, lt->tm_yday, lt->tm_isdst};
    return scheme_return(ctx, filled_object(ctx, ctx->sys_tm_class, fields, 9));
}

// wchar_t is UTF-16 on Windows and UTF-32 elsewhere.
std::wstring to_wide(const char16_t* s, std::size_t n) {
    std::wstring out;
    for (std::size_t i = 0; i < n;) {
        if constexpr (sizeof(wchar_t) == 2) {
            out += static_cast<wchar_t>(s[i++]);
        } else {
            int w = scheme_char_units(s + i, static_cast<std::ptrdiff_t>(n - i));
            out += static_cast<wchar_t>(scheme_char_at(s + i, static_cast<std::ptrdiff_t>(n - i)));
            i += static_cast<std::size_t>(w);
        }
    }
    return out;
}

// Each wchar_t becomes one or two UTF-16 units, whichever count scheme_put_char reports.
std::u16string from_wide(const wchar_t* s, std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u[2];
        int w = scheme_put_char(u, static_cast<uint32_t>(s[i]));
        out.append(u, static_cast<std::size_t>(w));
    }
    return out;
}

bool op_sys_strftime(scheme_context* ctx) {
    SCHEME_CHECK(2, 2, "Sb");
    // The object's class is compared by identity with the context's class, so a user class with
    // the same slots is refused.
    if (object_of(a[1])->klass != ctx->sys_tm_class) {
        scheme_ascii_to_u16("sys-strftime: <sys-tm> required:", ctx->error_text, SCHEME_ERROR_TEXT);
        return scheme_raise_error_text(ctx, a[1]);
    }
    // every field must be in the range the formatter may index with
    static const struct {
        int lo, hi;
    } kRange[] = {{0, 60}, {0, 59}, {0, 23}, {0, 31}, {0, 11}, {-1900, 8099}, {0, 6}, {0, 365}, {-1, 1}};
    int f[9];
    ObjectPayload* o = object_of(a[1]);
    for (int i = 0; i < 9; ++i) {
        scheme_cell* v = o->values[i];
        f[i] = scheme_is_atom_of(v, SCHEME_INTEGER) ? v->ival : 0;
        if (f[i] < kRange[i].lo || f[i] > kRange[i].hi) {
            char16_t msg[64];
            scheme_ascii_to_u16("sys-strftime: field out of range:", msg, 64);
            return scheme_raise(ctx, msg, intern(ctx, kTmSlots[i]));
        }
    }
    std::tm tm{};
    tm.tm_sec = f[0];
    tm.tm_min = f[1];
    tm.tm_hour = f[2];
    tm.tm_mday = f[3];
    tm.tm_mon = f[4];
    tm.tm_year = f[5];
    tm.tm_wday = f[6];
    tm.tm_yday = f[7];
    tm.tm_isdst = f[8];
    auto* fmt = scheme_string(a[0]);
    // An empty format skips the formatter and gives an empty string. The empty flag below keeps
    // the resulting 0 units from counting as a failure.
    const bool empty = fmt->length == 0;
    std::u16string text;
    std::size_t units = 0;
    if (const scheme_host& h = ctx->host; h.format_time) {
        // The host's names of days and months, not the C locale's.
        const std::u16string format(fmt->text, static_cast<std::size_t>(fmt->length));
        char16_t buf[1024];
        units = empty ? 0 : h.format_time(h.user, format.c_str(), &tm, buf, 1024);
        // Text is taken only when the count fits within the buffer, which guards against a host
        // that reports more units than it had room for.
        text.assign(buf, units < 1024 ? units : 0);
    } else {
        std::wstring wfmt = to_wide(fmt->text, static_cast<std::size_t>(fmt->length));
        wchar_t buf[1024];
        units = empty ? 0 : std::wcsftime(buf, 1024, wfmt.c_str(), &tm);
        if (units < 1024) text = from_wide(buf, units);
    }
    // 0 for a non-empty format: the text did not fit, or the formatter refused.
    // Some C libraries hand back a cut text that fills the buffer instead.
    if ((units == 0 && !empty) || units >= 1023) return scheme_raise(ctx, u"sys-strftime: cannot format:", a[0]);
    return scheme_return(ctx, mk_string_n(ctx, text.data(), text.size()));
}

// The values arrive in kStatSlots order (size, atime, mtime, ctime). When the host has no
// file_stat, the same error is raised as when the stat fails.
bool op_sys_stat(scheme_context* ctx) {
    SCHEME_CHECK(1, 1, "S");
    const scheme_host& h = ctx->host;
    int64_t v[4] = {};
    if (!h.file_stat || !h.file_stat(h.user, scheme_string(a[0])->text, &v[0], &v[1], &v[2], &v[3]))
        return scheme_raise(ctx, u"sys-stat: stat error:", a[0]);
    return scheme_return(ctx, filled_object(ctx, ctx->sys_stat_class, v, 4));
}

// Joins every argument with a space after each one. For example, ("notepad" "a.txt") gives
// "notepad a.txt " in 14 units. With no arguments the line is empty.
bool op_win_exec(scheme_context* ctx) {
    char16_t line[1024];
    // room starts at 1022 and each argument consumes len + 1 units, so used never exceeds 1022 and
    // the terminator always fits.
    std::size_t used = 0, room = 1022;
    for (scheme_cell* p = ctx->args; scheme_is(p, SCHEME_PAIR); p = p->cdr) {
        if (!scheme_is_atom_of(p->car, SCHEME_STRING)) return scheme_raise_type(ctx, "S", p->car);
        auto* s = scheme_string(p->car);
        std::size_t len = static_cast<std::size_t>(s->length);
        if (room < len + 1) return scheme_raise(ctx, u"command is too long");
        std::memcpy(line + used, s->text, len * sizeof(char16_t));
        used += len;
        line[used++] = ' ';
        room -= len + 1;
    }
    line[used] = 0;
    const scheme_host& h = ctx->host;
    // Succeeds with 0; a missing exec hook fails the same way as a start that fails.
    if (!h.exec || !h.exec(h.user, line)) return scheme_raise(ctx, u"win-exec: can not execute", mk_string(ctx, line));
    return scheme_return(ctx, mk_integer(ctx, 0));
}

bool op_clipboard_text(scheme_context* ctx) {
    const scheme_host& h = ctx->host;
    std::size_t units = 0;
    char16_t* text = h.clipboard_text ? h.clipboard_text(h.user, &units) : nullptr;
    // No host hook and no text both give an empty string.
    if (!text) return scheme_return(ctx, mk_string(ctx, u""));
    // the host has closed the clipboard; only our copy is left to free
    scheme_cell* s;
    // If making the string throws, the malloc'd copy is freed before the exception travels on.
    try {
        s = mk_string_n(ctx, text, units);
    } catch (...) {
        std::free(text);
        throw;
    }
    std::free(text);
    return scheme_return(ctx, s);
}

// Printed forms of regexps, classes and objects.
bool print_atom(scheme_context* ctx, scheme_cell* port, scheme_cell* obj, bool) {
    if (scheme_print_regexp(ctx, port, obj)) return true;
    if (scheme_is_atom_of(obj, SCHEME_CLASS)) {
        port_write(ctx, port, u"#<class ");
        port_write(ctx, port, class_of(obj)->name);
        port_write(ctx, port, u">");
        return true;
    }
    if (scheme_is_atom_of(obj, SCHEME_OBJECT)) {
        port_write(ctx, port, u"#<");
        port_write(ctx, port, class_of(object_of(obj)->klass)->name);
        // The address in hex digits of the pointer's full width, after one
        // "0x": "%p" writes the 0x itself on some C libraries and not on others.
        char buf[32];
        // The width is two hex digits per pointer byte, for example 16 on a 64-bit target. That
        // makes the longest text 21 chars with the NUL, well within buf.
        std::snprintf(buf, sizeof(buf), " 0x%0*llX>", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(obj)));
        port_write_ascii(ctx, port, buf);
        return true;
    }
    return false;
}

}  // namespace

// The counts 9 and 4 match the lengths of kTmSlots and kStatSlots. The classes are stored in the
// context for the procedures that make and check these objects.
void scheme_init_classes(scheme_context* ctx) {
    ctx->sys_tm_class = builtin_class(ctx, u"<sys-tm>", kTmSlots, 9);
    ctx->sys_stat_class = builtin_class(ctx, u"<sys-stat>", kStatSlots, 4);
}

void scheme_register_class_ops() {
    // Classes get a whole row with mark and finalize. For objects only mark_children is set, so
    // the rest of the existing row is kept.
    scheme_type_table[SCHEME_CLASS] = {SCHEME_CLASS, mark_class, finalize_class};
    scheme_type_table[SCHEME_OBJECT].mark_children = mark_object;
    scheme_atom_printer = print_atom;
    static const scheme_op_binding rows[] = {
        {OP_DEFINE_CLASS, "_define-class", op_define_class},
        {OP_MAKE, "make", op_make},
        {OP_SLOT_REF, "slot-ref", op_slot_ref},
        {OP_SLOT_SET, "slot-set!", op_slot_set},
        {OP_SYS_TIME, "sys-time", op_sys_time},
        {OP_SYS_LOCALTIME, "sys-localtime", op_sys_localtime},
        {OP_SYS_STRFTIME, "sys-strftime", op_sys_strftime},
        {OP_SYS_STAT, "sys-stat", op_sys_stat},
        {OP_WIN_EXEC, "win-exec", op_win_exec},
        {OP_WIN_GET_CLIPBOARD_TEXT, "win-get-clipboard-text", op_clipboard_text},
    };
    // Binds each op code to its Scheme name and C++ handler.
    scheme_set_ops(rows);
}
